// SPDX-License-Identifier: BSD-3-Clause
#include "jobwatch.h"

#include "clusterfolder.h"
#include "enginecommand.h"
#include "transcript.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <utility>

namespace {

// How often the controller is asked, and each question's time limit (that of
// the host's other Slurm queries).
constexpr int pollMs = 2000;
constexpr int questionLimitMs = 15000;
// Answers in a row without a job before it is no longer followed: the
// controller forgets ended jobs after a while.
constexpr int missingAnswers = 3;

// A number as squeue writes it: plain, or {"set": true, "number": N} since
// Slurm 23.
qint64 number(const QJsonValue &value)
{
    if (value.isObject())
        return qint64(value.toObject().value(QLatin1String("number")).toDouble(-1));
    return qint64(value.toDouble(-1));
}

// A text as squeue writes it: plain, or a list (the job's state since
// Slurm 23, its base state first, then its flags).
QString text(const QJsonValue &value)
{
    if (value.isArray()) {
        QStringList parts;
        for (const QJsonValue &part : value.toArray())
            parts << part.toString();
        return parts.join(QLatin1Char(','));
    }
    if (value.isDouble())
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

} // namespace

bool JobReport::operator==(const JobReport &other) const
{
    return state == other.state && nodes == other.nodes && reason == other.reason
            && restarts == other.restarts;
}

JobWatch::JobWatch(Transcript &transcript, const QProcessEnvironment &environment, uint user,
                   ClusterFolder &folder, QObject *parent)
    : QObject(parent),
      m_transcript(transcript),
      m_environment(environment),
      m_user(user),
      m_folder(folder)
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
    while (!m_asking.isEmpty()) {
        const QPointer<EngineCommand> command = m_asking.takeFirst();
        if (command)
            command->settle();
    }
}

void JobWatch::askSoon(int ms)
{
    if (m_stopped || m_jobs.isEmpty() || m_unanswered > 0 || m_next.isActive())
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
    start(QStringLiteral("squeue"),
          { QStringLiteral("--json"), QStringLiteral("--states=all"),
            QStringLiteral("--jobs=") + ids.join(QLatin1Char(',')) },
          [this](const EngineResult &result) { heard(result); });
}

void JobWatch::heard(const EngineResult &result)
{
    QMap<QString, JobReport> reports;
    QString error = result.message();
    const QStringList keys = m_jobs.keys();
    const QSet<QString> ids(keys.begin(), keys.end());
    if (!result.ok || !readReports(result.outputBytes, m_user, ids, &reports, &error)) {
        // The controller may come back: asked again at the next turn.
        std::fprintf(stderr, "qelsimhost: following the jobs %s: %s\n",
                     qPrintable(keys.join(QLatin1Char(','))), qPrintable(error));
        askSoon(pollMs);
        return;
    }
    for (const QString &id : keys) {
        Followed &job = m_jobs[id];
        const JobReport now = reports.value(id);
        // A job of that id taken before its sbatch ran, or at another time
        // than first reported, is not this one; a requeue may take it anew.
        const bool held = reports.contains(id) && now.submitTime >= job.since
                && (job.submitTime == 0 || now.submitTime == job.submitTime
                    || now.restarts > job.last.restarts);
        if (!held) {
            if (++job.missing >= missingAnswers) {
                // It has not ended as far as the host heard: what became
                // of it, the controller no longer says.
                const QString message =
                        QStringLiteral("the controller no longer holds the job %1, which had not "
                                       "ended (last reported %2): it is lost")
                                .arg(id, job.reported ? job.last.state : QStringLiteral("never"));
                m_transcript.cluster(QStringLiteral("submit"), message);
                std::fprintf(stderr, "qelsimhost: submit: %s\n", qPrintable(message));
                m_jobs.remove(id);
            }
            continue;
        }
        job.missing = 0;
        job.submitTime = now.submitTime;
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
    const bool asked =
            start(QStringLiteral("sinfo"),
                  { QStringLiteral("-h"), QStringLiteral("-N"), QStringLiteral("-n"), lostNodes,
                    QStringLiteral("-o"), QStringLiteral("%N %t %E") },
                  [this, id, now, lostNodes](const EngineResult &result) {
                      // One line a node and partition: each node once.
                      QStringList states;
                      for (const QString &line : result.output.split(QLatin1Char('\n'))) {
                          if (!line.trimmed().isEmpty() && !states.contains(line.trimmed()))
                              states << line.trimmed();
                      }
                      if (!result.ok || states.isEmpty())
                          states = QStringList{ QStringLiteral("%1: sinfo gave no answer (%2)")
                                                        .arg(lostNodes, result.message()) };
                      write(id, now, states);
                      askSoon(pollMs);
                  });
    // What squeue said still holds when nothing may be asked any more.
    if (!asked)
        write(id, now, {});
}

void JobWatch::write(const QString &id, const JobReport &now, const QStringList &nodeStates)
{
    JsonValues::Fields fields{ { QStringLiteral("state"), now.state },
                               { QStringLiteral("nodes"), now.nodes },
                               { QStringLiteral("reason"), now.reason },
                               { QStringLiteral("restarts"), now.restarts } };
    if (!nodeStates.isEmpty())
        fields.append({ QStringLiteral("lostNodes"), QJsonArray::fromStringList(nodeStates) });
    m_transcript.job(id, fields);
}

bool JobWatch::start(const QString &program, const QStringList &arguments,
                     const std::function<void(const EngineResult &)> &done)
{
    m_asking.removeAll(QPointer<EngineCommand>());
    if (!m_folder.mayRun()) {
        // The folder's loss is noted once, by its guard: the jobs are
        // followed no more.
        m_jobs.clear();
        m_next.stop();
        return false;
    }
    ++m_unanswered;
    m_asking << EngineCommand::start(this, program, arguments, m_environment, {}, questionLimitMs,
                                     [this, done](const EngineResult &result) {
                                         --m_unanswered;
                                         done(result);
                                     });
    return true;
}

bool JobWatch::readReports(const QByteArray &json, uint uid, const QSet<QString> &ids,
                           QMap<QString, JobReport> *reports, QString *error)
{
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(json, &parseError).object();
    if (parseError.error != QJsonParseError::NoError
        || !root.value(QLatin1String("jobs")).isArray()) {
        *error = QStringLiteral("squeue wrote no job list");
        return false;
    }
    reports->clear();
    for (const QJsonValue &value : root.value(QLatin1String("jobs")).toArray()) {
        const QJsonObject job = value.toObject();
        const QString id = text(job.value(QLatin1String("job_id")));
        if (!ids.contains(id) || number(job.value(QLatin1String("user_id"))) != qint64(uid))
            continue;
        JobReport report;
        report.state = text(job.value(QLatin1String("job_state")));
        report.nodes = text(job.value(QLatin1String("nodes")));
        report.reason = text(job.value(QLatin1String("state_reason")));
        report.restarts = int(number(job.value(QLatin1String("restart_cnt"))));
        report.submitTime = number(job.value(QLatin1String("submit_time")));
        reports->insert(id, report);
    }
    return true;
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
