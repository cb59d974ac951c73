// SPDX-License-Identifier: BSD-3-Clause
#include "shellwords.h"

namespace ShellWords {

// Walks the text once, building the current word and moving it to the result at a blank or at the
// end. Pieces that touch join into one word, quoted or not: a'b c'"d" gives the single word ab cd.
// On failure *words keeps its old content; *error is written only then.
bool split(const QString &text, QStringList *words, QString *error)
{
    QStringList result;
    QString word;
    bool inWord = false; // a word has begun, even an empty one ('')
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            if (inWord)
                result << word;
            word.clear();
            // Further blanks find inWord false and add nothing, so a run of blanks separates just
            // once.
            inWord = false;
        } else if (c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(QLatin1Char('\''), i + 1);
            if (end < 0) {
                *error =
                        QStringLiteral("the single quote at character %1 is not closed").arg(i + 1);
                return false;
            }
            word += text.mid(i + 1, end - i - 1);
            inWord = true;
            // Stops on the closing quote; the loop's own ++i then steps past it.
            i = end;
        } else if (c == QLatin1Char('"')) {
            const qsizetype start = i;
            for (++i;; ++i) {
                if (i >= length) {
                    *error = QStringLiteral("the double quote at character %1 is not closed")
                                     .arg(start + 1);
                    return false;
                }
                const QChar d = text.at(i);
                if (d == QLatin1Char('"'))
                    break;
                // Before a character not handled here the backslash itself is kept, and the next
                // turn adds that character: "a\b" stays a\b.
                if (d == QLatin1Char('\\') && i + 1 < length) {
                    const QChar next = text.at(i + 1);
                    if (next == QLatin1Char('\n')) {
                        ++i;
                        continue;
                    }
                    if (next == QLatin1Char('$') || next == QLatin1Char('`')
                        || next == QLatin1Char('"') || next == QLatin1Char('\\')) {
                        word += next;
                        ++i;
                        continue;
                    }
                }
                word += d;
            }
            inWord = true;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 >= length) {
                *error = QStringLiteral("the backslash at the end escapes nothing");
                return false;
            }
            const QChar next = text.at(++i);
            // A joined newline leaves inWord as it was: between two blanks it makes no empty word,
            // and inside a word it does not end it.
            if (next != QLatin1Char('\n')) {
                word += next;
                inWord = true;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        result << word;
    *words = result;
    return true;
}

} // namespace ShellWords
