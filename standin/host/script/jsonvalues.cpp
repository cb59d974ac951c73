// SPDX-License-Identifier: BSD-3-Clause
#include "jsonvalues.h"

#include "jsonreader.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace {

// Carries values between Qt and JSON in both directions. Incoming QCborValue trees become
// QVariants in toValue(), which names the exact position of anything it refuses; outgoing values
// become QJsonValues in toJson() and are then serialized by hand to compact UTF-8. writeValue()
// recurses through arrays and hands objects to the Fields form of write(), which calls
// writeValue() again for each member. No state is kept between calls.
void writeString(const QString &text, QByteArray *out)
{
    out->append('"');
    const QByteArray utf8 = text.toUtf8();
    // Escaping byte by byte works because each byte of a multi-byte UTF-8 character is 0x80 or
    // above, so none can match a quote, a backslash or a control character.
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out->append("\\\"");
            break;
        case '\\':
            out->append("\\\\");
            break;
        case '\b':
            out->append("\\b");
            break;
        case '\f':
            out->append("\\f");
            break;
        case '\n':
            out->append("\\n");
            break;
        case '\r':
            out->append("\\r");
            break;
        case '\t':
            out->append("\\t");
            break;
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
        // Below 1e15 a whole double converts to qint64 exactly, so 3.0 is written as 3. Other
        // numbers get 17 significant digits, enough to read the same double back.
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
        // QJsonObject holds its members sorted by key, so a nested object comes out in that order,
        // not in the order of insertion.
        JsonValues::Fields fields;
        for (auto it = object.begin(); it != object.end(); ++it)
            fields.append({ it.key(), it.value() });
        out->append(JsonValues::write(fields));
        break;
    }
    }
}

} // namespace

QJsonValue JsonValues::toJson(const QVariant &value)
{
    // The type must match exactly, with no conversion: a bool or a double falls to the default and
    // becomes null, as an empty QVariant does.
    switch (value.userType()) {
    case QMetaType::Int:
        return QJsonValue(value.toInt());
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        // Read through a const list: a loop over the temporary itself would
        // detach it and copy every element first.
        const QVariantList list = value.toList();
        QJsonArray array;
        for (const QVariant &element : list)
            array.append(toJson(element));
        return array;
    }
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

// *out is set only on success. A failure inside a nested array returns at once with the message of
// the innermost call.
bool JsonValues::toValue(const QCborValue &json, const QString &where, QVariant *out,
                         QString *error)
{
    if (JsonReader::isNumber(json)) {
        qint64 number = 0;
        switch (JsonReader::wholeNumber(json, &number)) {
        case JsonReader::Number::Whole:
            if (number >= INT_MIN && number <= INT_MAX) {
                *out = int(number);
                return true;
            }
            // A number that fits 64 bits but not an int, such as 2147483648, gets the same message
            // as one too large for 64 bits.
            Q_FALLTHROUGH();
        case JsonReader::Number::TooLarge:
            *error =
                    QStringLiteral("%1: %2 is out of the integer range").arg(where, describe(json));
            return false;
        case JsonReader::Number::Fraction:
        case JsonReader::Number::NotANumber:
            break;
        }
        *error = QStringLiteral("%1: %2 is not an integer").arg(where, describe(json));
        return false;
    }
    if (json.isString()) {
        *out = json.toString();
        return true;
    }
    if (json.isArray()) {
        const QCborArray array = json.toArray();
        QVariantList list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            QVariant element;
            // The path grows with each level: for [1,[true]] under "param", the error names
            // param[1][0].
            if (!toValue(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i), &element, error))
                return false;
            list.append(element);
        }
        *out = list;
        return true;
    }
    *error = QStringLiteral("%1: %2 has no value in the script language"
                            " (integers, strings and lists only)")
                     .arg(where, describe(json));
    return false;
}

QByteArray JsonValues::write(const QJsonValue &json)
{
    QByteArray out;
    writeValue(json, &out);
    return out;
}

// Repeated names are not merged, each pair is written as given; an empty list gives {}.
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

QString JsonValues::describe(const QCborValue &json)
{
    if (JsonReader::isNumber(json))
        return JsonReader::numberText(json);
    if (json.isBool())
        return json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (json.isString())
        return QStringLiteral("a string");
    if (json.isArray())
        return QStringLiteral("an array");
    if (json.isMap())
        return QStringLiteral("an object");
    return QStringLiteral("null");
}

// Control characters come out escaped, so a text with line breaks still takes one line in a
// message.
QString JsonValues::quoted(const QString &text)
{
    QByteArray out;
    writeString(text, &out);
    return QString::fromUtf8(out);
}
