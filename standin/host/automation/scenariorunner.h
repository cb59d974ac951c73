// SPDX-License-Identifier: BSD-3-Clause
#ifndef SCENARIORUNNER_H
#define SCENARIORUNNER_H

#include "scenario.h"
#include "widgetfinder.h"

#include <QObject>
#include <QTimer>

#include <functional>

class HostBridge;
class Transcript;
class WindowWatcher;

// Plays the steps of a scenario, each on its own turn of the event loop: the
// next step is due before the current one starts, so that steps go on inside
// the nested event loop of a modal dialog or message box that a step opens.
class ScenarioRunner : public QObject
{
    Q_OBJECT
public:
    enum class End {
        AfterLastStep, // a scenario never waits for a person
        WhenWindowsClosed, // a person works with what the steps opened
    };

    ScenarioRunner(HostBridge &bridge, Transcript &transcript, const WindowWatcher &watcher,
                   QObject *parent = nullptr);
    ~ScenarioRunner() override;

    void start(const QList<ScenarioStep> &steps, End end);

    // How the host ends, given the exit code; by default it leaves the event
    // loop, or the process at once from inside a nested loop.
    void setEnding(std::function<void(int code)> ending) { m_ending = std::move(ending); }

    // Ends the host with code 1 after an error event for the step that ran
    // last (an answer fails while the steps wait).
    void fail(const QString &message);

private:
    void failStep(int number, const QString &message);
    void runNext();
    QString perform(const ScenarioStep &step);
    QString command(const ScenarioStep &step);
    QString click(const ScenarioStep &step);
    QString button(const ScenarioStep &step);
    QString type(const ScenarioStep &step);
    QString choose(const ScenarioStep &step);
    QString check(const ScenarioStep &step);
    QString key(const ScenarioStep &step);
    QString close(const ScenarioStep &step);
    QString answer(const ScenarioStep &step);
    QString dump(const ScenarioStep &step);
    QString screenshot(const ScenarioStep &step);
    QString submit();
    // Ends the host at once, from whatever depth of nested event loops.
    void finish(int code);
    static void endProcess(int code);

    HostBridge &m_bridge;
    Transcript &m_transcript;
    const WindowWatcher &m_watcher;
    WidgetFinder m_finder;
    QList<ScenarioStep> m_steps;
    End m_end = End::AfterLastStep;
    qsizetype m_next = 0;
    int m_current = 0;
    bool m_finished = false;
    QTimer m_closedPoll;
    std::function<void(int)> m_ending = &ScenarioRunner::endProcess;
};

#endif // SCENARIORUNNER_H
