// SPDX-License-Identifier: BSD-3-Clause
#include "localcluster.h"

#include "enginecommand.h"
#include "hostfunctionnames.h"
#include "jsonvalues.h"
#include "ryxhost.h"
#include "slurmjob.h"
#include "transcript.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMultiHash>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace {

const QString submitAbout = QStringLiteral("submit");

const QString pvmConsole = QStringLiteral("pvm");
const QString pvmRoot = QStringLiteral("/usr/lib/pvm3");

// Each engine command's own time limit. A stale PVM socket file makes the
// console wait 16 s before it gives up, which the start removes first.
constexpr int consoleLimitMs = 20000;
constexpr int slurmLimitMs = 15000;
constexpr int sbatchLimitMs = 30000;

ClusterAnswer withInteger(const QString &command, int value)
{
    return { command, ryxhost::makeInteger(value) };
}

ClusterAnswer withTexts(const QString &command, const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    RYXValue list;
    QString error;
    JsonValues::toRyx(QCborValue::fromJsonValue(array), QStringLiteral("answer"), &list, &error);
    return { command, list };
}

// The host names of the console's "conf" table.
QStringList consoleHosts(const QString &output)
{
    QStringList hosts;
    bool inTable = false;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QStringList columns = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (columns.isEmpty())
            continue;
        if (columns.first().startsWith(QLatin1String("pvm>"))) {
            inTable = false;
            continue;
        }
        if (columns.contains(QLatin1String("HOST")) && columns.contains(QLatin1String("DTID"))) {
            inTable = true;
            continue;
        }
        if (inTable && columns.size() >= 2)
            hosts << columns.first();
    }
    return hosts;
}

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

QString LocalCluster::defaultFolder()
{
    const QString folder = qEnvironmentVariable("QELSIM_CLUSTER_DIR");
    return folder.isEmpty() ? QStringLiteral("/tmp/qelsim-cluster") : folder;
}

QString LocalCluster::placeholderJobCommand()
{
    return QStringLiteral(
            "echo \"qelsim job $SLURM_JOB_ID ($SLURM_JOB_NAME) on $(hostname -s), partition "
            "$SLURM_JOB_PARTITION\"; scontrol show job \"$SLURM_JOB_ID\"");
}

LocalCluster::LocalCluster(Transcript &transcript, const QString &folder, const QString &jobCommand,
                           QObject *parent)
    : ClusterBackEnd(parent), m_transcript(transcript), m_folder(folder), m_jobCommand(jobCommand)
{
}

LocalCluster::~LocalCluster()
{
    stop();
}

void LocalCluster::stop()
{
    ClusterBackEnd::stop();
    const QList<QPointer<EngineCommand>> running = m_running;
    m_running.clear();
    for (const QPointer<EngineCommand> &command : running) {
        if (command)
            command->abandon();
    }
}

bool LocalCluster::isBusy() const
{
    for (const QPointer<EngineCommand> &command : m_running) {
        if (command)
            return true;
    }
    return false;
}

void LocalCluster::called(const QString &function, const std::vector<RYXValue> &args)
{
    if (isStopped())
        return;
    if (function == HostFunctionNames::saveCallback) {
        if (!args.empty()) {
            m_record = args.front();
            emit settingsSaved();
        }
    } else if (function == HostFunctionNames::startConsole) {
        startConsole(function);
    } else if (function == HostFunctionNames::requestHostData) {
        requestHostData(function);
    } else if (function == HostFunctionNames::haltCluster) {
        haltCluster(function);
    } else if (function == HostFunctionNames::requestQueueData) {
        requestQueueData(function, args);
    }
}

void LocalCluster::startConsole(const QString &function)
{
    const QString hostFile = pvmFolder() + QStringLiteral("/hosts");
    if (!QFile::exists(hostFile)) {
        note(function,
             QStringLiteral("no PVM host file %1: set the cluster up with scripts/cluster start")
                     .arg(hostFile));
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 0));
        return;
    }
    if (pvmRunning()) {
        answerLater(function, withInteger(PluginCommandNames::clusterStarted, 1));
        return;
    }
    // A socket file left by a daemon that is gone makes the console wait.
    QFile::remove(pvmSocketFile());
    run(pvmConsole, { hostFile }, pvmEnvironment(), "quit\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const bool running = pvmRunning();
            if (!running)
                note(function,
                     QStringLiteral("the PVM daemon did not start: %1").arg(result.message()));
            answer(function, withInteger(PluginCommandNames::clusterStarted, running ? 1 : 0));
        });
}

void LocalCluster::requestHostData(const QString &function)
{
    if (!pvmRunning()) {
        note(function, QStringLiteral("no PVM daemon runs in %1: no answer").arg(pvmFolder()));
        return;
    }
    run(pvmConsole, {}, pvmEnvironment(), "conf\nquit\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const QStringList hosts = consoleHosts(result.output);
            if (hosts.isEmpty()) {
                note(function,
                     QStringLiteral("the PVM console listed no hosts: no answer (%1)")
                             .arg(result.message()));
                return;
            }
            answer(function, withTexts(PluginCommandNames::clusterHostData, hosts));
        });
}

