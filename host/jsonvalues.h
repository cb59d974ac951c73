#ifndef JSONVALUES_H
#define JSONVALUES_H

#include "ryxvalue.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

// Runtime values as JSON, both ways: an integer is a number, a string (its
// bytes read as UTF-8) is a string, a list is an array, nested. JSON has more
// than the runtime knows: a number that is not an integer, true, false, null
// and objects have no runtime value, and reading them is an error that says
// where they stand.
namespace JsonValues {

// The value as JSON; an empty value (the null handle) is null.
QJsonValue toJson(const RYXValue &value);

// The runtime value of `json`. On failure returns false and *error says
// what was wrong and where: `where` names `json` itself (for instance
// "param"), and the positions inside it follow as [i].
bool toRyx(const QJsonValue &json, const QString &where, RYXValue *out, QString *error);

// Parses a JSON document (an object or an array); on failure *error gives
// the line and column.
bool parse(const QByteArray &bytes, QJsonValue *out, QString *error);

// An object whose members keep the order they are given in.
using Fields = QList<QPair<QString, QJsonValue>>;

// Compact JSON on one line, UTF-8, members in their order: the form of
// the transcript.
QByteArray write(const QJsonValue &json);
QByteArray write(const Fields &fields);

// How a JSON value reads in a message: "true", "null", "an object", "1.5".
QString describe(const QJsonValue &json);
// A text as a JSON string, quotes and escapes included, for messages.
QString quoted(const QString &text);
} // namespace JsonValues

#endif // JSONVALUES_H
