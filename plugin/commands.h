// SPDX-License-Identifier: BSD-3-Clause
#ifndef COMMANDS_H
#define COMMANDS_H

#include "ryx.h"

// The table of the plug-in's script commands, handed to ryxutil_initialize.
extern const RyxCommandTable qelSimDlgsCommandTable;

#endif // COMMANDS_H
