// SPDX-License-Identifier: BSD-3-Clause
#include "jobwatch.h"

#include "clusterreport.h"
#include "squeueanswer.h"

#include <QJsonArray>

namespace {

// How often the controller is asked, and each question's time limit (that of
// the host's other Slurm queries).
constexpr int pollMs = 2000;
constexpr int questionLimitMs = 15000;
// Answers in a row without a job before it is no longer followed: the
// controller forgets ended jobs after a while.
constexpr int missingAnswers = 3;

} // namespace

JobReport JobReport::of(const QueuedJob &job)
{
    return { job.state, job.nodes, job.reason, job.restarts };
}

bool JobReport::operator==(const JobReport &other) const
{
    return state == other.state && nodes == other.nodes && reason == other.reason
            && restarts == other.restarts;
}

JobWatch::JobWatch(ClusterReport &report, const QProcessEnvironment &environment, uint user,
                   ClusterFolder &folder, QObject *parent)
    : QObject(parent),
      m_report(report),
      m_environment(environment),
      m_user(user),
      m_asking(this, folder)
{
    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &JobWatch::ask);
}

JobWatch::~JobWatch()
{
    stop();
}

void JobWatch::follow(const QString &id, qint64 since)
{
    if (m_stopped || id.isEmpty() || m_jobs.contains(id))
        return;
    Followed job;
    job.since = since;
    m_jobs.insert(id, job);
    askSoon(0);
}

void JobWatch::stop()
{
    m_stopped = true;
    m_next.stop();
    m_asking.settle();
}

void JobWatch::askSoon(int ms)
{
    if (m_stopped || m_jobs.isEmpty() || m_asking.isBusy() || m_next.isActive())
        return;
    m_next.start(ms);
}

void JobWatch::ask()
{
    if (m_stopped || m_jobs.isEmpty())
        return;
    // Slurm 22.05 lists every job with --json, whatever the filters say:
    // the jobs are picked again by id and user when the answer is read.
    const QStringList ids = m_jobs.keys();
    EngineCommand *squeue = m_asking.run(QStringLiteral("squeue"),
                                         { QStringLiteral("--json"), QStringLiteral("--states=all"),
                                           QStringLiteral("--jobs=") + ids.join(QLatin1Char(',')) },
                                         m_environment, {}, questionLimitMs);
    connect(squeue, &ClusterJob::result, this, [this, squeue] { heard(squeue); });
}

void JobWatch::heard(const EngineCommand *squeue)
{
    if (squeue->error() == ClusterError::FolderUnusable) {
        folderLost();
        return;
    }
    QList<QueuedJob> jobs;
    ClusterError error = ClusterError::failure(squeue->error(), squeue->message());
    if (!error.isError())
        error = SqueueAnswer::read(squeue->outputBytes(), m_user, &jobs);
    const QStringList keys = m_jobs.keys();
    if (error.isError()) {
        // The controller may come back: asked again at the next turn.
        m_report.unheard(keys, error.text);
        askSoon(pollMs);
        return;
    }
    QMap<QString, const QueuedJob *> reports;
    for (const QueuedJob &job : jobs)
        reports.insert(job.id, &job);
    for (const QString &id : keys) {
        Followed &job = m_jobs[id];
        const QueuedJob *queued = reports.value(id);
        const JobReport now = queued ? JobReport::of(*queued) : JobReport();
        const qint64 submitTime = queued ? queued->submitTime : 0;
        // A job of that id taken before its sbatch ran, or at another time
        // than first reported, is not this one; a requeue may take it anew.
        const bool held = queued && submitTime >= job.since
                && (job.submitTime == 0 || submitTime == job.submitTime
                    || now.restarts > job.last.restarts);
        if (!held) {
            if (++job.missing >= missingAnswers) {
                // It has not ended as far as the host heard: what became
                // of it, the controller no longer says.
                const QString message =
                        QStringLiteral("the controller no longer holds the job %1, which had not "
                                       "ended (last reported %2): it is lost")
                                .arg(id, job.reported ? job.last.state : QStringLiteral("never"));
                m_report.note(QStringLiteral("submit"), message);
                m_jobs.remove(id);
            }
            continue;
        }
        job.missing = 0;
        job.submitTime = submitTime;
        if (job.reported && now == job.last)
            continue;
        // The nodes it ran on, once it lost them to a failure or a requeue.
        const bool lost = job.reported
                && (now.restarts > job.last.restarts
                    || (now.state.startsWith(QLatin1String("NODE_FAIL"))
                        && !job.last.state.startsWith(QLatin1String("NODE_FAIL"))));
        const QString lostNodes = lost ? job.last.nodes : QString();
        job.last = now;
        job.reported = true;
        if (hasEnded(now.state))
            m_jobs.remove(id);
        report(id, now, lostNodes);
    }
    askSoon(pollMs);
}

