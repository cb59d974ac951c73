// SPDX-License-Identifier: BSD-3-Clause
#include "qelsimdlgsplugin.h"

#include "accessible.h"
#include "qeladvancedsimsetup.h"
#include "qelsimsetup.h"

// Makes each dialog on first request and hands out that same one while it lives; the global
// pointer is null until registration, so callers test it first.
QelSimDlgsPlugin *qelSimDlgsPlugin = nullptr;

QelSimDlgsPlugin::~QelSimDlgsPlugin()
{
    // The QPointer turns null when its dialog is destroyed elsewhere, so nothing is deleted twice.
    delete simSetup;
    delete advancedSimSetup;
    // The dialogs' accessibility factory goes with the dialogs.
    Accessible::remove();
}

QelSimSetup *QelSimDlgsPlugin::simSetupDialog()
{
    if (!simSetup)
        simSetup = new QelSimSetup(nullptr, {});
    return simSetup;
}

QelAdvancedSimSetup *QelSimDlgsPlugin::advancedSimSetupDialog()
{
    if (!advancedSimSetup)
        advancedSimSetup = new QelAdvancedSimSetup(nullptr, {});
    return advancedSimSetup;
}
