// SPDX-License-Identifier: BSD-3-Clause
#include "runtimevalues.h"

#include "listryxvalue.h"
#include "ryxhost.h"

// Converts between QVariant and RYXValue, calling itself for list elements so that nested lists
// keep their shape. toRyx() chooses by the stored Qt type and fromRyx() by the runtime's kind. The
// way back is not exact for a QStringList, which returns as a QVariantList of strings.
RYXValue RuntimeValues::toRyx(const QVariant &value)
{
    // The exact type counts, not what could be converted: a bool or a double is not turned into an
    // integer but ends in the default case.
    switch (value.userType()) {
    case QMetaType::Int:
        return ryxhost::makeInteger(value.toInt());
    case QMetaType::QString:
        return ryxhost::makeString(value.toString().toStdString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        ListRYXValue list;
        // toList() also turns a QStringList into a list of variants, so one loop serves both
        // types.
        for (const QVariant &element : value.toList())
            list.add_value(toRyx(element));
        return list;
    }
    default:
        return RYXValue();
    }
}

QVariant RuntimeValues::fromRyx(const RYXValue &value)
{
    switch (ryxhost::kindOf(value)) {
    case ryxhost::Kind::Null:
        return QVariant();
    case ryxhost::Kind::Integer: {
        int number = 0;
        ryxhost::toInteger(value, &number);
        return number;
    }
    case ryxhost::Kind::String: {
        std::string bytes;
        ryxhost::toBytes(value, &bytes);
        // The length is passed along, so a zero byte inside the string does not cut it short.
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    case ryxhost::Kind::List: {
        ListRYXValue list;
        ryxhost::toList(value, &list);
        QVariantList elements;
        elements.reserve(list.get_length());
        for (int i = 0; i < list.get_length(); ++i)
            elements.append(fromRyx(list.get_nth(i)));
        return elements;
    }
    }
    return QVariant();
}

QVariantList RuntimeValues::fromRyx(const std::vector<RYXValue> &values)
{
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const RYXValue &value : values)
        list.append(fromRyx(value));
    return list;
}
