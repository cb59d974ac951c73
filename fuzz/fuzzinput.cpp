// SPDX-License-Identifier: BSD-3-Clause
#include "fuzzinput.h"

#include "listryxvalue.h"
#include "ryxhost.h"
#include "settingslist.h"

#include <QApplication>
#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

// The settings list as the plug-in sends it, from the places of its
// settings: i an integer, s a text, * a list of texts, [...] a list of
// exactly those; "[i[i][sss*][isssisiss*is][sissisis]]".
QByteArray settingsShape()
{
    using namespace SettingsList;
    QByteArray shape = "[";
    int openGroup = -1;
    for (int field = 0; field < FieldCount; ++field) {
        // A negative index marks a setting that stands directly in the outer list; the others
        // belong to the inner list numbered by `group`. The fields must come in list order with
        // each group's fields together, or a group would be opened twice.
        const Place place = placeOf(Field(field));
        // Closes the open group before the next place is written, so a change from one group to
        // another gives "][".
        if (place.group != openGroup && openGroup >= 0) {
            shape += ']';
            openGroup = -1;
        }
        if (place.index >= 0 && openGroup < 0) {
            shape += '[';
            openGroup = place.group;
        }
        shape += place.kind == Kind::Number ? 'i' : place.kind == Kind::Text ? 's' : '*';
    }
    // A group still open at the last field needs its own bracket before the outer one.
    return shape + (openGroup >= 0 ? "]]" : "]");
}

// Built on first use and kept for the process, so pointers into its characters stay valid.
const QByteArray &setupShape()
{
    static const QByteArray shape = settingsShape();
    return shape;
}

// Past one place of a shape.
void skipShape(const char *&shape)
{
    // A letter leaves `open` at 0 and ends the loop after one character. For "[i[i]]" the count
    // goes 1, 1, 2, 2, 1, 0, which stops just past the matching bracket.
    int open = 0;
    do {
        if (*shape == '[')
            ++open;
        else if (*shape == ']')
            --open;
        ++shape;
    } while (open > 0);
}

} // namespace

// Gives 0 once the input is used up, so the readers built on it need no error path: integers
// become 0 and texts empty.
std::uint8_t FuzzInput::byte()
{
    return atEnd() ? 0 : m_data[m_at++];
}

int FuzzInput::integer()
{
    // Highest byte first: 0, 0, 1, 2 gives 258. The value is gathered unsigned, so shifting into
    // the top bit is well defined; ff ff ff fe becomes -2.
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | byte();
    return int(value);
}

std::string FuzzInput::bytes(std::size_t length)
{
    // May return fewer bytes than asked for, and none at the end; text() relies on that to see
    // that it has to repeat.
    const std::size_t available = atEnd() ? 0 : m_size - m_at;
    const std::size_t taken = length < available ? length : available;
    std::string result(reinterpret_cast<const char *>(m_data + m_at), taken);
    m_at += taken;
    return result;
}

RYXValue FuzzInput::text()
{
    // Mostly short, at times long enough to pass any buffer or field limit.
    const std::uint8_t lead = byte();
    // The low six bits are the length, and each of the two high bits appends another byte to it.
    // Lead 0x41 followed by 0x10 gives 272; lead 0xc1 followed by two zeros gives 65536, which the
    // cap brings down to 65535.
    std::size_t length = lead & 0x3f;
    if (lead & 0x40)
        length = (length << 8) | byte();
    if (lead & 0x80)
        length = (length << 8) | byte();
    if (length > 0xffff)
        length = 0xffff;
    std::string bytes = this->bytes(length);
    // A long text made of what input is left is repeated to its length.
    if (!bytes.empty() && bytes.size() < length) {
        // A copy, because `bytes` grows while it is repeated. "abc" wanted at length 8 becomes
        // "abcabc" and then "abcabcab". An empty text is kept out of this loop, which would never
        // end for it.
        const std::string unit = bytes;
        while (bytes.size() < length)
            bytes.append(unit, 0, length - bytes.size());
    }
    return ryxhost::makeString(bytes);
}

