// SPDX-License-Identifier: BSD-3-Clause
#include "joblist.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &listPattern()
{
    static const QRegularExpression pattern(
            QRegularExpression::anchoredPattern(
                    QStringLiteral(R"re(^\s*\[(\s*'[^',]+'\s*,)*\s*'[^',]+'\s*\]\s*$)re")),
            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

bool JobList::isList(const QString &text)
{
    return listPattern().match(text).hasMatch();
}

QStringList JobList::names(const QString &text)
{
    if (!isList(text))
        return {};
    // Inside a list every quote opens or closes a name, and a name holds no
    // quote or comma.
    static const QRegularExpression name(QStringLiteral("'([^',]+)'"));
    QStringList found;
    for (auto it = name.globalMatch(text); it.hasNext();)
        found << it.next().captured(1);
    return found;
}
