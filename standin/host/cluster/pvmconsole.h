// SPDX-License-Identifier: BSD-3-Clause
#ifndef PVMCONSOLE_H
#define PVMCONSOLE_H

#include "enginecommand.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class ClusterFolder;
class PvmConsole;

// One run of the PVM console: start the daemon, list its hosts, or halt it.
// It ends with result(): no error when the daemon runs (start), the console
// listed hosts (hostList), or the daemon is gone (halt); else an error whose
// text says so, with what the console said.
class PvmJob : public ClusterJob
{
    Q_OBJECT
public:
    enum Action { Start, ListHosts, Halt };

    Action action() const { return m_action; }
    // The hosts of the virtual machine (ListHosts).
    const QStringList &hosts() const { return m_hosts; }

private:
    friend class PvmConsole;
    PvmJob(PvmConsole &console, Action action, EngineCommand *command);
    void consoleEnded(const EngineCommand *command);

    PvmConsole &m_console;
    Action m_action;
    QStringList m_hosts;
};

// The PVM virtual machine of a cluster folder (its pvm/ folder, as
// scripts/cluster sets it up), through its console: started from the
// folder's host file, asked for its hosts, halted. Each console runs without
// a shell, under a time limit of its own, as a PvmJob.
class PvmConsole : public QObject
{
    Q_OBJECT
public:
    // Each console runs only while `clusterFolder` passes its guard.
    explicit PvmConsole(ClusterFolder &clusterFolder, QObject *parent = nullptr);

    // The daemon's folder, and the host file it starts from.
    QString folder() const;
    QString hostFile() const;
    // Whether the daemon of this folder runs.
    bool isRunning() const;

    // Starts the daemon from the host file.
    PvmJob *start();
    // Asks for the hosts of the virtual machine.
    PvmJob *listHosts();
    // Halts the daemon.
    PvmJob *halt();

    // Ends the consoles that run; no job ends with result() after this.
    void abandon() { m_consoles.abandon(); }
    bool isBusy() const { return m_consoles.isBusy(); }

    // The host names of the console's "conf" table.
    static QStringList hostsOf(const QString &output);

private:
    PvmJob *run(PvmJob::Action action, const QStringList &arguments, const QByteArray &input);
    QString socketFile() const;
    QProcessEnvironment environment() const;

    QString m_folder;
    FolderCommands m_consoles;
};

#endif // PVMCONSOLE_H
