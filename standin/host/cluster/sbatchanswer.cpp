// SPDX-License-Identifier: BSD-3-Clause
#include "sbatchanswer.h"

#include <QRegularExpression>

QString SbatchAnswer::parsableId(const QString &output)
{
    // The pattern must fit the whole trimmed output: "123" and "123;alpha" both give "123", while
    // "123 alpha" gives an empty text.
    static const QRegularExpression parsable(
            QRegularExpression::anchoredPattern(QStringLiteral("([0-9]+)(?:;[A-Za-z0-9_.-]+)?")));
    const QRegularExpressionMatch match = parsable.match(output.trimmed());
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList SbatchAnswer::readingArguments(const QStringList &args)
{
    // The two options go first, because sbatch stops reading its own options at the first word
    // that is none.
    return QStringList{ QStringLiteral("--verbose"), QStringLiteral("--test-only") } + args;
}

QString SbatchAnswer::nameRead(const QString &printed)
{
    // "sbatch: defined options", a rule, "sbatch: NAME<blanks>: VALUE" a
    // line, a rule, "sbatch: end of defined options".
    static const QRegularExpression option(QStringLiteral("^sbatch: ([a-z0-9-]+) +: (.*)$"));
    // Lines before the heading are skipped, so other messages of sbatch are not taken for options.
    bool inOptions = false;
    for (const QString &line : printed.split(QLatin1Char('\n'))) {
        if (line == QLatin1String("sbatch: defined options")) {
            inOptions = true;
        } else if (line == QLatin1String("sbatch: end of defined options")) {
            // The list ended without a job-name line, so the job was given no name. If neither is
            // ever seen, the empty text below is returned instead.
            return QStringLiteral("wrap");
        } else if (inOptions) {
            const QRegularExpressionMatch match = option.match(line);
            if (match.hasMatch() && match.captured(1) == QLatin1String("job-name"))
                return match.captured(2);
        }
    }
    return QString();
}
