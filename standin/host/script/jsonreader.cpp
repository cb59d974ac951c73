// SPDX-License-Identifier: BSD-3-Clause
#include "jsonreader.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QHash>
#include <QList>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Marks a number's text; a private tag, never written anywhere.
constexpr QCborTag numberTag = QCborTag(0x514a4e00);

// An object's members as they are read. A name written twice keeps its last
// value, in its first place. QCborMap finds a name by going through its
// members, so inserting them one by one takes time that grows with the
// square of their number: the names are kept apart here, and the map is
// made at once from a CBOR map of them, which it takes as written, before
// the values are put in their places.
class Members
{
public:
    // The number of members is known only at the closing brace, so the map is opened without a
    // length; take() closes it.
    Members() { m_names.startMap(); }

    // A new name goes to the CBOR with a null after it, since a map's names and values alternate;
    // the null holds the place that take() fills. {"a":1,"b":2,"a":3} leaves the names a, b and
    // the values 3, 2.
    void add(const QString &name, const QCborValue &value)
    {
        const auto found = m_places.constFind(name);
        if (found != m_places.constEnd()) {
            m_values[found.value()] = value;
            return;
        }
        // The size before the append is the index the new value gets, so this must come before
        // m_values.append().
        m_places.insert(name, m_values.size());
        m_names.append(name);
        m_names.appendNull();
        m_values.append(value);
    }

    // To be called once, after the last add(): it closes the map and empties the stores.
    QCborMap take()
    {
        m_names.endMap();
        QCborMap map = QCborValue::fromCbor(m_cbor).toMap();
        m_cbor.clear();
        m_places.clear();
        Q_ASSERT(map.size() == m_values.size());
        // Names were written in the order their values were appended, and each only once, so the
        // nth pair of the map belongs to the nth value and no name has to be looked up.
        auto place = map.begin();
        for (const QCborValue &value : std::as_const(m_values)) {
            place.value() = value;
            ++place;
        }
        m_values.clear();
        return map;
    }

private:
    QByteArray m_cbor;
    // Writes into m_cbor and so must stay declared after it: members are constructed in the order
    // of their declaration.
    QCborStreamWriter m_names{ &m_cbor };
    QHash<QString, qsizetype> m_places; // a name's place among the values
    QList<QCborValue> m_values;
};

// A recursive descent parser that goes over the bytes once. Each reading method starts at m_at and
// leaves it just behind what it read; on a failure it fills *error and returns false, and its
// callers pass that up at once. Numbers are checked but not converted: their text is kept under
// numberTag, so that no digit is lost before wholeNumber() looks at it.
class Parser
{
public:
    // A small file gets the fixed allowance, a larger one an amount that grows with its size. The
    // size is widened to 64 bits before it is multiplied.
    explicit Parser(const QByteArray &bytes)
        : m_bytes(bytes),
          m_budget(std::max(JsonReader::memoryAllowance,
                            qint64(bytes.size()) * JsonReader::memoryPerByte))
    {
    }

    // Empty input passes the first test and is refused by value() as ending too early. *out is
    // already set when text after the document makes this return false, so it counts only when the
    // result is true.
    bool document(QCborValue *out, QString *error)
    {
        skipSpace();
        if (!atEnd() && peek() != '{' && peek() != '[')
            return fail(QStringLiteral("a JSON document is an object or an array"), error);
        if (!value(out, 0, error))
            return false;
        skipSpace();
        if (!atEnd())
            return fail(QStringLiteral("unexpected text after the document"), error);
        return true;
    }

private:
    bool atEnd() const { return m_at >= m_bytes.size(); }
    char peek() const { return m_bytes.at(m_at); }

    void skipSpace()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    // The message names the byte at `at`.
    bool fail(const QString &what, QString *error, qsizetype at = -1) const
    {
        // Without a position of its own the message names the byte the parser stands at.
        if (at < 0)
            at = m_at;
        const QByteArray before = m_bytes.left(at);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = at - (before.lastIndexOf('\n') + 1) + 1;
        *error = QStringLiteral("line %1, column %2: %3").arg(line).arg(column).arg(what);
        return false;
    }

