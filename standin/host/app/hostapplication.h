// SPDX-License-Identifier: BSD-3-Clause
#ifndef HOSTAPPLICATION_H
#define HOSTAPPLICATION_H

#include "scenario.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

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
    // What the command line asks for, before any file is read.
    struct Options
    {
        QString pluginPath; // empty: where the host looks by default
        bool trace = false;
        QString language; // of the translation to install, or empty
        QList<QPair<QString, QString>> openers; // command, list file, in the order they run
        QString scenarioFile; // empty: the tour or the demo
        std::optional<bool> localCluster; // --cluster: local or none
        QString jobCommand; // what a submitted job runs
        QString outputFolder; // --output: for the screenshots and the transcript
    };

    // Null after a message when the command line is wrong; --help and
    // --version end the program here.
    static std::optional<Options> parseOptions(const QStringList &arguments);
    // Reads the files the options name and chooses the scenario: the one
    // given, else the tour without a display and nothing to open, else the
    // demo. False after a message naming the file at fault.
    bool choosePlay(const Options &options);
    bool readList(const QString &fileName, QVariant *list);
    bool readScenario(const QString &fileName, Scenario *scenario);
    // The folder the screenshots and the transcript go into: the one the
    // person named, else for the built-in tour a new private one in the
    // temporary folder, else none (the transcript on standard output, the
    // scenario's paths as they are). False after a message.
    bool chooseOutputFolder(const QString &named);

    QString m_pluginPath;
    QString m_language; // of the translation to install, or empty
    bool m_trace = false;
    QString m_scenarioName; // for messages
    Scenario m_scenario;
    QList<ScenarioStep> m_prelude; // the dialogs the options open
    bool m_waitForPerson = false;
    bool m_localCluster = false; // the engines answer, not the scenario
    QString m_jobCommand;
    QString m_outputFolder; // empty: standard output and the scenario's own paths
    bool m_madeOutputFolder = false; // a new one in the temporary folder
};

#endif // HOSTAPPLICATION_H
