// SPDX-License-Identifier: BSD-3-Clause
#ifndef CANNEDCLUSTER_H
#define CANNEDCLUSTER_H

#include "clusterbackend.h"
#include "scenario.h"

#include <QHash>
#include <QList>
#include <QMap>

// The cluster of the demo and the scenarios: each host function is answered
// as the scenario says, one answer a call, the last one repeating.
class CannedCluster : public ClusterBackEnd
{
    Q_OBJECT
public:
    explicit CannedCluster(const QMap<QString, QList<ScenarioAnswer>> &answers,
                           QObject *parent = nullptr);

    void called(const QString &function, const QVariantList &args) override;
    ClusterError submit() override;

private:
    QMap<QString, QList<ScenarioAnswer>> m_answers;
    QHash<QString, int> m_callCounts;
};

#endif // CANNEDCLUSTER_H
