// SPDX-License-Identifier: BSD-3-Clause
#ifndef QUEUELISTJOB_H
#define QUEUELISTJOB_H

#include "clusterjob.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

class EngineCommand;
class FolderCommands;
class SlurmClientConf;

// The queues of a Slurm controller: whether it is up (scontrol ping), then
// its partitions (sinfo). It ends with result(): queues(), or an error whose
// text says why there is no answer.
class QueueListJob : public ClusterJob
{
    Q_OBJECT
public:
    // Asks the controller `hostPort` ("host" or "host:port"; none: the
    // local one), through `commands`.
    QueueListJob(FolderCommands &commands, SlurmClientConf &confs,
                 const std::optional<QString> &hostPort, QObject *parent);

    // Starts asking; a question that cannot be asked ends the job at once.
    void start();

    const QStringList &queues() const { return m_queues; }

private:
    void pinged(const EngineCommand *ping);
    void listed(const EngineCommand *sinfo);
    void fail(ClusterError::Code code, const QString &text);

    FolderCommands &m_commands;
    SlurmClientConf &m_confs;
    std::optional<QString> m_hostPort;
    QString m_controller; // for messages
    QProcessEnvironment m_environment;
    QStringList m_queues;
};

#endif // QUEUELISTJOB_H