    bool unexpected(QString *error) const
    {
        if (atEnd())
            return fail(QStringLiteral("the document ends too early"), error);
        const unsigned char c = static_cast<unsigned char>(peek());
        // A byte that is no printable ASCII character, perhaps one of a longer UTF-8 sequence, is
        // shown in hex, as 0xc3.
        if (c < 0x20 || c >= 0x7f)
            return fail(QStringLiteral("unexpected byte 0x%1").arg(int(c), 2, 16, QLatin1Char('0')),
                        error);
        return fail(QStringLiteral("unexpected '%1'").arg(QLatin1Char(char(c))), error);
    }

    bool literal(const char *word, QCborValue result, QCborValue *out, QString *error)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        // mid() gives fewer bytes near the end, so a word cut short differs as well. m_at has not
        // moved then, and the message names the word's first byte. What follows the word is the
        // caller's to judge: in [truex] the array refuses the x.
        if (m_bytes.mid(m_at, length) != word)
            return unexpected(error);
        m_at += length;
        *out = result;
        return true;
    }

    // Counts what a value will hold once read and converted; false past the
    // budget, before the memory is taken.
    bool afford(qint64 bytes, QString *error)
    {
        // The sum only grows: a value that a later member of the same name replaces stays counted.
        m_cost += bytes;
        if (m_cost <= m_budget)
            return true;
        return fail(QStringLiteral("the values up to here need more than the %1 MiB the host "
                                   "gives a file of this size (%2 times its size, at least %3 "
                                   "MiB)")
                            .arg(m_budget >> 20)
                            .arg(JsonReader::memoryPerByte)
                            .arg(JsonReader::memoryAllowance >> 20),
                    error);
    }

    // The cost of the value that starts with `c`, its texts' characters apart.
    static qint64 costOf(char c)
    {
        if (c == '[' || c == '{')
            return containerCost;
        if (c == '-' || (c >= '0' && c <= '9'))
            return numberCost;
        return valueCost;
    }

    // `depth` is the number of objects and arrays already open around this value. The first byte
    // decides both the cost and the kind; the cost is counted first, so that the budget is checked
    // before the value is built.
    bool value(QCborValue *out, int depth, QString *error)
    {
        skipSpace();
        if (atEnd())
            return unexpected(error);
        if (!afford(costOf(peek()), error))
            return false;
        switch (peek()) {
        case '{':
            return object(out, depth + 1, error);
        case '[':
            return array(out, depth + 1, error);
        case '"': {
            QString text;
            if (!string(&text, error))
                return false;
            *out = text;
            return true;
        }
        case 't':
            return literal("true", QCborValue(true), out, error);
        case 'f':
            return literal("false", QCborValue(false), out, error);
        case 'n':
            return literal("null", QCborValue(nullptr), out, error);
        // Every other byte goes to number(), which reports one that cannot start a number as
        // unexpected.
        default:
            return number(out, error);
        }
    }

    bool object(QCborValue *out, int depth, QString *error)
    {
        // The outermost container has depth 1. Each level is a further recursion of value(), so
        // this limit also bounds the stack a document can use.
        if (depth > JsonReader::maxDepth)
            return fail(QStringLiteral("nested deeper than %1 levels").arg(JsonReader::maxDepth),
                        error);
        ++m_at; // {
        skipSpace();
        // The empty object is handled before the loop, so that inside it a name is required after
        // every comma: {"a":1,} is refused.
        if (!atEnd() && peek() == '}') {
            ++m_at;
            *out = QCborMap();
            return true;
        }
        Members members;
        for (;;) {
            skipSpace();
            if (atEnd() || peek() != '"')
                return atEnd() ? unexpected(error)
                               : fail(QStringLiteral("a member name must be a string"), error);
            QString name;
            if (!string(&name, error))
                return false;
            skipSpace();
            if (atEnd() || peek() != ':')
                return atEnd() ? unexpected(error)
                               : fail(QStringLiteral("':' expected after a member name"), error);
            ++m_at;
            QCborValue member;
            if (!value(&member, depth, error))
                return false;
            // Added only once its value is read whole. The name's characters were counted by
            // string(), like those of any text.
            members.add(name, member);
            skipSpace();
            if (atEnd())
                return unexpected(error);
            if (peek() == '}') {
                ++m_at;
                *out = members.take();
                return true;
            }
            if (peek() != ',')
                return fail(QStringLiteral("',' or '}' expected"), error);
            ++m_at;
        }
    }

    bool array(QCborValue *out, int depth, QString *error)
    {
        if (depth > JsonReader::maxDepth)
            return fail(QStringLiteral("nested deeper than %1 levels").arg(JsonReader::maxDepth),
                        error);
        ++m_at; // [
        QCborArray items;
        skipSpace();
        // As for objects, only an array with nothing in it may close here. In [1,] the loop asks
        // value() for an item after the comma, and the bracket is reported as unexpected.
        if (!atEnd() && peek() == ']') {
            ++m_at;
            *out = items;
            return true;
        }
        for (;;) {
            QCborValue item;
            if (!value(&item, depth, error))
                return false;
            items.append(item);
            skipSpace();
            if (atEnd())
                return unexpected(error);
            if (peek() == ']') {
                ++m_at;
                *out = items;
                return true;
            }
            if (peek() != ',')
                return fail(QStringLiteral("',' or ']' expected"), error);
            ++m_at;
        }
    }

    // Checks JSON's grammar for numbers and keeps the text as written, so 1.50 or a number of
    // thirty digits comes through unrounded. wholeNumber() relies on this check and does not
    // repeat it.
    bool number(QCborValue *out, QString *error)
    {
        const qsizetype start = m_at;
        // Skips a run of digits and returns how many there were; 0 tells the callers below that a
        // required digit is missing.
        auto digits = [this] {
            const qsizetype from = m_at;
            while (!atEnd() && peek() >= '0' && peek() <= '9')
                ++m_at;
            return m_at - from;
        };
        if (!atEnd() && peek() == '-')
            ++m_at;
        // With nothing consumed the byte starts no value at all; after a minus sign it is a digit
        // that is missing.
        if (atEnd() || peek() < '0' || peek() > '9')
            return m_at == start ? unexpected(error)
                                 : fail(QStringLiteral("a digit expected"), error);
        // A leading zero stands alone: of 012 only the 0 is read, and the caller then refuses the
        // 1 where it expects a comma or a closing bracket.
        if (peek() == '0')
            ++m_at;
        else
            digits();
        if (!atEnd() && peek() == '.') {
            ++m_at;
            if (digits() == 0)
                return fail(QStringLiteral("a digit expected after the point"), error);
        }
        if (!atEnd() && (peek() == 'e' || peek() == 'E')) {
            ++m_at;
            if (!atEnd() && (peek() == '+' || peek() == '-'))
                ++m_at;
            if (digits() == 0)
                return fail(QStringLiteral("a digit expected in the exponent"), error);
        }
        *out = QCborValue(numberTag,
                          QString::fromLatin1(m_bytes.constData() + start, m_at - start));
        return true;
    }

    // Four hex digits at m_at, or -1.
    int hex4()
    {
        if (m_bytes.size() - m_at < 4)
            return -1;
        bool ok = false;
        const int code = m_bytes.mid(m_at, 4).toInt(&ok, 16);
        // toInt() alone would also take a sign, spaces around the digits or a 0x prefix, so each
        // of the four bytes must be a hex digit itself.
        for (qsizetype i = m_at; i < m_at + 4; ++i) {
            const char c = m_bytes.at(i);
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
                return -1;
        }
        m_at += 4;
        return ok ? code : -1;
    }

    // One UTF-8 sequence at m_at, appended to *text; false when it is not a
    // valid one (overlong, a surrogate, beyond U+10FFFF or cut short).
    bool utf8(QString *text)
    {
        const unsigned char lead = static_cast<unsigned char>(peek());
        int length;
        char32_t code;
        char32_t least;
        // The lead byte gives the length, the first bits of the code and the least code that needs
        // this length. 0xc0 and 0xc1 could only start overlong forms and are left out. E2 82 AC
        // gives 2, then 0x82, then 0x20ac, the euro sign.
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2, code = lead & 0x1f, least = 0x80;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3, code = lead & 0x0f, least = 0x800;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (m_bytes.size() - m_at < length)
            return false;
        for (int i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(m_bytes.at(m_at + i));
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        // The lead byte alone does not rule these out: E0 80 80 would give 0, below 0x800, and F4
        // 90 80 80 gives 0x110000.
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        if (QChar::requiresSurrogates(code)) {
            text->append(QChar(QChar::highSurrogate(code)));
            text->append(QChar(QChar::lowSurrogate(code)));
        } else {
            text->append(QChar(char16_t(code)));
        }
        // m_at moves only after a valid sequence, so an error names the sequence's first byte.
        m_at += length;
        return true;
    }

    // Called at the opening quote with an empty *text. Plain bytes gather in `ascii`; whatever is
    // appended to *text directly needs a flush() first, or the characters would change their
    // order.
    bool string(QString *text, QString *error)
    {
        ++m_at; // "
        QByteArray ascii; // a run of plain ASCII, appended at once
        auto flush = [&] {
            text->append(QLatin1String(ascii));
            ascii.clear();
        };
        for (;;) {
            if (atEnd())
                return fail(QStringLiteral("a string without its closing quote"), error);
            const unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++m_at;
                flush();
                // Counted in UTF-16 units, once the length is known. This covers member names as
                // well as values.
                return afford(qint64(text->size()) * bytesPerCharacter, error);
            }
            if (c < 0x20)
                return fail(
                        QStringLiteral("a control character in a string (write it as an escape)"),
                        error);
            if (c >= 0x80) {
                flush();
                if (!utf8(text))
                    return fail(QStringLiteral("a string that is not UTF-8"), error);
                continue;
            }
            if (c != '\\') {
                ascii.append(char(c));
                ++m_at;
                continue;
            }
            // Kept so that an error in an escape names its backslash and not the byte the parser
            // has come to.
            const qsizetype escape = m_at++;
            if (atEnd())
                return unexpected(error);
            const char kind = peek();
            ++m_at;
            switch (kind) {
            case '"':
                ascii.append('"');
                continue;
            case '\\':
                ascii.append('\\');
                continue;
            case '/':
                ascii.append('/');
                continue;
            case 'b':
                ascii.append('\b');
                continue;
            case 'f':
                ascii.append('\f');
                continue;
            case 'n':
                ascii.append('\n');
                continue;
            case 'r':
                ascii.append('\r');
                continue;
            case 't':
                ascii.append('\t');
                continue;
            case 'u':
                break;
            default:
                return fail(QStringLiteral("an unknown escape \\%1").arg(QLatin1Char(kind)), error,
                            escape);
            }
            const int unit = hex4();
            if (unit < 0)
                return fail(QStringLiteral("\\u takes four hex digits"), error, escape);
            flush();
            // The script language's texts end at their first NUL byte: one
            // inside a string would cut it short without a word.
            if (unit == 0)
                return fail(QStringLiteral("a NUL character \\u0000: a text of the script "
                                           "language ends at its first NUL, so it cannot hold one"),
                            error, escape);
            if (unit < 0xd800 || unit > 0xdfff) {
                text->append(QChar(char16_t(unit)));
                continue;
            }
            const QString lone =
                    QStringLiteral("a lone surrogate \\u%1: a text of the script language is"
                                   " UTF-8, which cannot hold it")
                            .arg(unit, 4, 16, QLatin1Char('0'));
            // A pair starts with its high half, so a low half met first has no partner.
            if (unit >= 0xdc00)
                return fail(lone, error, escape);
            if (m_bytes.mid(m_at, 2) != "\\u")
                return fail(lone, error, escape);
            m_at += 2;
            const int low = hex4();
            if (low < 0xdc00 || low > 0xdfff)
                return fail(lone, error, escape);
            text->append(QChar(char16_t(unit)));
            text->append(QChar(char16_t(low)));
        }
    }

    // What a value costs in memory once read (as a QCborValue) and converted
    // to a runtime value, rounded up from what the host was measured to take:
    // a runtime value of any kind takes about 112 bytes, an array's or
    // object's QCborValue about 100 more, a number's (a tagged text) about
    // 220 more; a character of a text takes up to two bytes in the QCborValue
    // and one in the runtime's bytes. A list of host names, measured, takes
    // 7.8 times its file's size; these figures count 9.1 times.
    static constexpr qint64 valueCost = 160;
    // By the figures above 112 + 100 = 212, rounded up.
    static constexpr qint64 containerCost = 256;
    // 112 + 220 = 332, rounded up; the number's text is included, so number() counts nothing more.
    static constexpr qint64 numberCost = 384;
    // Two bytes and one make three, rounded up.
    static constexpr qint64 bytesPerCharacter = 4;

    // A reference, not a copy: the bytes must outlive the parser, which parse() ensures by using
    // it within one statement.
    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    qint64 m_cost = 0;
    qint64 m_budget = 0;
};

} // namespace

