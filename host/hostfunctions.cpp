// SPDX-License-Identifier: BSD-3-Clause
#include "hostfunctions.h"

#include "cannedcluster.h"
#include "ryxhost.h"
#include "transcript.h"

const QStringList HostFunctions::names = {
    QStringLiteral("zedazoDeSetup_save_from_dialog_cb"),
    QStringLiteral("ZedazoDeSetup_startConsole"),
    QStringLiteral("ZedazoDeSetup_requestHostData"),
    QStringLiteral("ZedazoDeSetup_requestQueueData"),
    QStringLiteral("PvmBridge_haltCluster"),
};

HostFunctions::HostFunctions(Transcript &transcript, QObject *parent)
    : QObject(parent), m_transcript(transcript)
{
    // Installs a back end with no answers before any function is registered, so m_cluster is never
    // null when a call arrives.
    setAnswers({});
    for (const QString &name : names) {
        ryxhost::setFunction(name.toStdString(), [this, name](const std::vector<RYXValue> &args) {
            return called(name, args);
        });
    }
}

HostFunctions::~HostFunctions()
{
    // The runtime must forget the handlers, which capture `this`, before the object is gone.
    for (const QString &name : names)
        ryxhost::setFunction(name.toStdString(), nullptr);
}

void HostFunctions::setAnswers(const QMap<QString, QList<ScenarioAnswer>> &answers)
{
    setCluster(std::make_unique<CannedCluster>(answers));
}

void HostFunctions::setCluster(std::unique_ptr<ClusterBackEnd> cluster)
{
    // Replaces and destroys the previous back end. The new one must not be null: it is used right
    // away.
    m_cluster = std::move(cluster);
    // The back end hands its answers back through this callback, so every answer passes the stop
    // check in runAnswer(), whichever back end made it.
    m_cluster->setDeliver([this](const QString &function, const ClusterAnswer &answer) {
        runAnswer(function, answer.command, answer.param);
    });
    // A back end installed after stop() is stopped too, so the order of the two calls does not
    // matter.
    if (m_stopped)
        m_cluster->stop();
}

bool HostFunctions::callCommand(const QString &name, bool hasParam, const RYXValue &param, RYXValue *out)
{
    std::vector<RYXValue> params;
    if (hasParam)
        params.push_back(param);
    RYXValue result;
    // On failure nothing is written to the transcript and `out` keeps its value.
    if (!ryxhost::callCommand(name.toStdString(), params, &result))
        return false;
    m_transcript.returned(name, result);
    if (out)
        *out = result;
    return true;
}

void HostFunctions::stop()
{
    m_stopped = true;
    m_cluster->stop();
}

RYXValue HostFunctions::called(const QString &function, const std::vector<RYXValue> &args)
{
    m_transcript.call(function, args);
    // The plug-in gets an empty value in any case; the real answer reaches it as a command call.
    if (!m_stopped)
        m_cluster->called(function, args);
    return RYXValue();
}

void HostFunctions::runAnswer(const QString &function, const QString &command, const std::optional<RYXValue> &param)
{
    if (m_stopped)
        return;
    // has_value() keeps "no parameter" apart from a parameter that is itself an empty value;
    // value_or() only fills the argument that callCommand() then ignores.
    if (!callCommand(command, param.has_value(), param.value_or(RYXValue())))
        emit answerFailed(QStringLiteral("the answer to %1 could not call %2").arg(function, command));
}
