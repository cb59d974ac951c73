// SPDX-License-Identifier: BSD-3-Clause
#include "pvmconsole.h"

#include "clusterfolder.h"

#include <QFile>
#include <QRegularExpression>

namespace {

const QString consoleProgram = QStringLiteral("pvm");
const QString pvmRoot = QStringLiteral("/usr/lib/pvm3");

// The console's own time limit. A stale PVM socket file makes the console
// wait 16 s before it gives up, which the start removes first.
constexpr int consoleLimitMs = 20000;

} // namespace

PvmConsole::PvmConsole(ClusterFolder &clusterFolder, QObject *parent)
    : QObject(parent),
      m_folder(clusterFolder.path() + QStringLiteral("/pvm")),
      m_consoles(this, clusterFolder)
{
}

QString PvmConsole::folder() const
{
    return m_folder;
}

QString PvmConsole::hostFile() const
{
    return m_folder + QStringLiteral("/hosts");
}

PvmJob *PvmConsole::start()
{
    // A socket file left by a daemon that is gone makes the console wait.
    QFile::remove(socketFile());
    return run(PvmJob::Start, { hostFile() }, "quit\n");
}

PvmJob *PvmConsole::listHosts()
{
    return run(PvmJob::ListHosts, {}, "conf\nquit\n");
}

PvmJob *PvmConsole::halt()
{
    return run(PvmJob::Halt, {}, "halt\n");
}

PvmJob::PvmJob(PvmConsole &console, Action action, EngineCommand *command)
    : ClusterJob(&console), m_console(console), m_action(action)
{
    after(command, [this](const EngineCommand *ended) { consoleEnded(ended); });
}

void PvmJob::consoleEnded(const EngineCommand *command)
{
    if (command->error() == ClusterError::FolderUnusable) {
        setError(command->failure());
    } else if (m_action == Start && !m_console.isRunning()) {
        setError(ClusterError::failure(
                ClusterError::EngineFailed,
                QStringLiteral("the PVM daemon did not start: %1").arg(command->message())));
    } else if (m_action == ListHosts) {
        m_hosts = PvmConsole::hostsOf(command->output());
        if (m_hosts.isEmpty())
            setError(ClusterError::failure(
                    ClusterError::BadAnswer,
                    QStringLiteral("the PVM console listed no hosts: no answer (%1)")
                            .arg(command->message())));
    } else if (m_action == Halt && m_console.isRunning()) {
        // The daemon ends the console with itself, so the console's own exit
        // says nothing; whether the daemon is gone does.
        setError(ClusterError::failure(ClusterError::EngineFailed,
                                       QStringLiteral("the PVM daemon still runs after halt: %1")
                                               .arg(command->message())));
    }
    emitResult();
}

QStringList PvmConsole::hostsOf(const QString &output)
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

PvmJob *PvmConsole::run(PvmJob::Action action, const QStringList &arguments,
                        const QByteArray &input)
{
    return new PvmJob(
            *this, action,
            m_consoles.run(consoleProgram, arguments, environment(), input, consoleLimitMs));
}

// The file in which the PVM daemon names its socket, pvmd.UID. PVM runs on
// Unix only: a Windows build of the host finds no daemon there.
QString PvmConsole::socketFile() const
{
#if defined(_WIN32)
    return m_folder + QStringLiteral("/pvmd");
#else
    return m_folder + QStringLiteral("/pvmd.%1").arg(engineUser());
#endif
}

bool PvmConsole::isRunning() const
{
    // pvmd.UID names the daemon's socket, pvmtmpPID.0: the daemon runs while
    // that process does.
    QFile file(socketFile());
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

QProcessEnvironment PvmConsole::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PVM_ROOT"), pvmRoot);
    environment.insert(QStringLiteral("PVM_TMP"), m_folder);
    environment.insert(QStringLiteral("PVM_ALLOW_ROOT"), QStringLiteral("1"));
    return environment;
}
