// SPDX-License-Identifier: BSD-3-Clause
#include "hostbridge.h"

#include "clusterbackend.h"
#include "hostfunctionnames.h"
#include "ryxhost.h"
#include "runtimevalues.h"
#include "transcript.h"

// Carries calls both ways between the plug-in's runtime and the host's Qt side. Construction
// installs one function for each name in HostFunctionNames::all(); all of them lead to called(),
// which records the call and hands it to the back end. The back end's answered() signal comes back
// through runAnswer() into callCommand(). Once m_stopped is set, calls are still recorded, but
// none reaches the back end and no answer runs.
HostBridge::HostBridge(Transcript &transcript, std::unique_ptr<ClusterBackEnd> cluster,
                       QObject *parent)
    : QObject(parent), m_transcript(transcript)
{
    setCluster(std::move(cluster));
    ryxhost::setRefusalHandler([this](const std::string &message) {
        emit callRefused(QString::fromStdString(message));
    });
    for (const QString &name : HostFunctionNames::all()) {
        ryxhost::setFunction(name.toStdString(), [this, name](const std::vector<RYXValue> &args) {
            return called(name, args);
        });
    }
}

HostBridge::~HostBridge()
{
    // The handler and the functions capture `this`, so they are taken out of the runtime before
    // the object goes.
    ryxhost::setRefusalHandler(nullptr);
    for (const QString &name : HostFunctionNames::all())
        ryxhost::setFunction(name.toStdString(), nullptr);
}

void HostBridge::setCluster(std::unique_ptr<ClusterBackEnd> cluster)
{
    // Destroys the former back end, and its connection with it. The new one must not be null,
    // since it is used unchecked.
    m_cluster = std::move(cluster);
    connect(m_cluster.get(), &ClusterBackEnd::answered, this, &HostBridge::runAnswer);
    if (m_stopped)
        m_cluster->stop();
}

bool HostBridge::callCommand(const QString &name, const std::optional<QVariant> &param,
                             QVariant *out)
{
    std::vector<RYXValue> params;
    // No param gives an empty list, while a param holding an empty QVariant still passes one
    // argument, the null handle.
    if (param)
        params.push_back(RuntimeValues::toRyx(*param));
    RYXValue result;
    if (!ryxhost::callCommand(name.toStdString(), params, &result))
        return false;
    const QVariant value = RuntimeValues::fromRyx(result);
    m_transcript.returned(name, value);
    if (out)
        *out = value;
    return true;
}

bool HostBridge::hasCommand(const QString &name)
{
    return ryxhost::hasCommand(name.toStdString());
}

void HostBridge::stop()
{
    m_stopped = true;
    m_cluster->stop();
}

RYXValue HostBridge::called(const QString &function, const std::vector<RYXValue> &args)
{
    const QVariantList values = RuntimeValues::fromRyx(args);
    // Recorded first, so that an answer given during the call comes after it in the transcript.
    m_transcript.call(function, values);
    if (!m_stopped)
        m_cluster->called(function, values);
    return RYXValue();
}

void HostBridge::runAnswer(const QString &function, const ClusterAnswer &answer)
{
    if (m_stopped)
        return;
    if (!callCommand(answer.command, answer.param))
        emit answerFailed(
                QStringLiteral("the answer to %1 could not call %2").arg(function, answer.command));
}
