// SPDX-License-Identifier: BSD-3-Clause
#include "jsonvalues.h"

#include "listryxvalue.h"
#include "ryxhost.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <climits>
#include <cmath>

namespace {

// Works on the UTF-8 bytes: everything JSON requires to be escaped is ASCII, so the bytes of
// longer characters pass through unchanged. Line breaks are escaped, which keeps a written value
// on one line.
void writeString(const QString &text, QByteArray *out)
{
    out->append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"': out->append("\\\""); break;
        case '\\': out->append("\\\\"); break;
        case '\b': out->append("\\b"); break;
        case '\f': out->append("\\f"); break;
        case '\n': out->append("\\n"); break;
        case '\r': out->append("\\r"); break;
        case '\t': out->append("\\t"); break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                out->append("\\u00").append(QByteArray::number(int(c), 16).rightJustified(2, '0'));
            else
                out->append(c);
        }
    }
    out->append('"');
}

void writeValue(const QJsonValue &json, QByteArray *out)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out->append("null");
        break;
    case QJsonValue::Bool:
        out->append(json.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        const double number = json.toDouble();
        // Whole numbers are written without point or exponent, so 3.0 gives 3. Below 1e15 a double
        // holds every integer exactly and the cast cannot overflow. The rest get 17 significant
        // digits, enough to read back the same double; 0.1 becomes 0.10000000000000001.
        if (std::floor(number) == number && std::fabs(number) < 1e15)
            out->append(QByteArray::number(qint64(number)));
        else
            out->append(QByteArray::number(number, 'g', 17));
        break;
    }
    case QJsonValue::String:
        writeString(json.toString(), out);
        break;
    case QJsonValue::Array: {
        out->append('[');
        const QJsonArray array = json.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i)
                out->append(',');
            writeValue(array.at(i), out);
        }
        out->append(']');
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = json.toObject();
        // QJsonObject iterates in key order, so its fields come out sorted. Callers who need their
        // own order use the Fields overload of write() directly.
        JsonValues::Fields fields;
        for (auto it = object.begin(); it != object.end(); ++it)
            fields.append({ it.key(), it.value() });
        out->append(JsonValues::write(fields));
        break;
    }
    }
}

} // namespace

// Recurses into lists. Each kind is checked first, so the results of the conversions below need no
// check.
QJsonValue JsonValues::toJson(const RYXValue &value)
{
    switch (ryxhost::kindOf(value)) {
    case ryxhost::Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case ryxhost::Kind::Integer: {
        int number = 0;
        ryxhost::toInteger(value, &number);
        return QJsonValue(number);
    }
    case ryxhost::Kind::String: {
        std::string bytes;
        ryxhost::toBytes(value, &bytes);
        // The explicit length keeps NUL bytes inside the text. Bytes that are not valid UTF-8
        // become replacement characters, so such a string does not survive a round trip.
        return QJsonValue(QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
    }
    case ryxhost::Kind::List: {
        ListRYXValue list;
        ryxhost::toList(value, &list);
        QJsonArray array;
        for (int i = 0; i < list.get_length(); ++i)
            array.append(toJson(list.get_nth(i)));
        return array;
    }
    }
    return QJsonValue(QJsonValue::Null);
}

// Stops at the first value that does not fit. `where` grows by an index at each level, for example
// list[2][0], so that the message points at the exact element. On failure `out` is untouched,
// since it is assigned only once a value is complete.
bool JsonValues::toRyx(const QJsonValue &json, const QString &where, RYXValue *out, QString *error)
{
    switch (json.type()) {
    case QJsonValue::Double: {
        const double number = json.toDouble();
        // JSON has a single number type, so 2.0 passes as the integer 2 while 2.5 is refused.
        if (std::floor(number) != number) {
            *error = QStringLiteral("%1: %2 is not an integer").arg(where, describe(json));
            return false;
        }
        // Must come before the cast, because converting a double outside the range of int is
        // undefined. 2147483647 passes with a 32-bit int, 2147483648 does not.
        if (number < double(INT_MIN) || number > double(INT_MAX)) {
            *error = QStringLiteral("%1: %2 is out of the integer range").arg(where, describe(json));
            return false;
        }
        *out = ryxhost::makeInteger(int(number));
        return true;
    }
    case QJsonValue::String:
        *out = ryxhost::makeString(json.toString().toStdString());
        return true;
    case QJsonValue::Array: {
        const QJsonArray array = json.toArray();
        ListRYXValue list;
        for (qsizetype i = 0; i < array.size(); ++i) {
            RYXValue element;
            if (!toRyx(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i), &element, error))
                return false;
            list.add_value(element);
        }
        *out = list;
        return true;
    }
    // Null, booleans and objects end here.
    default:
        *error = QStringLiteral("%1: %2 has no value in the script language"
                                " (integers, strings and lists only)")
                     .arg(where, describe(json));
        return false;
    }
}

bool JsonValues::parse(const QByteArray &bytes, QJsonValue *out, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        // The parser stops just after the character it could not take.
        const qsizetype at = qMax<qsizetype>(0, parseError.offset - 1);
        const QByteArray before = bytes.left(at);
        const qsizetype line = before.count('\n') + 1;
        const qsizetype column = at - (before.lastIndexOf('\n') + 1) + 1;
        *error = QStringLiteral("line %1, column %2: %3")
                     .arg(line).arg(column).arg(parseError.errorString());
        return false;
    }
    // A document that parsed without error and is not an array is taken as an object.
    if (document.isArray())
        *out = document.array();
    else
        *out = document.object();
    return true;
}

QByteArray JsonValues::write(const QJsonValue &json)
{
    QByteArray out;
    writeValue(json, &out);
    return out;
}

// Keeps the order of `fields` and writes no spaces. writeValue() comes back here for nested
// objects, so both overloads give the same format.
QByteArray JsonValues::write(const Fields &fields)
{
    QByteArray out("{");
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i)
            out.append(',');
        writeString(fields.at(i).first, &out);
        out.append(':');
        writeValue(fields.at(i).second, &out);
    }
    out.append('}');
    return out;
}

QString JsonValues::describe(const QJsonValue &json)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        // Numbers are shown by value, because error messages need it; other kinds that may be long
        // are only named.
        return QString::fromUtf8(write(json));
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    }
    return QString();
}

// Gives the text with its quotes and escapes, exactly as write() would put it into JSON.
QString JsonValues::quoted(const QString &text)
{
    QByteArray out;
    writeString(text, &out);
    return QString::fromUtf8(out);
}
