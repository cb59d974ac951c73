// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERDEMO_H
#define CLUSTERDEMO_H

#include <QObject>
#include <QVariant>

#include <functional>

class LocalCluster;

// The demo's host runs a simulation when the person accepts the simulation
// setup dialog (OK or Apply) in the distributed mode: it opens the advanced
// job setup dialog with the settings just saved, and when that dialog is
// accepted (its exec() gives 1) it submits the job to the local Slurm.
class ClusterDemo : public QObject
{
    Q_OBJECT
public:
    // Calls a command of the plug-in with its parameter 0 and gives its
    // result; false when it could not be called.
    using CallCommand =
            std::function<bool(const QString &command, const QVariant &param, QVariant *result)>;

    // What goes wrong is reported through the cluster's report.
    ClusterDemo(CallCommand call, LocalCluster &cluster, QObject *parent = nullptr);

private:
    void runSimulation();

    CallCommand m_call;
    LocalCluster &m_cluster;
    bool m_due = false;
    bool m_inAdvanced = false;
};

#endif // CLUSTERDEMO_H
