// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMCONTROL_H
#define SLURMCONTROL_H

#include "enginecommand.h"
#include "slurmclientconf.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class ClusterFolder;
class ClusterReport;
class JobWatch;
class QueueListJob;
class SlurmJob;
class SubmissionJob;

// The Slurm of a cluster folder (its slurm/ folder, as scripts/cluster sets
// it up): it starts the jobs that ask its controllers for their queues
// (QueueListJob) and that submit (SubmissionJob), holds the commands they
// run, and follows the jobs submitted (JobWatch). Every job sbatch took, or
// refused, is reported through `report`.
class SlurmControl : public QObject
{
    Q_OBJECT
public:
    // Each command runs only while `clusterFolder` passes its guard: once it
    // is lost, nothing is asked, followed or submitted any more.
    SlurmControl(ClusterFolder &clusterFolder, ClusterReport &report, QObject *parent = nullptr);
    ~SlurmControl() override;

    // The local configuration.
    QString conf() const { return m_confs.local(); }

    // A job that asks the controller `hostPort` ("host" or "host:port";
    // none: the local one) for its queues; connect to its result(), then
    // start() it.
    QueueListJob *listQueues(const std::optional<QString> &hostPort);

    // Submits `job`, after the jobs of this user that it names, and its
    // follow-up job, each running `jobCommand`; what becomes of them is
    // reported.
    SubmissionJob *submit(const SlurmJob &job, const QString &jobCommand);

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
    // sbatch took the job `id`, started at `since`.
    void accepted(const QString &id, const QStringList &args, qint64 since);

    ClusterFolder &m_clusterFolder;
    ClusterReport &m_report;
    SlurmClientConf m_confs;
    FolderCommands m_questions; // for host functions: dropped at the end
    FolderCommands m_submissions; // waited for at the end
    QSet<QString> m_reported; // the jobs reported submitted
    JobWatch *m_jobWatch = nullptr; // follows the jobs submitted; a child
};

#endif // SLURMCONTROL_H
