// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMCONTROL_H
#define SLURMCONTROL_H

#include "enginecommand.h"

#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>

class ClusterFolder;
class JobWatch;
class SlurmJob;
struct QueuedJob;
class Transcript;

// The Slurm of a cluster folder (its slurm/ folder, as scripts/cluster sets
// it up), through its client commands: the queues a controller has (scontrol
// ping, sinfo), and the jobs it runs (sbatch, squeue). Every command runs
// without a shell, under a time limit of its own, and its outcome comes from
// the event loop when it ends. What goes wrong is noted through `note`
// (about the host function or "submit"); each job sbatch took, or refused,
// is written into the transcript.
class SlurmControl : public QObject
{
    Q_OBJECT
public:
    using Note = std::function<void(const QString &about, const QString &message)>;

    // Each command runs only while `clusterFolder` passes its guard: once it
    // is lost, nothing is asked, followed or submitted any more.
    SlurmControl(ClusterFolder &clusterFolder, Transcript &transcript, Note note,
                 QObject *parent = nullptr);
    ~SlurmControl() override;

    // The local configuration.
    QString conf() const;

    // The queues of the controller `hostPort` ("host" or "host:port"; none:
    // the local one), for the host function `about`. `done` runs only when
    // the controller answered; otherwise a note says why there is no answer.
    void listQueues(const QString &about, const std::optional<QString> &hostPort,
                    std::function<void(const QStringList &queues)> done);

    // Submits `job`, after the jobs of this user that it names, and its
    // follow-up job; the outcome is noted and written.
    void submit(const std::shared_ptr<SlurmJob> &job, const QString &jobCommand);

    // Ends the queue questions that run; none is answered after this.
    void abandonQuestions() { m_questions.abandon(); }
    // Sees every submission through, each command within its own time limit:
    // its events are written, and what it starts next (the job after it, a
    // question to the controller) is waited for in turn.
    void settleSubmissions() { m_submissions.settle(); }
    // Follows the jobs submitted no more; what a question under way reports
    // is still written.
    void stopFollowingJobs();
    bool isBusy() const { return m_questions.isBusy() || m_submissions.isBusy(); }

private:
    // A submission whose sbatch gave no job id.
    struct Submission
    {
        QStringList args;
        QString name; // the job's name, as sbatch itself read it
        qint64 since = 0; // when sbatch started, in seconds since the epoch
        QString failure; // what sbatch said
        std::function<void(const QString &id)> then;
        bool saidUnknown = false;
        bool askedAgain = false; // once the controller answered without it
    };

    void submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds,
                   const QString &jobCommand);
    // Submits with `args`; `then` runs with the job's id once it is known.
    void sbatch(const QStringList &args, std::function<void(const QString &id)> then);
    // Has sbatch read the submission's arguments once more, for the job's
    // name, then asks the controller for the job.
    void lookUp(Submission submission);
    void findSubmitted(const Submission &submission, int attempt);
    // Asks the controller for this user's jobs: `done` gets them, or null
    // and why not.
    void ownJobs(std::function<void(const QList<QueuedJob> *jobs, const QString &error)> done);
    static QString unknownOutcome(const QString &failure);
    // `since`: when its sbatch started.
    void accept(const QString &id, qint64 since, const QStringList &args,
                const std::function<void(const QString &id)> &then);
    void refuse(const QStringList &args, const QString &message);
    // A command of a submission: the host waits for it, and for what its
    // result starts, before it ends.
    void runForSubmission(const QString &program, const QStringList &arguments, int limitMs,
                          std::function<void(const EngineResult &)> done,
                          const QString &conf = QString());

    QProcessEnvironment environment(const QString &conf) const;
    // The client configuration that asks the controller `hostPort` ("host"
    // or "host:port"); empty with *error when it cannot be written.
    QString clientConf(const QString &hostPort, QString *error);
    // The local configuration with `controller` (its lines) in place of the
    // local controller's lines, and of those named `dropped`, as `fileName`
    // among the client configurations; empty with *error when it cannot be
    // written.
    QString writeConf(const QString &fileName, const QByteArray &controller,
                      const QList<QByteArray> &dropped, QString *error);
    // The address of `name` in the cluster's own hosts file (several
    // machines); empty when it names none of them.
    QByteArray clusterAddress(const QByteArray &name) const;

    ClusterFolder &m_clusterFolder;
    QString m_folder;
    Transcript &m_transcript;
    Note m_note;
    EngineCommands m_questions; // for host functions: dropped at the end
    EngineCommands m_submissions; // waited for at the end
    QSet<QString> m_reported; // the jobs reported submitted
    QTemporaryDir m_clientConfs;
    JobWatch *m_jobWatch = nullptr; // follows the jobs submitted; a child
};

#endif // SLURMCONTROL_H
