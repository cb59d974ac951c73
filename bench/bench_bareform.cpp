// SPDX-License-Identifier: BSD-3-Clause
// The floor of the process figure: a program that shows the simulation setup
// form on a bare QDialog, filled with the values of bench/setup-list.json,
// read from the same settings list as the plug-in reads it from the host,
// and ends at the point where the host's run ends: like the host's scenario,
// it shows the form from its running event loop, and it ends two turns
// later, once the window's activation has come and the partial repaint that
// follows it (QWidgetRepaintManager::sync(), called once in both programs
// under callgrind) is done.

#include "benchforms.h"
#include "benchlists.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDialog dialog;
    Ui::QelSimSetupClass ui;
    QTimer::singleShot(0, &app, [&] {
        ui.setupUi(&dialog);
        BenchForms::fillSetup(ui, BenchForms::read(BenchLists::setupList(3, 3)));
        dialog.show();
        dialog.raise();
        QTimer::singleShot(0, &app,
                           [&app] { QTimer::singleShot(0, &app, &QCoreApplication::quit); });
    });
    return app.exec();
}
