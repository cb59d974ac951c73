// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTFUNCTIONNAMES_H
#define HOSTFUNCTIONNAMES_H

#include <QLatin1String>
#include <QStringList>

// The host functions a host offers the plug-in, by the names the plug-in
// calls them: the scenario reader accepts answers for these, the host
// registers these with the runtime, and the cluster back ends answer them.
namespace HostFunctionNames {

constexpr QLatin1String saveCallback("zedazoDeSetup_save_from_dialog_cb");
constexpr QLatin1String startConsole("ZedazoDeSetup_startConsole");
constexpr QLatin1String requestHostData("ZedazoDeSetup_requestHostData");
constexpr QLatin1String requestQueueData("ZedazoDeSetup_requestQueueData");
constexpr QLatin1String haltCluster("PvmBridge_haltCluster");

inline const QStringList &all()
{
    static const QStringList names = {
        saveCallback, startConsole, requestHostData, requestQueueData, haltCluster,
    };
    return names;
}

} // namespace HostFunctionNames

// The plug-in's commands that the host itself calls: the two dialogs, and the
// answers to the cluster requests.
namespace PluginCommandNames {

constexpr QLatin1String setupDialog("zedazo_deSetup_call_dialog");
constexpr QLatin1String advancedDialog("zedazo_deAdvancedSetup_call_dialog");
constexpr QLatin1String clusterStarted("zedazo_deSetup_notifyClusterStarted");
constexpr QLatin1String clusterHostData("zedazo_deSetup_provideClusterHostData");
constexpr QLatin1String clusterQueuesData("zedazo_deSetup_provideSimClusterQueuesData");
constexpr QLatin1String clusterStopped("zedazo_deSetup_notifyClusterStopped");

} // namespace PluginCommandNames

#endif // HOSTFUNCTIONNAMES_H
