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

void PvmConsole::start(std::function<void(bool running, const QString &message)> done)
{
    // A socket file left by a daemon that is gone makes the console wait.
    QFile::remove(socketFile());
    run({ hostFile() }, "quit\n", [this, done = std::move(done)](const EngineResult &result) {
        done(isRunning(), result.message());
    });
}

void PvmConsole::listHosts(
        std::function<void(const QStringList &hosts, const QString &message)> done)
{
    run({}, "conf\nquit\n", [done = std::move(done)](const EngineResult &result) {
        done(hostsOf(result.output), result.message());
    });
}

void PvmConsole::halt(std::function<void(bool halted, const QString &message)> done)
{
    // The daemon ends the console with itself, so the console's own exit
    // says nothing; whether the daemon is gone does.
    run({}, "halt\n", [this, done = std::move(done)](const EngineResult &result) {
        done(!isRunning(), result.message());
    });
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

void PvmConsole::run(const QStringList &arguments, const QByteArray &input,
                     std::function<void(const EngineResult &)> done)
{
    m_consoles.run(consoleProgram, arguments, environment(), input, consoleLimitMs,
                   std::move(done));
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
