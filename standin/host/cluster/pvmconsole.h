// SPDX-License-Identifier: BSD-3-Clause
#ifndef PVMCONSOLE_H
#define PVMCONSOLE_H

#include "enginecommand.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class ClusterFolder;

// The PVM virtual machine of a cluster folder (its pvm/ folder, as
// scripts/cluster sets it up), through its console: started from the
// folder's host file, asked for its hosts, halted. Each console runs without
// a shell, under a time limit of its own, and its outcome comes from the
// event loop when it ends, with what the console said (`message`) for the
// caller's notes.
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

    // Starts the daemon from the host file: `done` says whether it runs.
    void start(std::function<void(bool running, const QString &message)> done);
    // The hosts of the virtual machine, none when the console listed none.
    void listHosts(std::function<void(const QStringList &hosts, const QString &message)> done);
    // Halts the daemon: `done` says whether it is gone.
    void halt(std::function<void(bool halted, const QString &message)> done);

    // Ends the consoles that run; nothing is handed on after this.
    void abandon() { m_consoles.abandon(); }
    bool isBusy() const { return m_consoles.isBusy(); }

    // The host names of the console's "conf" table.
    static QStringList hostsOf(const QString &output);

private:
    void run(const QStringList &arguments, const QByteArray &input,
             std::function<void(const EngineResult &)> done);
    QString socketFile() const;
    QProcessEnvironment environment() const;

    QString m_folder;
    EngineCommands m_consoles;
};

#endif // PVMCONSOLE_H
