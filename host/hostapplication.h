// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTAPPLICATION_H
#define HOSTAPPLICATION_H

#include "scenario.h"

#include <QString>
#include <QStringList>

class QApplication;

// The stand-in host program: reads its command line, loads the plug-in as a
// host does, and plays a scenario, the built-in tour or the demo.
class HostApplication
{
public:
    // Exit codes; a step that cannot be done ends the runner with 1. Qt's
    // platform that cannot start (no display) ends the host like a plug-in
    // that cannot be loaded: nothing could be shown.
    enum Code { Done = 0, BadInput = 2, NoPlugin = 3, NoPlatform = 3 };

    // Without a display the host runs on the offscreen platform; to be called
    // before the application object exists.
    static void chooseHeadlessPlatform();

    // Runs with the command line left after Qt took its own options.
    int run(QApplication &app, const QStringList &arguments);

private:
    bool readInput(const QStringList &arguments);
    bool readList(const QString &fileName, RYXValue *list);
    bool readScenario(const QString &fileName, Scenario *scenario);

    QString m_pluginPath;
    QString m_language; // of the translation to install, or empty
    bool m_trace = false;
    QString m_scenarioName; // for messages
    Scenario m_scenario;
    QList<ScenarioStep> m_prelude; // the dialogs the options open
    bool m_waitForPerson = false;
    bool m_localCluster = false;   // the engines answer, not the scenario
    QString m_jobCommand;
};

#endif // HOSTAPPLICATION_H
