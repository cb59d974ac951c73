// SPDX-License-Identifier: BSD-3-Clause
#include "slurmtime.h"

#include <QRegularExpression>

// Rewrites a typed date and time by a pattern that must match the whole text; anything else goes
// back as it came.
QString SlurmTime::fromTyped(const QString &text)
{
    static const QRegularExpression dateTime(QRegularExpression::anchoredPattern(
            QStringLiteral("(\\d{4}-\\d{2}-\\d{2})[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?")));
    const QRegularExpressionMatch match = dateTime.match(text);
    if (!match.hasMatch())
        return text;
    const QString seconds = match.captured(4).isEmpty() ? QStringLiteral("00") : match.captured(4);
    // "2027-03-01 9:30" becomes "2027-03-01T09:30:00".
    return QStringLiteral("%1T%2:%3:%4")
            .arg(match.captured(1), match.captured(2).rightJustified(2, QLatin1Char('0')),
                 match.captured(3), seconds);
}
