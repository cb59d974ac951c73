// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTRUN_H
#define HOSTRUN_H

#include "enginefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The host as the engine tests run it: qelsimhost --cluster local playing a
// scenario, what it printed, and the scenario's pieces.
namespace EngineFixture {

// What one run of the host printed.
struct HostRun
{
    int exitCode = -1;
    QList<QJsonObject> events;
    QString errors;

    // The events of that kind ("return", "job", "cluster", ...).
    QList<QJsonObject> of(const QString &event) const;
    // How often the host returned `command`'s answer to the plug-in.
    int returns(const QString &command) const;
    // The job events of the job `id`, as the host wrote them.
    QList<QJsonObject> reportsOf(const QString &id) const;
    // The last dump of the widget `name`.
    QJsonObject widget(const QString &name) const;
    // The items of a dumped combo box, sorted.
    QStringList sortedItems(const QString &name) const;
    // The cluster events, each "about: message".
    QStringList clusterMessages() const;
    // Every event, one a line, then standard error: what a failure prints.
    QString dump() const;
};

// Plays the scenario; `onEvent` sees each event as the host writes it (to
// change the cluster at a point of the scenario). The host is ended two
// minutes after what the scenario waits.
HostRun playHost(const QJsonArray &steps, const QString &folder = clusterFolder(),
                 const QStringList &hostArguments = {},
                 const std::function<void(const QJsonObject &)> &onEvent = {});

// A settings list; the job's part as given.
QJsonArray setupList(int mode, const QString &submitHost, const QJsonArray &distributedTail,
                     const QJsonArray &job);
// A settings list with an empty job.
QJsonArray plainList(int mode, const QString &submitHost = QString());

// A scenario step {action: value}.
QJsonObject step(const char *action, const QJsonValue &value);
// What a "type" step types into a field.
QJsonObject typing(const char *field, const QString &text);
// A command of the plug-in's table with its parameter.
QJsonObject command(const char *name, const QJsonValue &param);

const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const advancedCommand = "zedazo_deAdvancedSetup_call_dialog";
inline const QString startedAnswer = QStringLiteral("zedazo_deSetup_notifyClusterStarted");
inline const QString hostsAnswer = QStringLiteral("zedazo_deSetup_provideClusterHostData");
inline const QString stoppedAnswer = QStringLiteral("zedazo_deSetup_notifyClusterStopped");
inline const QString queuesAnswer = QStringLiteral("zedazo_deSetup_provideSimClusterQueuesData");

// The dialog's Stop, answered Yes, then a click on `button`; the dialog
// dumped `waitMs` after it.
QJsonArray afterStop(const char *button, int waitMs);
// Whether the dialog ended usable, showing the controller's partitions.
bool showsTheQueues(const HostRun &run);
// The id of the run's submitted job number `index`; empty when none.
QString jobOf(const HostRun &run, int index = 0);
// The sbatch arguments of the run's submitted job number `index`.
QStringList argsOf(const HostRun &run, int index = 0);

} // namespace EngineFixture

#endif // HOSTRUN_H
