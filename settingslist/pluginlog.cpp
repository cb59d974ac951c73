// SPDX-License-Identifier: BSD-3-Clause
#include "pluginlog.h"

Q_LOGGING_CATEGORY(lcQelSimDlgsTrace, "qelsimdlgs33.trace")
Q_LOGGING_CATEGORY(lcQelSimDlgsList, "qelsimdlgs33.list")
Q_LOGGING_CATEGORY(lcQelSimDlgsHost, "qelsimdlgs33.host")
