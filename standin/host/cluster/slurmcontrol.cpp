// SPDX-License-Identifier: BSD-3-Clause
#include "slurmcontrol.h"

#include "clusterfolder.h"
#include "jobwatch.h"
#include "jsonvalues.h"
#include "slurmjob.h"
#include "transcript.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace {

const QString submitAbout = QStringLiteral("submit");

// Each command's own time limit.
constexpr int slurmLimitMs = 15000;
constexpr int sbatchLimitMs = 30000;
// How often the controller is asked whether it holds a job whose sbatch gave
// no clear answer, each time under slurmLimitMs.
constexpr int lookupAttempts = 4;

QStringList lines(const QString &output)
{
    QStringList result;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            result << line.trimmed();
    }
    return result;
}

} // namespace

SlurmControl::SlurmControl(ClusterFolder &clusterFolder, Transcript &transcript, Note note,
                           QObject *parent)
    : QObject(parent),
      m_clusterFolder(clusterFolder),
      m_folder(clusterFolder.path()),
      m_transcript(transcript),
      m_note(std::move(note)),
      m_questions(this, clusterFolder),
      m_submissions(this, clusterFolder)
{
    m_jobWatch = new JobWatch(transcript, environment(conf()), engineUser(), clusterFolder, this);
}

SlurmControl::~SlurmControl() = default;

QString SlurmControl::conf() const
{
    return m_folder + QStringLiteral("/slurm/slurm.conf");
}

void SlurmControl::listQueues(const QString &about, const std::optional<QString> &hostPort,
                              std::function<void(const QStringList &queues)> done)
{
    QString conf = this->conf();
    if (!QFile::exists(conf)) {
        m_note(about,
               QStringLiteral("no Slurm configuration %1: set the cluster up with scripts/cluster "
                              "start; no answer")
                       .arg(conf));
        return;
    }
    QString controller = QStringLiteral("the local controller");
    if (hostPort) {
        QString error;
        conf = clientConf(*hostPort, &error);
        if (conf.isEmpty()) {
            m_note(about, QStringLiteral("%1; no answer").arg(error));
            return;
        }
        controller = QStringLiteral("the controller %1").arg(JsonValues::quoted(*hostPort));
    }
    const QProcessEnvironment environment = this->environment(conf);
    m_questions.run(
            QStringLiteral("scontrol"), { QStringLiteral("ping") }, environment, {}, slurmLimitMs,
            [this, about, environment, controller, done](const EngineResult &ping) {
                if (!ping.ok || !ping.output.contains(QLatin1String(" is UP"))) {
                    m_note(about,
                           QStringLiteral("%1 does not answer: no answer (%2)")
                                   .arg(controller, ping.message()));
                    return;
                }
                m_questions.run(
                        QStringLiteral("sinfo"),
                        { QStringLiteral("-h"), QStringLiteral("-o"), QStringLiteral("%R") },
                        environment, {}, slurmLimitMs,
                        [this, about, controller, done](const EngineResult &sinfo) {
                            if (!sinfo.ok) {
                                m_note(about,
                                       QStringLiteral("sinfo failed for %1: no answer (%2)")
                                               .arg(controller, sinfo.message()));
                                return;
                            }
                            done(lines(sinfo.output));
                        });
            });
}

void SlurmControl::submit(const std::shared_ptr<SlurmJob> &job, const QString &jobCommand)
{
    const QStringList names = job->afterJobNames();
    if (names.isEmpty()) {
        submitJob(job, {}, jobCommand);
        return;
    }
    // sbatch waits for job ids; the dialog names jobs: those of the user who
    // submits, never another user's of the same name.
    ownJobs([this, job, names, jobCommand](const QList<QueuedJob> *jobs, const QString &error) {
        if (!jobs) {
            m_note(submitAbout, QStringLiteral("squeue failed, no submission: %1").arg(error));
            return;
        }
        QStringList unknown;
        const QStringList ids = SlurmJob::idsNamed(*jobs, names, &unknown);
        if (!unknown.isEmpty()) {
            QStringList quoted;
            for (const QString &name : unknown)
                quoted << JsonValues::quoted(name);
            m_note(submitAbout,
                   QStringLiteral("no submission: the job is to start after %1, but you have no "
                                  "job of that name (a job waits only for jobs of the user who "
                                  "submits it)")
                           .arg(quoted.join(QLatin1String(", "))));
            return;
        }
        submitJob(job, ids, jobCommand);
    });
}

