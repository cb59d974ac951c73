// SPDX-License-Identifier: BSD-3-Clause
#ifndef SLURMCLIENTCONF_H
#define SLURMCLIENTCONF_H

#include "clusterjob.h"

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// The Slurm configurations the client commands read: the cluster folder's
// own (slurm/slurm.conf, as scripts/cluster writes it), and the ones the host
// writes from it into a folder of its own, to ask another controller or to
// have sbatch only read a submission.
class SlurmClientConf
{
public:
    explicit SlurmClientConf(const QString &clusterFolder);

    // The local configuration.
    QString local() const;
    // The environment of a client command that reads `conf`.
    static QProcessEnvironment environment(const QString &conf);

    // Into *path, the client configuration that asks the controller
    // `hostPort` ("host" or "host:port").
    ClusterError forController(const QString &hostPort, QString *path);
    // Into *path, the configuration with which sbatch reads a submission
    // and submits nothing: its controller is on port 1 of this machine, where
    // only root may listen and nothing does, so that it fails at once.
    ClusterError forReading(QString *path);

private:
    // The local configuration with `controller` (its lines) in place of the
    // local controller's lines, and of those named `dropped`, as `fileName`.
    ClusterError write(const QString &fileName, const QByteArray &controller,
                       const QList<QByteArray> &dropped, QString *path);
    // The address of `name` in the cluster's own hosts file (several
    // machines); empty when it names none of them.
    QByteArray clusterAddress(const QByteArray &name) const;

    QString m_folder;
    QTemporaryDir m_confs;
};

#endif // SLURMCLIENTCONF_H