void LocalCluster::haltCluster(const QString &function)
{
    if (!pvmRunning()) {
        note(function,
             QStringLiteral("no PVM daemon runs in %1: nothing to halt").arg(pvmFolder()));
        answerLater(function, withInteger(PluginCommandNames::clusterStopped, 1));
        return;
    }
    // The daemon ends the console with itself, so the console's own exit
    // says nothing; whether the daemon is gone does.
    run(pvmConsole, {}, pvmEnvironment(), "halt\n", consoleLimitMs,
        [this, function](const EngineResult &result) {
            const bool halted = !pvmRunning();
            if (!halted)
                note(function,
                     QStringLiteral("the PVM daemon still runs after halt: %1")
                             .arg(result.message()));
            answer(function, withInteger(PluginCommandNames::clusterStopped, halted ? 1 : 0));
        });
}

void LocalCluster::requestQueueData(const QString &function, const std::vector<RYXValue> &args)
{
    QString conf = slurmConf();
    if (!QFile::exists(conf)) {
        note(function,
             QStringLiteral("no Slurm configuration %1: set the cluster up with scripts/cluster "
                            "start; no answer")
                     .arg(conf));
        return;
    }
    QString controller = QStringLiteral("the local controller");
    if (!args.empty()) {
        std::string bytes;
        ryxhost::toBytes(args.front(), &bytes);
        const QString hostPort = QString::fromStdString(bytes);
        QString error;
        conf = clientConf(hostPort, &error);
        if (conf.isEmpty()) {
            note(function, QStringLiteral("%1; no answer").arg(error));
            return;
        }
        controller = QStringLiteral("the controller %1").arg(JsonValues::quoted(hostPort));
    }
    const QProcessEnvironment environment = slurmEnvironment(conf);
    run(QStringLiteral("scontrol"), { QStringLiteral("ping") }, environment, {}, slurmLimitMs,
        [this, function, environment, controller](const EngineResult &ping) {
            if (!ping.ok || !ping.output.contains(QLatin1String(" is UP"))) {
                note(function,
                     QStringLiteral("%1 does not answer: no answer (%2)")
                             .arg(controller, ping.message()));
                return;
            }
            run(QStringLiteral("sinfo"),
                { QStringLiteral("-h"), QStringLiteral("-o"), QStringLiteral("%R") }, environment,
                {}, slurmLimitMs, [this, function, controller](const EngineResult &sinfo) {
                    if (!sinfo.ok) {
                        note(function,
                             QStringLiteral("sinfo failed for %1: no answer (%2)")
                                     .arg(controller, sinfo.message()));
                        return;
                    }
                    answer(function,
                           withTexts(PluginCommandNames::clusterQueuesData, lines(sinfo.output)));
                });
        });
}

QString LocalCluster::submit()
{
    if (isStopped())
        return QStringLiteral("the host is ending");
    if (!m_record)
        return QStringLiteral("nothing to submit: the plug-in has saved no settings yet");
    auto job = std::make_shared<SlurmJob>();
    QString error;
    if (!job->read(JsonValues::toJson(*m_record).toArray(), &error))
        return QStringLiteral("no submission: %1").arg(error);
    if (!QFile::exists(slurmConf()))
        return QStringLiteral("no submission: no Slurm configuration %1 (scripts/cluster start "
                              "sets it up)")
                .arg(slurmConf());
    const QStringList names = job->afterJobNames();
    if (names.isEmpty()) {
        submitJob(job, {});
        return QString();
    }
    // sbatch waits for job ids; the dialog names jobs.
    run(QStringLiteral("squeue"),
        { QStringLiteral("-h"), QStringLiteral("-t"), QStringLiteral("all"), QStringLiteral("-o"),
          QStringLiteral("%i %j") },
        slurmEnvironment(slurmConf()), {}, slurmLimitMs,
        [this, job, names](const EngineResult &result) {
            if (!result.ok) {
                note(submitAbout,
                     QStringLiteral("squeue failed, no submission: %1").arg(result.message()));
                return;
            }
            QMultiHash<QString, QString> ids;
            for (const QString &line : lines(result.output)) {
                const qsizetype space = line.indexOf(QLatin1Char(' '));
                if (space > 0)
                    ids.insert(line.mid(space + 1), line.left(space));
            }
            QStringList dependency;
            for (const QString &name : names) {
                QStringList known = ids.values(name);
                std::sort(known.begin(), known.end());
                // A name Slurm does not know goes on as it is, so that sbatch
                // says what it makes of it.
                dependency << (known.isEmpty() ? QStringList{ name } : known);
            }
            submitJob(job, dependency);
        });
    return QString();
}