void SlurmControl::submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds,
                             const QString &jobCommand)
{
    // Nothing is made in a folder that is no longer the cluster's.
    if (!m_clusterFolder.mayRun())
        return;
    const QString folder = m_folder + QStringLiteral("/jobs");
    QDir().mkpath(folder);
    sbatch(job->arguments(dependencyIds, folder, jobCommand),
           [this, job, folder](const QString &id) {
               const QStringList finish = job->finishArguments(id, folder);
               if (!finish.isEmpty())
                   sbatch(finish, nullptr);
           });
}

void SlurmControl::sbatch(const QStringList &args, std::function<void(const QString &id)> then)
{
    // The controller's clock counts whole seconds.
    const qint64 since = QDateTime::currentSecsSinceEpoch() - 1;
    runForSubmission(
            QStringLiteral("sbatch"), args, sbatchLimitMs,
            [this, args, since, then](const EngineResult &result) {
                const QString id = SlurmJob::parsableId(result.output);
                if (result.ok && !id.isEmpty()) {
                    accept(id, since, args, then);
                    return;
                }
                // A resource string such as --version or --usage
                // has sbatch print something else and succeed.
                if (result.ok) {
                    refuse(args,
                           QStringLiteral("sbatch gave no job id but: %1").arg(result.message()));
                    return;
                }
                if (!result.ran && !result.timedOut) {
                    refuse(args, result.message());
                    return;
                }
                // sbatch may have given up while the controller took the
                // job (it stalls, or answers late): only the controller
                // knows.
                Submission submission{ args, QString(), since, result.message(), then };
                if (result.timedOut) {
                    m_note(submitAbout, unknownOutcome(submission.failure));
                    submission.saidUnknown = true;
                }
                lookUp(submission);
            });
}

void SlurmControl::lookUp(Submission submission)
{
    // sbatch itself reads the job's name from the arguments, in whichever
    // form the resource string gives it. It prints what it read before it
    // asks a controller whether the job would run: it is sent to port 1 of
    // this machine, where only root may listen and nothing does, so that it
    // fails at once and submits nothing.
    QString error;
    const QString conf =
            writeConf(QStringLiteral("reading.conf"),
                      "SlurmctldHost=localhost(127.0.0.1)\nSlurmctldPort=1\nTCPTimeout=1\n"
                      "MessageTimeout=1\n",
                      { "TCPTimeout=", "MessageTimeout=" }, &error);
    if (conf.isEmpty()) {
        refuse(submission.args,
               QStringLiteral("%1; the job's name is unknown (%2)").arg(submission.failure, error));
        return;
    }
    runForSubmission(
            QStringLiteral("sbatch"), SlurmJob::readingArguments(submission.args), slurmLimitMs,
            [this, submission](const EngineResult &read) mutable {
                submission.name = SlurmJob::nameRead(read.errors);
                if (submission.name.isEmpty()) {
                    refuse(submission.args,
                           QStringLiteral("%1; sbatch did not say the job's name it read (%2)")
                                   .arg(submission.failure, read.message()));
                    return;
                }
                findSubmitted(submission, 1);
            },
            conf);
}

QString SlurmControl::unknownOutcome(const QString &failure)
{
    return QStringLiteral("the outcome of the submission is unknown (%1): asking the controller "
                          "whether it holds the job")
            .arg(failure);
}

void SlurmControl::findSubmitted(const Submission &submission, int attempt)
{
    ownJobs([this, submission, attempt](const QList<QueuedJob> *jobs, const QString &error) {
        if (!jobs) {
            Submission next = submission;
            if (!next.saidUnknown) {
                m_note(submitAbout, unknownOutcome(submission.failure));
                next.saidUnknown = true;
            }
            if (attempt < lookupAttempts) {
                findSubmitted(next, attempt + 1);
                return;
            }
            refuse(submission.args,
                   QStringLiteral("the outcome of the submission stays unknown: the controller "
                                  "did not answer %1 times (%2); no job after it was submitted")
                           .arg(lookupAttempts)
                           .arg(error));
            return;
        }
        const QString id =
                SlurmJob::submittedSince(*jobs, submission.name, submission.since, m_reported);
        if (id.isEmpty() && submission.saidUnknown && !submission.askedAgain) {
            // A controller that has just come back may answer this question
            // before it has taken the job it was sent while it stalled.
            Submission next = submission;
            next.askedAgain = true;
            findSubmitted(next, attempt);
            return;
        }
        if (id.isEmpty()) {
            refuse(submission.args, submission.failure);
            return;
        }
        m_note(submitAbout,
               QStringLiteral("the outcome is known: the controller holds the job, %1, although "
                              "sbatch said %2")
                       .arg(id, JsonValues::quoted(submission.failure)));
        accept(id, submission.since, submission.args, submission.then);
    });
}