// Each level of list lowers `depth`, and at 0 only integers are made, so the recursion ends
// whatever the input says.
RYXValue FuzzInput::anyValue(int depth)
{
    const std::uint8_t kind = byte() % 3;
    if (kind == 0 || depth <= 0)
        return ryxhost::makeInteger(integer());
    if (kind == 1)
        return text();
    ListRYXValue list;
    // At most 32 elements, and fewer when the input runs out first.
    const int count = byte() % 33;
    for (int i = 0; i < count && !atEnd(); ++i)
        list.add_value(anyValue(depth - 1));
    return list;
}

// Moves `shape` past the place it fills, so the caller goes on with the next one.
RYXValue FuzzInput::shaped(const char *&shape)
{
    switch (*shape++) {
    case 'i':
        return ryxhost::makeInteger(integer());
    case 's':
        return text();
    case '*': {
        ListRYXValue list;
        // Up to 16 texts. The count holds even when the input ends; the remaining texts are then
        // empty.
        const int count = byte() % 17;
        for (int i = 0; i < count; ++i)
            list.add_value(text());
        return list;
    }
    default: { // '['
        ListRYXValue list;
        while (*shape != ']') {
            // Below 200 the place is filled as the shape says, 200 to 219 puts any value there,
            // 220 to 239 drops it, and from 240 an extra value follows it. Exhausted input reads
            // as 0, so the rest of the list keeps its shape.
            const std::uint8_t choice = byte();
            if (choice >= 200 && choice < 240) {
                skipShape(shape);
                if (choice < 220) // another value in its place, else none
                    list.add_value(anyValue(3));
                continue;
            }
            list.add_value(shaped(shape));
            if (choice >= 240) // and an extra one after it
                list.add_value(anyValue(3));
        }
        ++shape; // ']'
        return list;
    }
    }
}

RYXValue FuzzInput::setupList()
{
    // A local cursor into the shared shape, which itself is not changed.
    const char *shape = setupShape().constData();
    return shaped(shape);
}

// Values of different kinds are never equal, so the integer 1 differs from the text "1". Texts
// compare byte by byte, without decoding.
bool FuzzChecks::same(const RYXValue &a, const RYXValue &b)
{
    const ryxhost::Kind kind = ryxhost::kindOf(a);
    if (kind != ryxhost::kindOf(b))
        return false;
    switch (kind) {
    case ryxhost::Kind::Null:
        return true;
    case ryxhost::Kind::Integer: {
        int x = 0, y = 0;
        ryxhost::toInteger(a, &x);
        ryxhost::toInteger(b, &y);
        return x == y;
    }
    case ryxhost::Kind::String: {
        std::string x, y;
        ryxhost::toBytes(a, &x);
        ryxhost::toBytes(b, &y);
        return x == y;
    }
    case ryxhost::Kind::List: {
        ListRYXValue x, y;
        ryxhost::toList(a, &x);
        ryxhost::toList(b, &y);
        // Equal lengths are settled first, so the loop's index is valid in both lists.
        if (x.get_length() != y.get_length())
            return false;
        for (int i = 0; i < x.get_length(); ++i) {
            if (!same(x.get_nth(i), y.get_nth(i)))
                return false;
        }
        return true;
    }
    }
    return false;
}

namespace {

QString shown(const RYXValue &value)
{
    switch (ryxhost::kindOf(value)) {
    case ryxhost::Kind::Null:
        return QStringLiteral("no value");
    case ryxhost::Kind::Integer: {
        int number = 0;
        ryxhost::toInteger(value, &number);
        return QString::number(number);
    }
    case ryxhost::Kind::String: {
        std::string bytes;
        ryxhost::toBytes(value, &bytes);
        // Only the first 40 bytes, percent-encoded so that control characters cannot break up the
        // message. The text goes in last, because a later arg() could take its percent signs for
        // place markers.
        return QStringLiteral("text of %1 bytes \"%2\"")
                .arg(bytes.size())
                .arg(QString::fromLatin1(
                        QByteArray::fromStdString(bytes.substr(0, 40)).toPercentEncoding()));
    }
    case ryxhost::Kind::List: {
        ListRYXValue list;
        ryxhost::toList(value, &list);
        return QStringLiteral("list of %1").arg(list.get_length());
    }
    }
    return QString();
}

} // namespace

