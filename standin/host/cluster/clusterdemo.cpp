// SPDX-License-Identifier: BSD-3-Clause
#include "clusterdemo.h"

#include "hostfunctionnames.h"
#include "localcluster.h"

#include <QTimer>

namespace {

// Leads from saved settings to a submitted job. The settingsSaved signal schedules
// runSimulation(), which reads the mode from the first element of the settings, opens the advanced
// dialog through m_call and submits when the result is 1. m_due covers the wait for the event loop
// and m_inAdvanced the time the dialog's command runs, so several saves in a row lead to one run.
constexpr int distributedMode = 3;

// The type is checked first because toInt() would also turn the string "3" into 3.
bool isInteger(const QVariant &value, int number)
{
    return value.userType() == QMetaType::Int && value.toInt() == number;
}

} // namespace

ClusterDemo::ClusterDemo(CallCommand call, LocalCluster &cluster, QObject *parent)
    : QObject(parent), m_call(std::move(call)), m_cluster(cluster)
{
    connect(&m_cluster, &LocalCluster::settingsSaved, this, [this] {
        // The advanced dialog's own OK saves too: that one is the job's.
        if (m_inAdvanced || m_due)
            return;
        m_due = true;
        // Not inside the save callback: the plug-in's accept is on the stack.
        QTimer::singleShot(0, this, &ClusterDemo::runSimulation);
    });
}

void ClusterDemo::runSimulation()
{
    m_due = false;
    const std::optional<QVariant> settings = m_cluster.savedSettings();
    if (!settings || !isInteger(settings->toList().value(0), distributedMode))
        return;
    m_inAdvanced = true;
    QVariant result;
    const bool called = m_call(PluginCommandNames::advancedDialog, *settings, &result);
    m_inAdvanced = false;
    if (!called || !isInteger(result, 1))
        return;
    const ClusterError error = m_cluster.submit();
    if (error.isError())
        m_cluster.report().note(QStringLiteral("submit"), error.text);
}
