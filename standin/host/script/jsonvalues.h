// SPDX-License-Identifier: BSD-3-Clause
#ifndef JSONVALUES_H
#define JSONVALUES_H

#include "ryxvalue.h"

#include <QByteArray>
#include <QCborValue>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Runtime values as JSON, both ways: an integer is a number, a string (its
// bytes read as UTF-8) is a string, a list is an array, nested. JSON has more
// than the runtime knows: a number that is not an integer, true, false, null
// and objects have no runtime value, and reading them is an error that says
// where they stand. JSON comes in as JsonReader reads it and goes out as a
// QJsonValue written by write().
namespace JsonValues {

// The value as JSON; an empty value (the null handle) is null.
QJsonValue toJson(const RYXValue &value);

// The runtime value of `json` (as JsonReader reads it). On failure returns
// false and *error says what was wrong and where: `where` names `json` itself
// (for instance "param"), and the positions inside it follow as [i].
bool toRyx(const QCborValue &json, const QString &where, RYXValue *out, QString *error);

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