void JobWatch::report(const QString &id, const JobReport &now, const QString &lostNodes)
{
    if (lostNodes.isEmpty() || m_stopped) {
        write(id, now, {});
        return;
    }
    EngineCommand *sinfo =
            m_asking.run(QStringLiteral("sinfo"),
                         { QStringLiteral("-h"), QStringLiteral("-N"), QStringLiteral("-n"),
                           lostNodes, QStringLiteral("-o"), QStringLiteral("%N %t %E") },
                         m_environment, {}, questionLimitMs);
    connect(sinfo, &ClusterJob::result, this,
            [this, id, now, lostNodes, sinfo] { nodesHeard(id, now, lostNodes, sinfo); });
}

void JobWatch::nodesHeard(const QString &id, const JobReport &now, const QString &lostNodes,
                          const EngineCommand *sinfo)
{
    // What squeue said still holds when nothing may be asked any more.
    if (sinfo->error() == ClusterError::FolderUnusable) {
        write(id, now, {});
        folderLost();
        return;
    }
    // One line a node and partition: each node once.
    QStringList states;
    for (const QString &line : sinfo->output().split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty() && !states.contains(line.trimmed()))
            states << line.trimmed();
    }
    if (sinfo->error() != ClusterError::None || states.isEmpty())
        states = QStringList{
            QStringLiteral("%1: sinfo gave no answer (%2)").arg(lostNodes, sinfo->message())
        };
    write(id, now, states);
    askSoon(pollMs);
}

void JobWatch::write(const QString &id, const JobReport &now, const QStringList &nodeStates)
{
    JsonValues::Fields fields{ { QStringLiteral("state"), now.state },
                               { QStringLiteral("nodes"), now.nodes },
                               { QStringLiteral("reason"), now.reason },
                               { QStringLiteral("restarts"), now.restarts } };
    if (!nodeStates.isEmpty())
        fields.append({ QStringLiteral("lostNodes"), QJsonArray::fromStringList(nodeStates) });
    m_report.jobChanged(id, fields);
}

void JobWatch::folderLost()
{
    // The folder's loss is noted once, by its guard: the jobs are followed
    // no more.
    m_jobs.clear();
    m_next.stop();
}

bool JobWatch::hasEnded(const QString &state)
{
    static const QStringList ended{
        QStringLiteral("BOOT_FAIL"),     QStringLiteral("CANCELLED"), QStringLiteral("COMPLETED"),
        QStringLiteral("DEADLINE"),      QStringLiteral("FAILED"),    QStringLiteral("NODE_FAIL"),
        QStringLiteral("OUT_OF_MEMORY"), QStringLiteral("PREEMPTED"), QStringLiteral("TIMEOUT"),
    };
    // A state with flags (Slurm 23: "NODE_FAIL,REQUEUED") has not ended
    // while it is to run again.
    const QStringList parts = state.split(QLatin1Char(','));
    return ended.contains(parts.first()) && !parts.contains(QLatin1String("REQUEUED"));
}
