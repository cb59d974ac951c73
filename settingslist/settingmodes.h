// SPDX-License-Identifier: BSD-3-Clause
#ifndef SETTINGMODES_H
#define SETTINGMODES_H

// The numbers the settings list carries for the settings that choose a mode,
// and for a box's check state: the dialogs, the record and the stand-in host
// all name them from here. The numbers are the host's and stay as they are.
namespace SettingsList {

// simulationMode: where the simulation runs. On the remote daemon's host, the
// host's configuration fixes the remote computer and the dialog offers only
// the remote choice.
namespace SimulationModes {
enum : int { Local = 1, Remote = 2, Distributed = 3, RemoteOnDaemonHost = 4 };
}

// processMode: how a local simulation runs.
namespace ProcessModes {
enum : int { Foreground = 1, Background = 2, Queued = 3 };
}

// submitMode: whether the advanced job setup opens before submitting.
namespace SubmitModes {
enum : int { Immediately = 1, AfterAdvancedSetup = 2 };
}

// startMode: when the job starts.
namespace StartModes {
enum : int { Now = 1, AtTime = 2, AfterJobs = 3 };
}

// expireMode: when the job expires.
namespace ExpireModes {
enum : int { Never = 1, AtTime = 2 };
}

// The check states of emailNotificationState, resourceStringState and
// shellCmdAtFinishState, as Qt numbers them.
namespace CheckStates {
enum : int { Unchecked = 0, Checked = 2 };
}

} // namespace SettingsList

#endif // SETTINGMODES_H
