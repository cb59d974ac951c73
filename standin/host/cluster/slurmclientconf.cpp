// SPDX-License-Identifier: BSD-3-Clause
#include "slurmclientconf.h"

#include "jsonvalues.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

SlurmClientConf::SlurmClientConf(const QString &clusterFolder) : m_folder(clusterFolder) { }

QString SlurmClientConf::local() const
{
    return m_folder + QStringLiteral("/slurm/slurm.conf");
}

QProcessEnvironment SlurmClientConf::environment(const QString &conf)
{
    // Starts from the host's own environment, so that PATH and the rest stay as they are for the
    // command.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SLURM_CONF"), conf);
    // sbatch hands this on to the job: its output is its owner's alone.
    environment.insert(QStringLiteral("SLURM_UMASK"), QStringLiteral("0077"));
    return environment;
}

ClusterError SlurmClientConf::forController(const QString &hostPort, QString *path)
{
    // The host must begin and end with a letter or digit and may hold dots and hyphens between. It
    // becomes part of a configuration line and of a file name, so blanks, slashes and line breaks
    // must not get through.
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
            QStringLiteral("([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?)(?::(\\d{1,5}))?")));
    const QRegularExpressionMatch match = form.match(hostPort);
    // Without a port the capture is empty and reads as 0, which is why the range is checked only
    // when a port was given: "node1" passes, "node1:0" and "node1:70000" are refused.
    const int port = match.captured(2).toInt();
    if (!match.hasMatch() || (!match.captured(2).isEmpty() && (port < 1 || port > 65535)))
        return ClusterError::failure(
                ClusterError::NotPossible,
                QStringLiteral("the submit host %1 is not \"host\" or \"host:port\"")
                        .arg(JsonValues::quoted(hostPort)));
    // The local configuration (its authentication above all), with that
    // controller in place of the local one; Slurm's own port when none is given.
    // A machine of the cluster's own network is found through the cluster's
    // hosts file, as its workstation would find it through its own.
    const QByteArray host = match.captured(1).toLatin1();
    // With an address found the line reads SlurmctldHost=HOST(ADDRESS), which lets Slurm connect
    // without looking the name up; without one it is the name alone.
    const QByteArray address = clusterAddress(host);
    QByteArray controller = "SlurmctldHost=" + host
            + (address.isEmpty() ? QByteArray() : '(' + address + ')') + '\n';
    // write() drops the local port line in either case, so leaving this out does not fall back to
    // the local controller's port.
    if (!match.captured(2).isEmpty())
        controller += "SlurmctldPort=" + QByteArray::number(port) + '\n';
    // "node1:7000" is written as node1_7000.conf. A host cannot contain an underscore, so two
    // different controllers never share a file; asking the same one again overwrites its own.
    return write(QStringLiteral("%1.conf").arg(
                         QString(hostPort).replace(QLatin1Char(':'), QLatin1Char('_'))),
                 controller, {}, path);
}

ClusterError SlurmClientConf::forReading(QString *path)
{
    // The one-second timeouts keep the failing question short. The local file's own timeouts are
    // dropped, so that each key appears once.
    return write(QStringLiteral("reading.conf"),
                 "SlurmctldHost=localhost(127.0.0.1)\nSlurmctldPort=1\nTCPTimeout=1\n"
                 "MessageTimeout=1\n",
                 { "TCPTimeout=", "MessageTimeout=" }, path);
}

ClusterError SlurmClientConf::write(const QString &fileName, const QByteArray &controller,
                                    const QList<QByteArray> &dropped, QString *path)
{
    QFile local(this->local());
    // m_confs is not valid when its temporary folder could not be created.
    if (!m_confs.isValid() || !local.open(QIODevice::ReadOnly))
        return ClusterError::failure(
                ClusterError::NotPossible,
                QStringLiteral("cannot write a client configuration %1").arg(fileName));
    QByteArray text;
    for (const QByteArray &line : local.readAll().split('\n')) {
        // Keys are matched at the very start of the line and in this exact spelling.
        const bool drop = line.startsWith("SlurmctldHost=") || line.startsWith("SlurmctldPort=")
                || std::any_of(dropped.begin(), dropped.end(),
                               [&line](const QByteArray &key) { return line.startsWith(key); });
        if (!drop)
            text += line + '\n';
    }
    // Every kept line was given a newline, so these lines start on a fresh one even when the local
    // file does not end with a newline.
    text += controller;
    const QString name = m_confs.filePath(fileName);
    QFile conf(name);
    // *path is set only after this has passed; on failure the caller's value stays as it was.
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write(text) != text.size())
        return ClusterError::failure(
                ClusterError::NotPossible,
                QStringLiteral("cannot write %1: %2").arg(name, conf.errorString()));
    *path = name;
    return {};
}

QByteArray SlurmClientConf::clusterAddress(const QByteArray &name) const
{
    // "ADDRESS NAME" a line, written by scripts/cluster for several machines.
    QFile hosts(m_folder + QStringLiteral("/net/hosts"));
    if (!hosts.open(QIODevice::ReadOnly))
        return QByteArray();
    for (const QByteArray &line : hosts.readAll().split('\n')) {
        // Tabs and repeated blanks count as one blank. Only lines of exactly two words are
        // considered, and the first with this very name wins.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() == 2 && words.at(1) == name)
            return words.at(0);
    }
    return QByteArray();
}
