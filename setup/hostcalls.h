// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTCALLS_H
#define HOSTCALLS_H

#include <QByteArray>

class ListRYXValue;

// Every call the plug-in makes to the host, and the names of the host
// functions it calls. Each runs its host function synchronously and returns
// when the function has run; its result is not used. The host may call the
// plug-in back before the call returns (with an answer to a request, or with
// a new settings list for a dialog), so a caller keeps alive whatever it
// still touches afterwards and takes nothing for granted that such a command
// can change. Nothing here holds on to a caller's object across the call.
namespace HostCalls {

// Hands a settings list to the host's save callback.
void save(const ListRYXValue &settings);

// Asks the host to start the PVM console; the host answers with the command
// that tells the cluster has started.
void startCluster();
// Asks the host to halt the whole PVM cluster; no answer is awaited.
void haltCluster();
// Asks the host for the cluster's hosts; the host answers with their list.
void requestHostList();
// Asks the host for the queues of the submit host `submitHost` (its bytes as
// the host sent them), or of the host's own default submit host when empty.
void requestQueueList(const QByteArray &submitHost);

} // namespace HostCalls

#endif // HOSTCALLS_H
