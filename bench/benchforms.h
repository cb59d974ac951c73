// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCHFORMS_H
#define BENCHFORMS_H

// The floors of opening a dialog: the same Designer forms on a bare QDialog,
// filled with the same values by plain widget calls.

#include "simsetupdata.h"
#include "ui_qeladvancedsimsetup.h"
#include "ui_qelsimsetup.h"

class BenchForms
{
public:
    // The values of BenchLists::setupList(hosts, queues), set field by field.
    static SimSetupData record(int hosts, int queues);
    static void fillSetup(Ui::QelSimSetupClass &ui, const SimSetupData &record);
    static void fillAdvanced(Ui::QelAdvancedSimSetupClass &ui, const SimSetupData &record);
};

#endif // BENCHFORMS_H