// Goes down to the first differing element and extends `where` on the way, as in "x[2][0]: 1, then
// 2". An empty result means the values are the same.
QString FuzzChecks::difference(const RYXValue &a, const RYXValue &b, const QString &where)
{
    if (ryxhost::kindOf(a) == ryxhost::Kind::List && ryxhost::kindOf(b) == ryxhost::Kind::List) {
        ListRYXValue x, y;
        ryxhost::toList(a, &x);
        ryxhost::toList(b, &y);
        for (int i = 0; i < x.get_length() && i < y.get_length(); ++i) {
            const QString inner = difference(x.get_nth(i), y.get_nth(i),
                                             QStringLiteral("%1[%2]").arg(where).arg(i));
            if (!inner.isEmpty())
                return inner;
        }
    }
    // Lists that agree in all their common elements but not in length get past the loop and are
    // reported here by their lengths.
    if (same(a, b))
        return QString();
    // The three texts go in with one arg() call, which does not search inserted text for markers;
    // shown() can contain percent signs.
    return QStringLiteral("%1: %2, then %3").arg(where, shown(a), shown(b));
}

namespace {

// Walks value and shape together, each call moving `shape` past its own place. After an error the
// cursor stands somewhere inside the shape, so callers must stop there.
QString shapeError(const RYXValue &value, const char *&shape, const QString &where)
{
    const char expected = *shape++;
    const ryxhost::Kind kind = ryxhost::kindOf(value);
    if (expected == 'i')
        return kind == ryxhost::Kind::Integer ? QString()
                                              : where + QStringLiteral(" is not an integer");
    if (expected == 's')
        return kind == ryxhost::Kind::String ? QString() : where + QStringLiteral(" is not a text");
    if (kind != ryxhost::Kind::List)
        return where + QStringLiteral(" is not a list");
    ListRYXValue list;
    ryxhost::toList(value, &list);
    if (expected == '*') {
        for (int i = 0; i < list.get_length(); ++i) {
            if (ryxhost::kindOf(list.get_nth(i)) != ryxhost::Kind::String)
                return QStringLiteral("%1[%2] is not a text").arg(where).arg(i);
        }
        return QString();
    }
    int i = 0;
    for (; *shape != ']'; ++i) {
        if (i >= list.get_length())
            return QStringLiteral("%1 has %2 elements, too few").arg(where).arg(list.get_length());
        const QString error =
                shapeError(list.get_nth(i), shape, QStringLiteral("%1[%2]").arg(where).arg(i));
        if (!error.isEmpty())
            return error;
    }
    ++shape;
    // The loop ends with the shape, so elements left over show up here: three elements against
    // "[ii]" stop at i = 2.
    if (i != list.get_length())
        return QStringLiteral("%1 has %2 elements, too many").arg(where).arg(list.get_length());
    return QString();
}

} // namespace

QString FuzzChecks::setupShapeError(const RYXValue &list)
{
    const char *shape = setupShape().constData();
    return shapeError(list, shape, QStringLiteral("list"));
}

// Does not return, and callers depend on it: they go on to use what they have just checked.
// abort() is also what makes the fuzzer record the input as a crash.
void FuzzChecks::fail(const char *target, const QString &message)
{
    std::fprintf(stderr, "%s: check failed: %s\n", target, qPrintable(message));
    std::fflush(stderr);
    std::abort();
}

void FuzzChecks::startApplication()
{
    // The dialogs' trace lines would only slow every round down; warnings
    // and worse still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Both variables are set before the application is constructed, since Qt chooses its platform
    // plug-in then. Offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    // Static because QApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = { name, nullptr };
    // Never destroyed: the plug-in's dialogs live as long as the process, and
    // an application object torn down at exit under them crashes.
    static QApplication *application = new QApplication(argc, argv);
    Q_UNUSED(application);
}
