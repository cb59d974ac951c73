// SPDX-License-Identifier: BSD-3-Clause
#ifndef JSONVALUES_H
#define JSONVALUES_H

#include <QByteArray>
#include <QCborValue>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The values that pass between host and plug-in, as JSON, both ways. The host
// holds them as plain Qt values, which the bridge turns into runtime values
// and back: an int, a QString (a runtime string's bytes read as UTF-8), a
// QVariantList of them, nested, and the empty value. An integer is a number,
// a string is a string, a list is an array. JSON has more than the runtime
// knows: a number that is not an integer, true, false, null and objects have
// no runtime value, and reading them is an error that says where they stand.
// JSON comes in as JsonReader reads it and goes out as a QJsonValue written by
// write().
namespace JsonValues {

// The value as JSON; the empty value is null.
QJsonValue toJson(const QVariant &value);

// The value of `json` (as JsonReader reads it). On failure returns false and
// *error says what was wrong and where: `where` names `json` itself (for
// instance "param"), and the positions inside it follow as [i].
bool toValue(const QCborValue &json, const QString &where, QVariant *out, QString *error);

// An object whose members keep the order they are given in.
using Fields = QList<QPair<QString, QJsonValue>>;

// Compact JSON on one line, UTF-8, members in their order: the form of
// the transcript.
QByteArray write(const QJsonValue &json);
QByteArray write(const Fields &fields);

// How a value JsonReader read reads in a message: "true", "null", "an
// object", and a number as it was written ("1.50", "23333333333333333").
QString describe(const QCborValue &json);
// A text as a JSON string, quotes and escapes included, for messages.
QString quoted(const QString &text);
} // namespace JsonValues

#endif // JSONVALUES_H
