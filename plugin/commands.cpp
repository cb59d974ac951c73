// SPDX-License-Identifier: BSD-3-Clause
#include "commands.h"

#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "settingslist.h"

#include <QString>

// Every handler reads its parameter 0 itself; a missing parameter, one of the
// wrong kind or a plug-in that was never set up makes the command do nothing.
// No handler keeps anything of a dialog across a call into it: a dialog may
// call the host, and the host may call the next command from there.

namespace {

RyxRawValue callDialog()
{
    ListRYXValue list;
    if (ryxrun_peek_parm(0) && ryxrun_get_list_parm(0, &list) && qelSimDlgsPlugin) {
        QelSimSetup *dialog = qelSimDlgsPlugin->simSetupDialog();
        dialog->loadFromRyxInvokeArgs(list);
        dialog->show();
        dialog->raise();
    }
    return 0;
}

// The advanced job dialog runs modally. A script that calls the command again
// while that dialog is running (from a host function or a warning) gets 0
// back and leaves the open dialog as the user has it.
bool advancedDialogRunning = false;

RyxRawValue callAdvancedDialog()
{
    ListRYXValue list;
    if (!ryxrun_peek_parm(0) || !ryxrun_get_list_parm(0, &list))
        return 0;
    int result = 0;
    if (qelSimDlgsPlugin && !advancedDialogRunning) {
        QelAdvancedSimSetup *dialog = qelSimDlgsPlugin->advancedSimSetupDialog();
        dialog->loadFromRyxInvokeArgs(list);
        advancedDialogRunning = true;
        result = dialog->exec();
        advancedDialogRunning = false;
    }
    return ryxval_create_raw_integer(result);
}

RyxRawValue notifyClusterStarted()
{
    int value = 0;
    if (ryxrun_peek_parm(0) && ryxrun_get_int_parm(0, &value) && qelSimDlgsPlugin)
        qelSimDlgsPlugin->simSetupDialog()->startPvmClusterActionSucceeded(value);
    return 0;
}

// Stopped cluster and distributed check results are acknowledged only.
RyxRawValue acknowledge()
{
    return 0;
}

RyxRawValue provideClusterHostData()
{
    ListRYXValue list;
    if (ryxrun_peek_parm(0) && ryxrun_get_list_parm(0, &list) && qelSimDlgsPlugin)
        qelSimDlgsPlugin->simSetupDialog()->getPvmClusterSetupActionSucceeded(list);
    return 0;
}

RyxRawValue provideSimClusterQueuesData()
{
    ListRYXValue list;
    if (ryxrun_peek_parm(0) && ryxrun_get_list_parm(0, &list) && qelSimDlgsPlugin)
        qelSimDlgsPlugin->simSetupDialog()->getSimClusterQueuesActionSucceeded(list);
    return 0;
}

RyxRawValue warningDialog()
{
    if (!qelSimDlgsPlugin)
        return 0;
    RyxRawValue raw = 0;
    if (!ryxrun_peek_parm(0) || !ryxrun_get_typed_parm(0, RyxvalString, &raw))
        return 0;
    // Read as every setting is, under the same length limit: a text too long
    // to hold reads as empty, with a message, and shows nothing.
    const QString text = SettingsList::readText(raw).text();
    // The box runs its own event loop; the value is released afterwards all the
    // same, since the runtime keeps every handle valid until it is freed.
    if (!text.isEmpty())
        qelSimDlgsPlugin->simSetupDialog()->displayWarning(text);
    ryxval_free_value(raw);
    return 0;
}

const RyxCommandEntry entries[] = {
    { "zedazo_deSetup_call_dialog", 0, callDialog, { 0, 0, 0, 0 } },
    { "zedazo_deAdvancedSetup_call_dialog", 0, callAdvancedDialog, { 0, 0, 0, 0 } },
    { "zedazo_deSetup_notifyClusterStarted", 0, notifyClusterStarted, { 0, 0, 0, 0 } },
    { "zedazo_deSetup_notifyClusterStopped", 0, acknowledge, { 0, 0, 0, 0 } },
    { "zedazo_deSetup_provideClusterHostData", 0, provideClusterHostData, { 0, 0, 0, 0 } },
    { "zedazo_deSetup_provideSimClusterQueuesData",
      0,
      provideSimClusterQueuesData,
      { 0, 0, 0, 0 } },
    { "zedazo_deSetup_notifyDistributedCheckResult", 0, acknowledge, { 0, 0, 0, 0 } },
    { "zedazo_deSetup_warningDialog", 0, warningDialog, { 0, 0, 0, 0 } },
};

} // namespace

const RyxCommandTable qelSimDlgsCommandTable = {
    "CmdOp",
    "RYX",
    entries,
    sizeof entries / sizeof entries[0],
};
