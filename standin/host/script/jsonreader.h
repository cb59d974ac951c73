// SPDX-License-Identifier: BSD-3-Clause
#ifndef JSONREADER_H
#define JSONREADER_H

#include <QByteArray>
#include <QCborValue>
#include <QString>

// Reads the host's JSON input (scenarios and settings lists) without
// losing anything on the way: objects keep their members in the order
// written, and a number keeps the text it was written as, so that a message
// quotes it exactly, however many digits it has. Texts are UTF-8; a lone
// surrogate escape such as "\ud800" is refused, since no UTF-8 text, and so
// no string of the script language, can hold it.
//
// The result is a QCborValue: objects are maps with string keys, arrays are
// arrays, strings are strings, true, false and null are themselves, and a
// number is its text, tagged so that it tells from a string.
namespace JsonReader {

// Arrays and objects nest at most this deep.
constexpr int maxDepth = 1024;

// What a document's values may take in memory once read and converted to
// runtime values: this many times the document's size, and at least the
// allowance. A list of short host names (16 bytes an entry) takes about 10.3
// times its size, so every such list up to the size limit is read. A document of more values (many
// small numbers or empty lists, which take far more memory than their text) is refused where the
// budget runs out, before the memory is taken.
constexpr qint64 memoryPerByte = 16;
constexpr qint64 memoryAllowance = qint64(64) * 1024 * 1024;

// Parses a JSON document (an object or an array). On failure *error gives the
// line and the column (in bytes, from 1) of the fault, and what it is.
bool parse(const QByteArray &bytes, QCborValue *out, QString *error);

bool isNumber(const QCborValue &json);
// The number as it was written ("2.50", "1e3", "-0").
QString numberText(const QCborValue &json);

enum class Number {
    NotANumber,
    Fraction, // it has digits after the point that are not all zero
    Whole, // *value holds it exactly ("1e3" and "1.0" too)
    TooLarge, // whole, but beyond what 64 bits hold
};
Number wholeNumber(const QCborValue &json, qint64 *value);

} // namespace JsonReader

#endif // JSONREADER_H