void SlurmControl::ownJobs(
        std::function<void(const QList<QueuedJob> *jobs, const QString &error)> done)
{
    runForSubmission(QStringLiteral("squeue"), SlurmJob::queueArguments(), slurmLimitMs,
                     [done = std::move(done)](const EngineResult &result) {
                         QList<QueuedJob> jobs;
                         QString error = result.message();
                         const bool read = result.ok
                                 && SlurmJob::readQueue(result.outputBytes, engineUser(), &jobs,
                                                        &error);
                         done(read ? &jobs : nullptr, error);
                     });
}

void SlurmControl::accept(const QString &id, qint64 since, const QStringList &args,
                          const std::function<void(const QString &id)> &then)
{
    m_reported.insert(id);
    m_transcript.submitted(id, args);
    m_jobWatch->follow(id, since);
    if (then)
        then(id);
}

void SlurmControl::stopFollowingJobs()
{
    m_jobWatch->stop();
}

void SlurmControl::refuse(const QStringList &args, const QString &message)
{
    m_transcript.submitFailed(args, message);
    std::fprintf(stderr, "qelsimhost: sbatch: %s\n", qPrintable(message));
}

void SlurmControl::runForSubmission(const QString &program, const QStringList &arguments,
                                    int limitMs, std::function<void(const EngineResult &)> done,
                                    const QString &conf)
{
    m_submissions.run(program, arguments, environment(conf.isEmpty() ? this->conf() : conf), {},
                      limitMs, std::move(done));
}

QProcessEnvironment SlurmControl::environment(const QString &conf) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SLURM_CONF"), conf);
    // sbatch hands this on to the job: its output is its owner's alone.
    environment.insert(QStringLiteral("SLURM_UMASK"), QStringLiteral("0077"));
    return environment;
}

QString SlurmControl::clientConf(const QString &hostPort, QString *error)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QStringLiteral("([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::(\\d{1,5}))?")));
    const QRegularExpressionMatch match = form.match(hostPort);
    const int port = match.captured(2).toInt();
    if (!match.hasMatch() || (!match.captured(2).isEmpty() && (port < 1 || port > 65535))) {
        *error = QStringLiteral("the submit host %1 is not \"host\" or \"host:port\"")
                         .arg(JsonValues::quoted(hostPort));
        return QString();
    }
    // The local configuration (its authentication above all), with that
    // controller in place of the local one; Slurm's own port when none is given.
    // A machine of the cluster's own network is found through the cluster's
    // hosts file, as its workstation would find it through its own.
    const QByteArray host = match.captured(1).toLatin1();
    const QByteArray address = clusterAddress(host);
    QByteArray controller = "SlurmctldHost=" + host
            + (address.isEmpty() ? QByteArray() : '(' + address + ')') + '\n';
    if (!match.captured(2).isEmpty())
        controller += "SlurmctldPort=" + QByteArray::number(port) + '\n';
    return writeConf(QStringLiteral("%1.conf").arg(
                             QString(hostPort).replace(QLatin1Char(':'), QLatin1Char('_'))),
                     controller, {}, error);
}

QString SlurmControl::writeConf(const QString &fileName, const QByteArray &controller,
                                const QList<QByteArray> &dropped, QString *error)
{
    QFile local(conf());
    if (!m_clientConfs.isValid() || !local.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot write a client configuration %1").arg(fileName);
        return QString();
    }
    QByteArray text;
    for (const QByteArray &line : local.readAll().split('\n')) {
        const bool drop = line.startsWith("SlurmctldHost=") || line.startsWith("SlurmctldPort=")
                || std::any_of(dropped.begin(), dropped.end(),
                               [&line](const QByteArray &key) { return line.startsWith(key); });
        if (!drop)
            text += line + '\n';
    }
    text += controller;
    const QString name = m_clientConfs.filePath(fileName);
    QFile conf(name);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(name, conf.errorString());
        return QString();
    }
    return name;
}

QByteArray SlurmControl::clusterAddress(const QByteArray &name) const
{
    // "ADDRESS NAME" a line, written by scripts/cluster for several machines.
    QFile hosts(m_folder + QStringLiteral("/net/hosts"));
    if (!hosts.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : hosts.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 2 && words.at(1) == name)
            return words.at(0);
    }
    return QByteArray();
}