bool JsonReader::parse(const QByteArray &bytes, QCborValue *out, QString *error)
{
    return Parser(bytes).document(out, error);
}

// The parser tags nothing but numbers. A QCborValue that holds a plain integer or double is not
// one of its numbers and gives false.
bool JsonReader::isNumber(const QCborValue &json)
{
    return json.isTag() && json.tag() == numberTag;
}

QString JsonReader::numberText(const QCborValue &json)
{
    return isNumber(json) ? json.taggedValue().toString() : QString();
}

// Works on the decimal text, without floating point: the number becomes a run of digits times a
// power of ten, so 1.5e1 is 15 with exponent 0 and counts as whole. *value is set only when the
// result is Whole.
JsonReader::Number JsonReader::wholeNumber(const QCborValue &json, qint64 *value)
{
    if (!isNumber(json))
        return Number::NotANumber;
    // The text is valid JSON: [-] digits [. digits] [e [sign] digits].
    const QByteArray text = numberText(json).toLatin1();
    qsizetype at = 0;
    const bool negative = text.startsWith('-');
    if (negative)
        ++at;
    QByteArray digits;
    qint64 exponent = 0; // of ten, applied to `digits`
    for (; at < text.size() && text.at(at) >= '0' && text.at(at) <= '9'; ++at)
        digits.append(text.at(at));
    if (at < text.size() && text.at(at) == '.') {
        for (++at; at < text.size() && text.at(at) >= '0' && text.at(at) <= '9'; ++at) {
            digits.append(text.at(at));
            // Each digit after the point joins the others and lowers the exponent by one: 12.50 is
            // 1250 with exponent -2.
            --exponent;
        }
    }
    if (at < text.size()) { // e or E
        ++at;
        bool minus = false;
        // A sign is stepped over in the same expression that reads it. The grammar ensures a byte
        // after the e and a digit after the sign.
        if (text.at(at) == '+' || text.at(at) == '-')
            minus = text.at(at++) == '-';
        qint64 written = 0;
        for (; at < text.size(); ++at) {
            // Beyond any digit count a text can have, the size is all that matters.
            if (written < qint64(1) << 40)
                written = written * 10 + (text.at(at) - '0');
        }
        exponent += minus ? -written : written;
    }
    // Leading zeros would count towards the length compared with 19 below: 0.05 gives 005, of
    // which only the 5 matters.
    qsizetype zeros = 0;
    while (zeros < digits.size() && digits.at(zeros) == '0')
        ++zeros;
    digits.remove(0, zeros);
    // Nothing but zeros is 0 whatever the exponent: -0, 0.00 and 0e999 all end here.
    if (digits.isEmpty()) {
        *value = 0;
        return Number::Whole;
    }
    // Trailing zeros move into the exponent, so that 2.50e1, which is 250 with exponent -1,
    // becomes 25 with exponent 0.
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++exponent;
    }
    // The last digit is not zero now, so a negative exponent means that a part after the point
    // remains: 12.50 has become 125 with exponent -1.
    if (exponent < 0)
        return Number::Fraction;
    // The largest qint64 has 19 digits. This test also keeps the loop below to at most 18 rounds,
    // as a number like 1e400 never reaches it.
    if (digits.size() + exponent > 19)
        return Number::TooLarge;
    // At most 19 digits: the magnitude fits in 64 unsigned bits.
    quint64 magnitude = digits.toULongLong();
    for (qint64 i = 0; i < exponent; ++i)
        magnitude *= 10;
    // The negative range reaches one further: -9223372036854775808 is whole, the same number
    // without its sign is too large. The sign is applied in unsigned arithmetic, where negating
    // that magnitude cannot overflow.
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    if (magnitude > limit)
        return Number::TooLarge;
    *value = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return Number::Whole;
}
