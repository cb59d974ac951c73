// SPDX-License-Identifier: BSD-3-Clause
#include "hostbridge.h"

#include "hostfunctionnames.h"
#include "ryxhost.h"
#include "transcript.h"

#include <QTimer>

HostBridge::HostBridge(Transcript &transcript, QObject *parent)
    : QObject(parent), m_transcript(transcript)
{
    // Each name gets a handler that captures this object and its own copy of the name, so one
    // method serves all the functions.
    for (const QString &name : HostFunctionNames::all()) {
        ryxhost::setFunction(name.toStdString(), [this, name](const std::vector<RYXValue> &args) {
            return called(name, args);
        });
    }
}

HostBridge::~HostBridge()
{
    // The handlers hold a raw `this`; left registered, a later call would reach a destroyed
    // object.
    for (const QString &name : HostFunctionNames::all())
        ryxhost::setFunction(name.toStdString(), nullptr);
}

void HostBridge::setAnswers(const QMap<QString, QList<ScenarioAnswer>> &answers)
{
    m_answers = answers;
    // Counting restarts, so each function begins again with its first answer.
    m_callCounts.clear();
}

bool HostBridge::callCommand(const QString &name, const std::optional<RYXValue> &param)
{
    std::vector<RYXValue> params;
    if (param)
        params.push_back(*param);
    RYXValue result;
    if (!ryxhost::callCommand(name.toStdString(), params, &result))
        return false;
    m_transcript.returned(name, result);
    return true;
}

void HostBridge::stop()
{
    m_stopped = true;
}

RYXValue HostBridge::called(const QString &function, const std::vector<RYXValue> &args)
{
    // Written before the stop check, so calls made while the host is ending still show in the
    // transcript.
    m_transcript.call(function, args);
    const QList<ScenarioAnswer> answers = m_answers.value(function);
    if (m_stopped || answers.isEmpty())
        return RYXValue();
    // A missing count starts at 0. With two answers, calls 1, 2, 3 and 4 see counts 0, 1, 2 and 3
    // and take answers 0, 1, 1 and 1.
    const int count = m_callCounts[function]++;
    const ScenarioAnswer answer = answers.at(qMin<qsizetype>(count, answers.size() - 1));
    // An answer marked `during` runs its command inside the plug-in's call, before that call
    // returns. The others wait for the event loop, even with 0 ms, and are dropped if this object
    // is destroyed first.
    if (answer.during)
        runAnswer(function, answer);
    else
        QTimer::singleShot(answer.afterMs, this, [this, function, answer] { runAnswer(function, answer); });
    return RYXValue();
}

void HostBridge::runAnswer(const QString &function, const ScenarioAnswer &answer)
{
    // Checked again because a timer may have been started before stop().
    if (m_stopped)
        return;
    if (!callCommand(answer.command, answer.param))
        emit answerFailed(QStringLiteral("the answer to %1 could not call %2").arg(function, answer.command));
}
