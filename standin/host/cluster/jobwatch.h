// SPDX-License-Identifier: BSD-3-Clause
#ifndef JOBWATCH_H
#define JOBWATCH_H

#include "enginecommand.h"

#include <QMap>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTimer>

class ClusterFolder;
class ClusterReport;
struct QueuedJob;

// What the controller reports of one job.
struct JobReport
{
    QString state; // PENDING, RUNNING, COMPLETED, NODE_FAIL, ...
    QString nodes; // where it runs or ran, as Slurm writes a node list
    QString reason; // why it waits or ended as it did, in Slurm's words
    int restarts = 0; // how often it was requeued

    static JobReport of(const QueuedJob &job);
    bool operator==(const JobReport &other) const;
    bool operator!=(const JobReport &other) const { return !(*this == other); }
};

// Follows the jobs this host submitted, by the ids sbatch gave and the time
// the controller took each (a job of the same id that a controller took
// before this host's sbatch ran, or at another time than the one first
// reported, is another cluster's or another run's: not this job), and writes a
// `job` event into the transcript whenever what the controller reports of
// one changes. A job that was requeued or whose node failed also carries
// what sinfo says of the nodes it ran on. Each question is an EngineCommand
// whose result() it hears. It asks squeue every few seconds,
// one question at a time, each under its own time limit, and follows a job
// until it has ended, until the controller no longer holds it, or until the
// host ends, or until the cluster folder is lost (then it follows nothing).
class JobWatch : public QObject
{
    Q_OBJECT
public:
    // `environment` names the controller (SLURM_CONF); `user` is the one
    // whose jobs these are; each question runs only while `folder` passes
    // its guard.
    JobWatch(ClusterReport &report, const QProcessEnvironment &environment, uint user,
             ClusterFolder &folder, QObject *parent = nullptr);
    ~JobWatch() override;

    // Follows the job `id` that an sbatch started at `since` (seconds since
    // the epoch) submitted.
    void follow(const QString &id, qint64 since);

    // Nothing is asked after this. A question under way is seen through
    // first, within its time limit, so that what it reports is written.
    void stop();

    // Whether a job in that state runs no more and will not run again.
    static bool hasEnded(const QString &state);

private:
    struct Followed
    {
        JobReport last;
        bool reported = false;
        int missing = 0; // answers in a row that did not hold the job
        qint64 since = 0; // when its sbatch started
        qint64 submitTime = 0; // when the controller took it, once reported
    };

    void askSoon(int ms);
    void ask();
    void heard(const EngineCommand *squeue);
    // Writes the job's new report; when it lost its nodes, after asking sinfo
    // what became of them.
    void report(const QString &id, const JobReport &now, const QString &lostNodes);
    void nodesHeard(const QString &id, const JobReport &now, const QString &lostNodes,
                    const EngineCommand *sinfo);
    void write(const QString &id, const JobReport &now, const QStringList &nodeStates);
    // Follows nothing more: the folder is lost, as its guard has said.
    void folderLost();

    ClusterReport &m_report;
    QProcessEnvironment m_environment;
    uint m_user;
    QMap<QString, Followed> m_jobs;
    FolderCommands m_asking;
    QTimer m_next;
    bool m_stopped = false;
};

#endif // JOBWATCH_H
