// SPDX-License-Identifier: BSD-3-Clause
#include "cannedcluster.h"

#include <QTimer>

// Answers host functions from a scenario's table: called() picks the entry for this call and
// passes it to the base class's answer(), at once or from a timer, while submit() always fails.
CannedCluster::CannedCluster(const QMap<QString, QList<ScenarioAnswer>> &answers, QObject *parent)
    : ClusterBackEnd(parent), m_answers(answers)
{
}

void CannedCluster::called(const QString &function, const QVariantList &)
{
    const QList<ScenarioAnswer> answers = m_answers.value(function);
    if (isStopped() || answers.isEmpty())
        return;
    // The count before this call is its index: with two answers, three calls take entries 0, 1 and
    // 1.
    const int count = m_callCounts[function]++;
    const ScenarioAnswer canned = answers.at(qMin(count, int(answers.size()) - 1));
    const ClusterAnswer reply{ canned.command, canned.param };
    // With `this` as context, a pending timer dies with the back end.
    if (canned.during)
        answer(function, reply);
    else
        QTimer::singleShot(canned.afterMs, this,
                           [this, function, reply] { answer(function, reply); });
}

ClusterError CannedCluster::submit()
{
    return ClusterError::failure(
            ClusterError::NotPossible,
            QStringLiteral(
                    "the canned cluster runs no jobs (start the host with --cluster local)"));
}
