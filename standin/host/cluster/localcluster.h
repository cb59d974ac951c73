// SPDX-License-Identifier: BSD-3-Clause
#ifndef LOCALCLUSTER_H
#define LOCALCLUSTER_H

#include "clusterbackend.h"
#include "clusterfolder.h"
#include "clusterreport.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class PvmConsole;
class PvmJob;
class QueueListJob;
class SlurmControl;
class Transcript;

// The cluster of this machine, as scripts/cluster sets it up in one folder:
// a PVM virtual machine answers start, host list and halt through its
// console (PvmConsole), Slurm answers the queue list and runs the jobs
// (SlurmControl). Each host function starts a job (PvmJob, QueueListJob)
// whose result() is answered here; every engine command runs without a
// shell, under a time limit of its own, and its answer comes from the event
// loop when it ends. Where the engines give no answer the host gives none
// either, so that the dialog's watchdog speaks, and a `cluster` event says
// why (ClusterReport).
class LocalCluster : public ClusterBackEnd
{
    Q_OBJECT
public:
    // The folder of scripts/cluster: $QELSIM_CLUSTER_DIR, else
    // /run/qelsim-cluster.
    static QString defaultFolder();

    // `jobCommand` is what a submitted job runs, with sh.
    LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                 QObject *parent = nullptr);
    ~LocalCluster() override;

    void called(const QString &function, const QVariantList &args) override;
    ClusterError submit() override;
    void stop() override;
    bool isBusy() const override;

    // The settings list the plug-in saved last, if any.
    std::optional<QVariant> savedSettings() const { return m_record; }

    // A job command that prints what Slurm knows of the job.
    static QString placeholderJobCommand();

    // Where what becomes of the host's requests is told.
    ClusterReport &report() { return m_report; }

signals:
    // The plug-in sent its settings through the save callback.
    void settingsSaved();

private:
    void startConsole(const QString &function);
    void requestHostData(const QString &function);
    void haltCluster(const QString &function);
    // The start or the halt ended: answered with `answerCommand`, 1 when it
    // did what it was to do.
    void consoleEnded(const QString &function, const QString &answerCommand, const PvmJob *job);
    void hostsListed(const QString &function, const PvmJob *job);
    void queuesListed(const QString &function, const QueueListJob *job);
    void answerLater(const QString &function, const ClusterAnswer &answer);

    ClusterReport m_report;
    // Nothing of a refused or lost folder is read or run: its configuration
    // could name any program for the engines to load.
    ClusterFolder m_folder;
    QString m_jobCommand;
    std::optional<QVariant> m_record;
    std::unique_ptr<PvmConsole> m_pvm;
    std::unique_ptr<SlurmControl> m_slurm;
};

#endif // LOCALCLUSTER_H
