// SPDX-License-Identifier: BSD-3-Clause
#ifndef LOCALCLUSTER_H
#define LOCALCLUSTER_H

#include "clusterbackend.h"

#include <QList>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class EngineCommand;
class SlurmJob;
class Transcript;
struct EngineResult;

// The cluster of this machine, as scripts/cluster sets it up in one folder:
// a PVM virtual machine answers start, host list and halt through its
// console, Slurm answers the queue list (sinfo) and runs the jobs (sbatch).
// Every engine command runs without a shell, under a time limit of its own,
// and its answer comes from the event loop when it ends. Where the engines
// give no answer the host gives none either, so that the dialog's watchdog
// speaks, and a `cluster` event says why.
class LocalCluster : public ClusterBackEnd
{
    Q_OBJECT
public:
    // The folder of scripts/cluster: $QELSIM_CLUSTER_DIR, else
    // /tmp/qelsim-cluster.
    static QString defaultFolder();

    // `jobCommand` is what a submitted job runs, with sh.
    LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                 QObject *parent = nullptr);
    ~LocalCluster() override;

    void called(const QString &function, const std::vector<RYXValue> &args) override;
    QString submit() override;
    void stop() override;
    bool isBusy() const override;

    // The setup parameter list the plug-in saved last, if any.
    std::optional<RYXValue> savedSettings() const { return m_record; }

    // A job command that prints what Slurm knows of the job.
    static QString placeholderJobCommand();

signals:
    // The plug-in sent its settings through the save callback.
    void settingsSaved();

private:
    void startConsole(const QString &function);
    void requestHostData(const QString &function);
    void haltCluster(const QString &function);
    void requestQueueData(const QString &function, const std::vector<RYXValue> &args);
    void submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds);

    void run(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, const QByteArray &input, int limitMs,
             std::function<void(const EngineResult &)> done);
    void answerLater(const QString &function, const ClusterAnswer &answer);
    void note(const QString &about, const QString &message);

    QString pvmFolder() const;
    QString slurmConf() const;
    QString pvmSocketFile() const;
    bool pvmRunning() const;
    QProcessEnvironment pvmEnvironment() const;
    QProcessEnvironment slurmEnvironment(const QString &conf) const;
    // The client configuration that asks the controller `hostPort` ("host"
    // or "host:port"); empty with *error when it cannot be written.
    QString clientConf(const QString &hostPort, QString *error);

    Transcript &m_transcript;
    QString m_folder;
    QString m_jobCommand;
    std::optional<RYXValue> m_record;
    QList<QPointer<EngineCommand>> m_running;
    QTemporaryDir m_clientConfs;
};

#endif // LOCALCLUSTER_H
