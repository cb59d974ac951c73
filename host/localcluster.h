// SPDX-License-Identifier: BSD-3-Clause
#ifndef LOCALCLUSTER_H
#define LOCALCLUSTER_H

#include "clusterbackend.h"

#include <QList>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class EngineCommand;
class JobWatch;
class SlurmJob;
struct QueuedJob;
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
    // /run/qelsim-cluster.
    static QString defaultFolder();

    // Why `folder` is not one that scripts/cluster made for this user, with
    // what to do; empty when it is, or when it does not exist (the cluster
    // is not set up). Nothing of a refused folder is read or run: its
    // configuration could name any program for the engines to load.
    static QString folderRefusal(const QString &folder);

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
    // A submission whose sbatch gave no job id.
    struct Submission
    {
        QStringList args;
        qint64 since = 0; // when sbatch started, in seconds since the epoch
        QString failure; // what sbatch said
        std::function<void(const QString &id)> then;
        bool saidUnknown = false;
        bool askedAgain = false; // once the controller answered without it
    };

    void submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds);
    // Submits with `args`; `then` runs with the job's id once it is known.
    void sbatch(const QStringList &args, std::function<void(const QString &id)> then);
    void findSubmitted(const Submission &submission, int attempt);
    // Asks the controller for this user's jobs: `done` gets them, or null
    // and why not.
    void ownJobs(std::function<void(const QList<QueuedJob> *jobs, const QString &error)> done);
    static QString unknownOutcome(const QString &failure);
    void accept(const QString &id, const QStringList &args,
                const std::function<void(const QString &id)> &then);
    void refuse(const QStringList &args, const QString &message);

    void run(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, const QByteArray &input, int limitMs,
             std::function<void(const EngineResult &)> done);
    // A command of a submission: the host waits for it, and for what its
    // result starts, before it ends (stop()).
    void runAccounted(const QString &program, const QStringList &arguments, int limitMs,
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
    // The address of `name` in the cluster's own hosts file (several
    // machines); empty when it names none of them.
    QByteArray clusterAddress(const QByteArray &name) const;

    Transcript &m_transcript;
    QString m_folder;
    QString m_jobCommand;
    std::optional<RYXValue> m_record;
    QList<QPointer<EngineCommand>> m_running; // for host functions: dropped at the end
    QList<QPointer<EngineCommand>> m_accounted; // of submissions: waited for at the end
    QSet<QString> m_reported; // the jobs reported submitted
    QTemporaryDir m_clientConfs;
    JobWatch *m_jobWatch; // follows the jobs submitted
};

#endif // LOCALCLUSTER_H
