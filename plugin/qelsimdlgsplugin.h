// SPDX-License-Identifier: BSD-3-Clause
#ifndef QELSIMDLGSPLUGIN_H
#define QELSIMDLGSPLUGIN_H

// The plug-in is built against the host's script runtime.
#include "ryx.h"

#include <QPointer>

class QelSimSetup;
class QelAdvancedSimSetup;

// Owns the two dialogs for the rest of the process. There is at most one,
// created by RegisterLibraryContents and never deleted.
class QelSimDlgsPlugin
{
public:
    QelSimDlgsPlugin() = default;
    QelSimDlgsPlugin(const QelSimDlgsPlugin &) = delete;
    QelSimDlgsPlugin &operator=(const QelSimDlgsPlugin &) = delete;
    virtual ~QelSimDlgsPlugin();

    // The dialogs, created hidden and without a parent on first use, and
    // made afresh should the host have deleted one.
    QelSimSetup *simSetupDialog();
    QelAdvancedSimSetup *advancedSimSetupDialog();

    // Whether the command table was registered with the runtime.
    bool registered = false;

private:
    QPointer<QelSimSetup> simSetup;
    QPointer<QelAdvancedSimSetup> advancedSimSetup;
};

extern QelSimDlgsPlugin *qelSimDlgsPlugin;

#endif // QELSIMDLGSPLUGIN_H