void LocalCluster::submitJob(const std::shared_ptr<SlurmJob> &job, const QStringList &dependencyIds)
{
    const QString folder = m_folder + QStringLiteral("/jobs");
    QDir().mkpath(folder);
    const QStringList args = job->arguments(dependencyIds, folder, m_jobCommand);
    const QProcessEnvironment environment = slurmEnvironment(slurmConf());
    run(QStringLiteral("sbatch"), args, environment, {}, sbatchLimitMs,
        [this, job, args, folder, environment](const EngineResult &result) {
            const QString id = result.output.trimmed().section(QLatin1Char(';'), 0, 0);
            if (!result.ok || id.isEmpty()) {
                m_transcript.submitFailed(args, result.message());
                std::fprintf(stderr, "qelsimhost: sbatch: %s\n", qPrintable(result.message()));
                return;
            }
            m_transcript.submitted(id, args);
            const QStringList finish = job->finishArguments(id, folder);
            if (finish.isEmpty())
                return;
            run(QStringLiteral("sbatch"), finish, environment, {}, sbatchLimitMs,
                [this, finish](const EngineResult &followUp) {
                    const QString next = followUp.output.trimmed().section(QLatin1Char(';'), 0, 0);
                    if (followUp.ok && !next.isEmpty()) {
                        m_transcript.submitted(next, finish);
                    } else {
                        m_transcript.submitFailed(finish, followUp.message());
                        std::fprintf(stderr, "qelsimhost: sbatch: %s\n",
                                     qPrintable(followUp.message()));
                    }
                });
        });
}

void LocalCluster::run(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QByteArray &input, int limitMs,
                       std::function<void(const EngineResult &)> done)
{
    if (isStopped())
        return;
    m_running.removeAll(QPointer<EngineCommand>());
    m_running << EngineCommand::start(this, program, arguments, environment, input, limitMs,
                                      [this, done = std::move(done)](const EngineResult &result) {
                                          if (!isStopped())
                                              done(result);
                                      });
}

void LocalCluster::answerLater(const QString &function, const ClusterAnswer &reply)
{
    QTimer::singleShot(0, this, [this, function, reply] { answer(function, reply); });
}

void LocalCluster::note(const QString &about, const QString &message)
{
    m_transcript.cluster(about, message);
    std::fprintf(stderr, "qelsimhost: %s: %s\n", qPrintable(about), qPrintable(message));
}

QString LocalCluster::pvmFolder() const
{
    return m_folder + QStringLiteral("/pvm");
}

QString LocalCluster::slurmConf() const
{
    return m_folder + QStringLiteral("/slurm/slurm.conf");
}

// The file in which the PVM daemon names its socket, pvmd.UID. PVM and
// Slurm run on Unix only: a Windows build of the host finds no daemon there.
QString LocalCluster::pvmSocketFile() const
{
#if defined(_WIN32)
    return pvmFolder() + QStringLiteral("/pvmd");
#else
    return pvmFolder() + QStringLiteral("/pvmd.%1").arg(::getuid());
#endif
}

bool LocalCluster::pvmRunning() const
{
    // pvmd.UID names the daemon's socket, pvmtmpPID.0: the daemon runs while
    // that process does.
    QFile file(pvmSocketFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const QRegularExpression socketName(QStringLiteral("pvmtmp(\\d+)\\.\\d+\\s*$"));
    const QRegularExpressionMatch match = socketName.match(QString::fromLocal8Bit(file.readAll()));
    if (!match.hasMatch())
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(match.captured(1).toLongLong()));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "PID (pvmd) STATE ...": a zombie has ended.
    const QString fields = QString::fromLocal8Bit(stat.readAll());
    return fields.contains(QLatin1String("(pvmd) ")) && !fields.contains(QLatin1String("(pvmd) Z"));
}

QProcessEnvironment LocalCluster::pvmEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PVM_ROOT"), pvmRoot);
    environment.insert(QStringLiteral("PVM_TMP"), pvmFolder());
    environment.insert(QStringLiteral("PVM_ALLOW_ROOT"), QStringLiteral("1"));
    return environment;
}

QProcessEnvironment LocalCluster::slurmEnvironment(const QString &conf) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SLURM_CONF"), conf);
    return environment;
}

QString LocalCluster::clientConf(const QString &hostPort, QString *error)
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
    QFile local(slurmConf());
    if (!m_clientConfs.isValid() || !local.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot write a client configuration for %1")
                         .arg(JsonValues::quoted(hostPort));
        return QString();
    }
    // The local configuration (its authentication above all), with that
    // controller in place of the local one; Slurm's own port when none is given.
    QByteArray text;
    for (const QByteArray &line : local.readAll().split('\n')) {
        if (!line.startsWith("SlurmctldHost=") && !line.startsWith("SlurmctldPort="))
            text += line + '\n';
    }
    text += "SlurmctldHost=" + match.captured(1).toLatin1() + '\n';
    if (!match.captured(2).isEmpty())
        text += "SlurmctldPort=" + QByteArray::number(port) + '\n';
    const QString name = m_clientConfs.filePath(QStringLiteral("%1.conf").arg(
            QString(hostPort).replace(QLatin1Char(':'), QLatin1Char('_'))));
    QFile conf(name);
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size()) {
        *error = QStringLiteral("cannot write %1: %2").arg(name, conf.errorString());
        return QString();
    }
    return name;
}
