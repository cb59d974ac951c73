// SPDX-License-Identifier: BSD-3-Clause
#ifndef ENGINECOMMAND_H
#define ENGINECOMMAND_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class ClusterFolder;

// How an engine command ended.
struct EngineResult
{
    bool ok = false; // it ran and exited with code 0
    bool ran = false; // it started and ended by itself, within its time limit
    bool timedOut = false; // it started and was ended at its time limit
    int exitCode = -1;
    QString output; // standard output
    QByteArray outputBytes; // standard output as the engine wrote it
    QString errors; // standard error
    QString failure; // why it did not run or did not end, when it did not

    // What the engine said, for messages: its standard error, else its
    // output, else why it did not run.
    QString message() const;
};

// One command of a cluster engine, run without a shell and without blocking
// the event loop, under a time limit of its own. Its result is handed on from
// the event loop, never from inside the process's signals, so the receiver
// may open modal windows; once its owner is gone or it is abandoned, nothing
// is handed on. It deletes itself when it has ended; a host that is ending
// waits for it with settle() instead.
class EngineCommand : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const EngineResult &result)>;

    // Starts `program` with `arguments`, writes `input` to its standard input
    // and closes it. `done` runs once, from the event loop, while `owner`
    // lives.
    static QPointer<EngineCommand> start(QObject *owner, const QString &program,
                                         const QStringList &arguments,
                                         const QProcessEnvironment &environment,
                                         const QByteArray &input, int limitMs, Done done);

    // Ends the command; its result is not handed on.
    void abandon();

    // Waits, without the event loop, until the command has ended or reached
    // its time limit (then it is killed), and hands its result on at once,
    // if it has not been handed on yet.
    void settle();

    // A command still running (its owner went first) is killed.
    ~EngineCommand() override;

private:
    EngineCommand(QObject *owner, Done done);
    void finish(EngineResult result);
    void handOn();

    QPointer<QObject> m_owner;
    Done m_done;
    QProcess m_process;
    QTimer m_limit;
    int m_limitMs = 0;
    bool m_timedOut = false;
    bool m_finished = false;
    bool m_handedOn = false;
    EngineResult m_result;
};

// The commands one owner runs against a cluster folder, to drop or to wait
// for when it ends.
class EngineCommands
{
public:
    EngineCommands(QObject *owner, ClusterFolder &folder) : m_owner(owner), m_folder(folder) { }

    // Starts a command as EngineCommand::start does, once the folder passed
    // its guard right before; after abandon(), or once the folder is lost,
    // none, and `done` never runs.
    void run(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &environment, const QByteArray &input, int limitMs,
             EngineCommand::Done done);
    // Ends every command; no result is handed on after this.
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
