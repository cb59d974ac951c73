// SPDX-License-Identifier: BSD-3-Clause
#ifndef SHELLWORDS_H
#define SHELLWORDS_H

#include <QString>
#include <QStringList>

// Splits a text into words the way a POSIX shell reads a simple command's
// words, and nothing more: blanks (space, tab, newline) separate words,
// single quotes keep everything up to the next single quote, double quotes
// keep everything but a backslash before $ ` " \ or a newline, and a
// backslash outside quotes keeps the next character (before a newline it
// joins the lines). Nothing is expanded or run: $HOME, $(...), `...`, * and ~
// stay as they are, and ; | & < > are ordinary characters of a word.
namespace ShellWords {

// False with *error saying what is wrong and where (an unterminated quote,
// a backslash at the end) when the text does not split.
bool split(const QString &text, QStringList *words, QString *error);

} // namespace ShellWords

#endif // SHELLWORDS_H
