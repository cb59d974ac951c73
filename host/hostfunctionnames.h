// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTFUNCTIONNAMES_H
#define HOSTFUNCTIONNAMES_H

#include <QStringList>

// The host functions a host offers the plug-in, by the names the plug-in
// calls them: the scenario reader accepts answers for these, and the host
// registers these with the runtime.
namespace HostFunctionNames {

inline const QStringList &all()
{
    static const QStringList names = {
        QStringLiteral("zedazoDeSetup_save_from_dialog_cb"),
        QStringLiteral("ZedazoDeSetup_startConsole"),
        QStringLiteral("ZedazoDeSetup_requestHostData"),
        QStringLiteral("ZedazoDeSetup_requestQueueData"),
        QStringLiteral("PvmBridge_haltCluster"),
    };
    return names;
}

} // namespace HostFunctionNames

#endif // HOSTFUNCTIONNAMES_H
