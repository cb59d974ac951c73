// SPDX-License-Identifier: BSD-3-Clause
#include "hostcalls.h"

#include "callryx.h"
#include "listryxvalue.h"

#include <initializer_list>

namespace {

const char *const saveCallbackName = "zedazoDeSetup_save_from_dialog_cb";
const char *const startConsoleFunction = "ZedazoDeSetup_startConsole";
const char *const requestHostDataFunction = "ZedazoDeSetup_requestHostData";
const char *const requestQueueDataFunction = "ZedazoDeSetup_requestQueueData";
const char *const haltClusterFunction = "PvmBridge_haltCluster";

// The call object lives on this frame only, so a command that the host runs
// from inside the call finds nothing of it to disturb.
void callHost(const char *function, std::initializer_list<const char *> args = {})
{
    CallRYX call(function);
    for (const char *arg : args)
        call.add_arg(arg);
    call.execute();
}

} // namespace

void HostCalls::save(const ListRYXValue &settings)
{
    CallRYX(saveCallbackName).add_arg(settings).execute();
}

void HostCalls::startCluster()
{
    callHost(startConsoleFunction, { "", "" });
}

void HostCalls::haltCluster()
{
    callHost(haltClusterFunction);
}

void HostCalls::requestHostList()
{
    callHost(requestHostDataFunction);
}

void HostCalls::requestQueueList(const QByteArray &submitHost)
{
    if (submitHost.isEmpty())
        callHost(requestQueueDataFunction);
    else
        callHost(requestQueueDataFunction, { submitHost.constData() });
}
