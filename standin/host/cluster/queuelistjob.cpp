// SPDX-License-Identifier: BSD-3-Clause
#include "queuelistjob.h"

#include "enginecommand.h"
#include "jsonvalues.h"
#include "slurmclientconf.h"

#include <QFile>

namespace {

// Each question's own time limit.
constexpr int questionLimitMs = 15000;

// Blank lines are dropped, among them the empty piece that splitting leaves after the last
// newline: "debug\nlong\n" gives "debug" and "long".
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

QueueListJob::QueueListJob(FolderCommands &commands, SlurmClientConf &confs,
                           const std::optional<QString> &hostPort, QObject *parent)
    : ClusterJob(parent), m_commands(commands), m_confs(confs), m_hostPort(hostPort)
{
}

// Asks in two steps, each run from the event loop: ping first, then sinfo from pinged(). A missing
// configuration ends the job inside this call, so result() must be connected before it.
void QueueListJob::start()
{
    QString conf = m_confs.local();
    // Needed for another controller too, since its configuration is written from the local one.
    if (!QFile::exists(conf)) {
        fail(ClusterError::NotPossible,
             QStringLiteral("no Slurm configuration %1: set the cluster up with scripts/cluster "
                            "start; no answer")
                     .arg(conf));
        return;
    }
    m_controller = QStringLiteral("the local controller");
    if (m_hostPort) {
        // On success `conf` no longer names the local file but the one written for this
        // controller.
        const ClusterError error = m_confs.forController(*m_hostPort, &conf);
        if (error.isError()) {
            fail(error.code, QStringLiteral("%1; no answer").arg(error.text));
            return;
        }
        m_controller = QStringLiteral("the controller %1").arg(JsonValues::quoted(*m_hostPort));
    }
    // Kept in a member so that sinfo later asks the same controller that answered the ping.
    m_environment = SlurmClientConf::environment(conf);
    after(m_commands.run(QStringLiteral("scontrol"), { QStringLiteral("ping") }, m_environment, {},
                         questionLimitMs),
          [this](const EngineCommand *ping) { pinged(ping); });
}

void QueueListJob::pinged(const EngineCommand *ping)
{
    // An unusable folder says nothing about the controller, so its error is passed on unchanged.
    if (ping->error() == ClusterError::FolderUnusable) {
        fail(ping->error(), ping->errorText());
        return;
    }
    // A ping that ends without error is not enough: its output must also say " is UP", else the
    // job ends with BadAnswer.
    if (ping->error() != ClusterError::None || !ping->output().contains(QLatin1String(" is UP"))) {
        fail(ping->error() != ClusterError::None ? ping->error() : ClusterError::BadAnswer,
             QStringLiteral("%1 does not answer: no answer (%2)")
                     .arg(m_controller, ping->message()));
        return;
    }
    // -h leaves out the heading, which would otherwise be read as a queue; %R prints the bare
    // partition name, without the "*" that %P adds to the default one.
    after(m_commands.run(QStringLiteral("sinfo"),
                         { QStringLiteral("-h"), QStringLiteral("-o"), QStringLiteral("%R") },
                         m_environment, {}, questionLimitMs),
          [this](const EngineCommand *sinfo) { listed(sinfo); });
}

void QueueListJob::listed(const EngineCommand *sinfo)
{
    if (sinfo->error() == ClusterError::FolderUnusable) {
        fail(sinfo->error(), sinfo->errorText());
        return;
    }
    if (sinfo->error() != ClusterError::None) {
        fail(sinfo->error(),
             QStringLiteral("sinfo failed for %1: no answer (%2)")
                     .arg(m_controller, sinfo->message()));
        return;
    }
    // A controller without partitions gives an empty list and no error.
    m_queues = lines(sinfo->output());
    emitResult();
}

void QueueListJob::fail(ClusterError::Code code, const QString &text)
{
    setError(ClusterError::failure(code, text));
    emitResult();
}
