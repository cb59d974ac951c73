// SPDX-License-Identifier: BSD-3-Clause
#include "enginecommand.h"

#include "clusterfolder.h"

#include <algorithm>

#if !defined(_WIN32)
#include <unistd.h>
#endif

// Runs the programs of the cluster engines through QProcess and turns the way each one ended into
// one outcome. start() and refused() make a command; the process's signals and the time limit lead
// to finish(), which keeps the first outcome and posts emitResult() to the event loop, while
// settle() emits it directly and abandon() ends without it. FolderCommands::run() chooses between
// start() and refused() by the state of the folder and lists the command, so that an owner that
// ends can drop or wait for what is still open.
EngineCommand::EngineCommand(QObject *parent) : ClusterJob(parent)
{
    m_limit.setSingleShot(true);
}

EngineCommand::~EngineCommand()
{
    // The process ends inside its own destructor and would report to the
    // parts of this object already gone.
    disconnect(&m_process, nullptr, this, nullptr);
}

QString EngineCommand::message() const
{
    const QString text = !m_errors.trimmed().isEmpty() ? m_errors.trimmed() : m_output.trimmed();
    // An exit code is the engine's own answer: what it said says it all.
    if (errorText().isEmpty() || m_exitedWithCode)
        return text;
    // A time-out with "no route" on standard error reads "squeue gave no answer within 15 s: no
    // route". Both texts go into one arg() call, so a "%2" inside the first is left alone.
    return text.isEmpty() ? errorText() : QStringLiteral("%1: %2").arg(errorText(), text);
}

EngineCommand *EngineCommand::start(const QString &program, const QStringList &arguments,
                                    const QProcessEnvironment &environment, const QByteArray &input,
                                    int limitMs, QObject *parent)
{
    auto *command = new EngineCommand(parent);
    command->m_limitMs = limitMs;
    QProcess &process = command->m_process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    // Only a failed start ends the command here, as QProcess then emits no finished(). After a
    // crash or a kill finished() follows, and exited() takes over.
    connect(&process, &QProcess::errorOccurred, command, [command](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        command->finish(ClusterError::failure(
                ClusterError::EngineNotStarted,
                QStringLiteral("%1 cannot be started: %2")
                        .arg(command->m_process.program(), command->m_process.errorString())));
    });
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), command,
            &EngineCommand::exited);
    // The flag is set before the kill: exited() sees a killed process as one ended by a signal and
    // can tell a time-out only by m_timedOut.
    connect(&command->m_limit, &QTimer::timeout, command, [command] {
        command->m_timedOut = true;
        command->m_process.kill();
    });
    // Runs before process.start(), which may report a failed start before it returns: finish()
    // then stops a timer that would otherwise start after the end.
    command->m_limit.start(limitMs);
    process.start();
    if (!input.isEmpty())
        process.write(input);
    // Closed without input too, so that a program reading its standard input meets the end of it
    // instead of waiting until the time limit.
    process.closeWriteChannel();
    return command;
}

EngineCommand *EngineCommand::refused(const QString &program, const ClusterError &error,
                                      QObject *parent)
{
    auto *command = new EngineCommand(parent);
    command->m_process.setProgram(program);
    // finish() only posts the result, which leaves the caller time to connect to it.
    command->finish(error);
    return command;
}

void EngineCommand::exited(int exitCode, QProcess::ExitStatus status)
{
    m_exitCode = exitCode;
    m_outputBytes = m_process.readAllStandardOutput();
    m_output = QString::fromLocal8Bit(m_outputBytes);
    m_errors = QString::fromLocal8Bit(m_process.readAllStandardError());
    if (m_timedOut) {
        finish(ClusterError::failure(ClusterError::EngineTimedOut,
                                     QStringLiteral("%1 gave no answer within %2 s")
                                             .arg(m_process.program())
                                             .arg(m_limitMs / 1000.0)));
    } else if (status != QProcess::NormalExit) {
        finish(ClusterError::failure(
                ClusterError::EngineFailed,
                QStringLiteral("%1 was ended by a signal").arg(m_process.program())));
    } else if (exitCode != 0) {
        m_exitedWithCode = true;
        finish(ClusterError::failure(
                ClusterError::EngineFailed,
                QStringLiteral("%1 exited with code %2").arg(m_process.program()).arg(exitCode)));
    } else {
        finish({});
    }
}

void EngineCommand::abandon()
{
    // The wait can run exited() and finish() from here, so endQuietly() comes after it. It lasts a
    // second at most, to not hold up an owner that is ending.
    m_limit.stop();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    m_finished = true;
    endQuietly();
}

void EngineCommand::settle()
{
    if (!m_finished && m_process.state() != QProcess::NotRunning) {
        // The timer cannot fire during this wait, so the limit is applied by hand. An inactive
        // timer gives -1, which waitForFinished() would take as no limit at all, hence the 0.
        if (!m_process.waitForFinished(std::max(m_limit.remainingTime(), 0))) {
            m_timedOut = true;
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    if (!m_finished)
        finish(ClusterError::failure(ClusterError::EngineNotStarted,
                                     QStringLiteral("%1 did not run").arg(m_process.program())));
    emitResult();
}

void EngineCommand::finish(const ClusterError &error)
{
    // A later outcome, such as the exit of a process already given up, changes nothing.
    if (m_finished)
        return;
    m_finished = true;
    m_limit.stop();
    setError(error);
    QTimer::singleShot(0, this, &EngineCommand::emitResult);
}

EngineCommand *FolderCommands::run(const QString &program, const QStringList &arguments,
                                   const QProcessEnvironment &environment, const QByteArray &input,
                                   int limitMs)
{
    // A deleted command leaves a null pointer in the list, which would otherwise grow with every
    // question asked.
    m_commands.removeAll(QPointer<EngineCommand>());
    EngineCommand *command = nullptr;
    if (m_abandoned) {
        // The caller still gets an object to connect to, though its result never comes.
        command = EngineCommand::refused(program, {}, m_owner);
        command->abandon();
        return command;
    }
    if (m_folder.mayRun()) {
        command = EngineCommand::start(program, arguments, environment, input, limitMs, m_owner);
    } else {
        ClusterError refused = m_folder.check();
        // mayRun() can say no while check() names no error. Passed on as it is, that would look
        // like a command that exited with code 0.
        if (!refused.isError())
            refused = ClusterError::failure(
                    ClusterError::FolderUnusable,
                    QStringLiteral("the cluster folder %1 is not set up (scripts/cluster start "
                                   "sets it up)")
                            .arg(m_folder.path()));
        command = EngineCommand::refused(program, refused, m_owner);
    }
    m_commands << command;
    return command;
}

void FolderCommands::abandon()
{
    m_abandoned = true;
    const QList<QPointer<EngineCommand>> running = m_commands;
    m_commands.clear();
    for (const QPointer<EngineCommand> &command : running) {
        if (command)
            command->abandon();
    }
}

void FolderCommands::settle()
{
    // Read anew at each turn, because a result emitted by settle() may call run() and add a
    // command: JobWatch asks sinfo after squeue that way.
    while (!m_commands.isEmpty()) {
        const QPointer<EngineCommand> command = m_commands.takeFirst();
        if (command)
            command->settle();
    }
}

bool FolderCommands::isBusy() const
{
    return std::any_of(m_commands.begin(), m_commands.end(), [](const QPointer<EngineCommand> &c) {
        return !c.isNull() && !c->hasEnded();
    });
}

uint engineUser()
{
#if defined(_WIN32)
    return uint(-1);
#else
    return uint(::getuid());
#endif
}
