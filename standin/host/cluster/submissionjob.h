// SPDX-License-Identifier: BSD-3-Clause
#ifndef SUBMISSIONJOB_H
#define SUBMISSIONJOB_H

#include "clusterjob.h"
#include "slurmjob.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class ClusterFolder;
class EngineCommand;
class FolderCommands;
class SlurmClientConf;
struct QueuedJob;

// The submission of a saved job to Slurm: the ids of the user's own jobs it
// is to start after (squeue), the job itself (sbatch), and the follow-up job
// that runs the shell command at finish. When sbatch gives no clear answer
// (it timed out or failed while the controller may have taken the job), the
// job's name is read as sbatch itself reads it and the controller is asked
// whether it holds a job of that name submitted since: a submission that got
// lost on its way back is found, not submitted twice. What it learns on the
// way comes as noted(), submitted() and refused(), in the order it happens;
// it ends with result(), an error when it did not see every job submitted.
class SubmissionJob : public ClusterJob
{
    Q_OBJECT
public:
    // Runs `jobCommand` with sh as `job`, writing its output into the
    // cluster folder's jobs/; `known` are the ids of the jobs already
    // submitted, which a lost submission is not.
    SubmissionJob(const SlurmJob &job, const QString &jobCommand, FolderCommands &commands,
                  SlurmClientConf &confs, ClusterFolder &folder, const QSet<QString> &known,
                  QObject *parent);

    void start();

signals:
    // Something the host should say about the submission.
    void noted(const QString &message);
    // sbatch's job `id` with these arguments, since the sbatch that started
    // at `since` (seconds since the epoch).
    void submitted(const QString &id, const QStringList &args, qint64 since);
    // No job with these arguments, and why.
    void refused(const QStringList &args, const QString &message);

private:
    enum class Stage { Main, Finish };

    EngineCommand *askForOwnJobs();
    static ClusterError ownJobsOf(const EngineCommand *squeue, QList<QueuedJob> *jobs);
    // Ends the job when `step` did not run because the folder may not be used.
    bool endedWithTheFolder(const EngineCommand *step);
    void dependenciesHeard(const EngineCommand *squeue);
    void submitMain(const QStringList &dependencyIds);
    void sbatch(const QStringList &args);
    void sbatchEnded(const EngineCommand *sbatch);
    void lookUp();
    void nameHeard(const EngineCommand *read);
    void findSubmitted();
    void submittedHeard(const EngineCommand *squeue);
    void accept(const QString &id);
    void refuse(ClusterError::Code code, const QString &message);
    void end(const ClusterError &error);
    static QString unknownOutcome(const QString &failure);

    SlurmJob m_job;
    QString m_jobCommand;
    FolderCommands &m_commands;
    SlurmClientConf &m_confs;
    ClusterFolder &m_folder;
    const QSet<QString> &m_known;
    QString m_jobsFolder;
    Stage m_stage = Stage::Main;
    // The sbatch under way.
    QStringList m_args;
    qint64 m_since = 0; // when it started, in seconds since the epoch
    // Once it gave no job id: what it said, the job's name as it read it,
    // and how the controller has been asked.
    QString m_failure;
    QString m_name;
    int m_attempt = 0;
    bool m_saidUnknown = false;
    bool m_askedAgain = false; // once the controller answered without it
};

#endif // SUBMISSIONJOB_H
