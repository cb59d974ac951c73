// SPDX-License-Identifier: BSD-3-Clause
#ifndef ENGINECOMMAND_H
#define ENGINECOMMAND_H

#include "clusterjob.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class ClusterFolder;

// One command of a cluster engine, run without a shell and without blocking
// the event loop, under a time limit of its own. It ends with result() from
// the event loop, never from inside the process's signals, so that the
// receiver may open modal windows: no error when it exited with code 0,
// else EngineNotStarted, EngineTimedOut or EngineFailed (a code other than 0,
// or a signal). Its parent's end, or abandon(), ends it without result(); a
// host that is ending waits for it with settle() instead.
class EngineCommand : public ClusterJob
{
    Q_OBJECT
public:
    // Starts `program` with `arguments`, writes `input` to its standard input
    // and closes it.
    static EngineCommand *start(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &environment, const QByteArray &input,
                                int limitMs, QObject *parent);
    // A command that does not run: it ends with `error` from the event loop.
    static EngineCommand *refused(const QString &program, const ClusterError &error,
                                  QObject *parent);

    // A command still running (its parent went first) is killed.
    ~EngineCommand() override;

    int exitCode() const { return m_exitCode; }
    const QString &output() const { return m_output; } // standard output
    const QByteArray &outputBytes() const { return m_outputBytes; } // as the engine wrote it
    const QString &errors() const { return m_errors; } // standard error
    // Whether it started and ended by itself within its time limit, whatever
    // its exit code.
    bool ran() const
    {
        return error() == ClusterError::None || error() == ClusterError::EngineFailed;
    }
    // What the engine said, for messages: its standard error, else its
    // output; after why it did not run or did not end, when it did not.
    QString message() const;

    // Ends the command without result().
    void abandon();

    // Waits, without the event loop, until the command has ended or reached
    // its time limit (then it is killed), and emits result() at once, if it
    // has not been emitted yet.
    void settle();

private:
    explicit EngineCommand(QObject *parent);
    void finish(const ClusterError &error);
    void exited(int exitCode, QProcess::ExitStatus status);

    QProcess m_process;
    QTimer m_limit;
    int m_limitMs = 0;
    bool m_timedOut = false;
    bool m_finished = false;
    bool m_exitedWithCode = false; // with a code other than 0
    int m_exitCode = -1;
    QString m_output;
    QByteArray m_outputBytes;
    QString m_errors;
};

// The commands that one owner runs against a cluster folder: each is started
// only once the folder has passed its guard right before, else it ends with
// FolderUnusable; all of them are dropped at once, or waited for, when the
// owner ends.
class FolderCommands
{
public:
    FolderCommands(QObject *owner, ClusterFolder &folder) : m_owner(owner), m_folder(folder) { }

    // Starts a command as EngineCommand::start does, a child of the owner.
    // After abandon(), a command that ends without result() at once.
    EngineCommand *run(const QString &program, const QStringList &arguments,
                       const QProcessEnvironment &environment, const QByteArray &input,
                       int limitMs);
    // Ends every command; no result() is emitted after this.
    void abandon();
    // Waits for every command, each within its own time limit, and for the
    // commands that their results start in turn.
    void settle();
    bool isBusy() const;

private:
    QObject *m_owner;
    ClusterFolder &m_folder;
    QList<QPointer<EngineCommand>> m_commands;
    bool m_abandoned = false;
};

// The user whose engines the host runs and whose jobs are its: on Windows,
// where no local cluster runs, nobody.
uint engineUser();

#endif // ENGINECOMMAND_H
