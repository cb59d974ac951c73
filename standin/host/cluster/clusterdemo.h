// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERDEMO_H
#define CLUSTERDEMO_H

#include <QObject>

class HostBridge;
class LocalCluster;
class Transcript;

// The demo's host runs a simulation when the person accepts the simulation
// setup dialog (OK or Apply) in the distributed mode: it opens the advanced
// job setup dialog with the settings just saved, and when that dialog is
// accepted (its exec() gives 1) it submits the job to the local Slurm.
class ClusterDemo : public QObject
{
    Q_OBJECT
public:
    ClusterDemo(HostBridge &bridge, LocalCluster &cluster, Transcript &transcript,
                QObject *parent = nullptr);

private:
    void runSimulation();

    HostBridge &m_bridge;
    LocalCluster &m_cluster;
    Transcript &m_transcript;
    bool m_due = false;
    bool m_inAdvanced = false;
};

#endif // CLUSTERDEMO_H
