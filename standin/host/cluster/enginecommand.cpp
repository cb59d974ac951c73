// SPDX-License-Identifier: BSD-3-Clause
#include "enginecommand.h"

#include "clusterfolder.h"

#include <algorithm>

#if !defined(_WIN32)
#include <unistd.h>
#endif

QString EngineResult::message() const
{
    const QString text = !errors.trimmed().isEmpty() ? errors.trimmed() : output.trimmed();
    if (!failure.isEmpty())
        return text.isEmpty() ? failure : QStringLiteral("%1: %2").arg(failure, text);
    return text;
}

EngineCommand::EngineCommand(QObject *owner, Done done)
    : QObject(owner), m_owner(owner), m_done(std::move(done))
{
    m_limit.setSingleShot(true);
}

EngineCommand::~EngineCommand()
{
    // The process ends inside its own destructor and would report to the
    // parts of this object already gone.
    disconnect(&m_process, nullptr, this, nullptr);
    m_done = nullptr;
}

QPointer<EngineCommand> EngineCommand::start(QObject *owner, const QString &program,
                                             const QStringList &arguments,
                                             const QProcessEnvironment &environment,
                                             const QByteArray &input, int limitMs, Done done)
{
    auto *command = new EngineCommand(owner, std::move(done));
    command->m_limitMs = limitMs;
    QProcess &process = command->m_process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    connect(&process, &QProcess::errorOccurred, command, [command](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        EngineResult result;
        result.failure =
                QStringLiteral("%1 cannot be started: %2")
                        .arg(command->m_process.program(), command->m_process.errorString());
        command->finish(result);
    });
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), command,
            [command](int exitCode, QProcess::ExitStatus status) {
                EngineResult result;
                result.exitCode = exitCode;
                result.outputBytes = command->m_process.readAllStandardOutput();
                result.output = QString::fromLocal8Bit(result.outputBytes);
                result.errors = QString::fromLocal8Bit(command->m_process.readAllStandardError());
                if (command->m_timedOut) {
                    result.timedOut = true;
                    result.failure = QStringLiteral("%1 gave no answer within %2 s")
                                             .arg(command->m_process.program())
                                             .arg(command->m_limitMs / 1000.0);
                } else {
                    result.ran = true;
                    result.ok = status == QProcess::NormalExit && exitCode == 0;
                    if (status != QProcess::NormalExit)
                        result.failure = QStringLiteral("%1 was ended by a signal")
                                                 .arg(command->m_process.program());
                }
                command->finish(result);
            });
    connect(&command->m_limit, &QTimer::timeout, command, [command] {
        command->m_timedOut = true;
        command->m_process.kill();
    });
    command->m_limit.start(limitMs);
    process.start();
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    return command;
}

void EngineCommand::abandon()
{
    m_done = nullptr;
    m_limit.stop();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
    m_finished = true;
    deleteLater();
}

void EngineCommand::settle()
{
    if (!m_finished && m_process.state() != QProcess::NotRunning) {
        if (!m_process.waitForFinished(std::max(m_limit.remainingTime(), 0))) {
            m_timedOut = true;
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }
    if (!m_finished) {
        EngineResult result;
        result.failure = QStringLiteral("%1 did not run").arg(m_process.program());
        finish(result);
    }
    handOn();
}

void EngineCommand::finish(EngineResult result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_limit.stop();
    m_result = std::move(result);
    QTimer::singleShot(0, this, &EngineCommand::handOn);
}

void EngineCommand::handOn()
{
    if (m_handedOn)
        return;
    m_handedOn = true;
    Done done = std::move(m_done);
    m_done = nullptr;
    if (done && m_owner)
        done(m_result);
    deleteLater();
}

void EngineCommands::run(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, const QByteArray &input,
                         int limitMs, EngineCommand::Done done)
{
    if (m_abandoned || !m_folder.mayRun())
        return;
    m_commands.removeAll(QPointer<EngineCommand>());
    m_commands << EngineCommand::start(m_owner, program, arguments, environment, input, limitMs,
                                       [this, done = std::move(done)](const EngineResult &result) {
                                           if (!m_abandoned)
                                               done(result);
                                       });
}

void EngineCommands::abandon()
{
    m_abandoned = true;
    const QList<QPointer<EngineCommand>> running = m_commands;
    m_commands.clear();
    for (const QPointer<EngineCommand> &command : running) {
        if (command)
            command->abandon();
    }
}

void EngineCommands::settle()
{
    while (!m_commands.isEmpty()) {
        const QPointer<EngineCommand> command = m_commands.takeFirst();
        if (command)
            command->settle();
    }
}

bool EngineCommands::isBusy() const
{
    return std::any_of(m_commands.begin(), m_commands.end(),
                       [](const QPointer<EngineCommand> &command) { return !command.isNull(); });
}

uint engineUser()
{
#if defined(_WIN32)
    return uint(-1);
#else
    return uint(::getuid());
#endif
}
