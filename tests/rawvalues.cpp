// SPDX-License-Identifier: BSD-3-Clause
#include "rawvalues.h"

#include "listryxvalue.h"
#include "ryxhost.h"

namespace RawValues {

QByteArray dump(const RYXValue &value)
{
    switch (ryxhost::kindOf(value)) {
    case ryxhost::Kind::Null:
        return "null";
    case ryxhost::Kind::Integer: {
        int number = 0;
        ryxhost::toInteger(value, &number);
        return QByteArray::number(number);
    }
    case ryxhost::Kind::String: {
        std::string bytes;
        ryxhost::toBytes(value, &bytes);
        QByteArray out("\"");
        for (const char c : bytes) {
            const auto u = static_cast<unsigned char>(c);
            // The backslash and the quote are escaped too, which keeps the dump unambiguous: the
            // single byte 0x01 gives \x01, while the four characters \x01 in a string give
            // \x5cx01.
            if (u >= 0x20 && u < 0x7f && c != '\\' && c != '"')
                out += c;
            else
                out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
        }
        return out + '"';
    }
    case ryxhost::Kind::List: {
        ListRYXValue list;
        ryxhost::toList(value, &list);
        QByteArray out("[");
        // The comma goes in front of each element but the first, so an empty list gives []. Nested
        // lists recurse, one call per level.
        for (int i = 0; i < list.get_length(); ++i)
            out += (i ? "," : "") + dump(list.get_nth(i));
        return out + ']';
    }
    }
    return QByteArray();
}

RYXValue withStrings(const RYXValue &value,
                     const std::function<QByteArray(const QByteArray &)> &change)
{
    std::string bytes;
    // The string case is tried first, then the list case. What is neither, such as an integer or a
    // null, is handed back as it came.
    if (ryxhost::toBytes(value, &bytes))
        return ryxhost::makeString(change(QByteArray::fromStdString(bytes)).toStdString());
    ListRYXValue list;
    if (!ryxhost::toList(value, &list))
        return value;
    ListRYXValue copy;
    // Each element goes through the same function, so strings at every depth are changed while the
    // order and the nesting stay the same.
    for (int i = 0; i < list.get_length(); ++i)
        copy.add_value(withStrings(list.get_nth(i), change));
    return copy;
}

} // namespace RawValues
