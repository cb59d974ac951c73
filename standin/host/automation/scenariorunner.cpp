// SPDX-License-Identifier: BSD-3-Clause
#include "scenariorunner.h"

#include "clusterbackend.h"
#include "hostbridge.h"
#include "jsonvalues.h"
#include "transcript.h"
#include "userinput.h"
#include "widgetdump.h"
#include "windowwatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QThread>

#include <cstdio>
#include <cstdlib>

namespace {

// The widget of that name that the user can reach, if it is a T.
template<class T>
T *reachableAs(const WidgetFinder &finder, const QString &name, const char *what, QString *error)
{
    // The callers hand *error back as the result of their step, where an empty text means success,
    // so a null return has to come with a message.
    QWidget *widget = finder.reachable(name, error);
    if (!widget)
        return nullptr;
    T *typed = qobject_cast<T *>(widget);
    // The cast accepts subclasses, so a step asking for a QAbstractButton takes a push button, a
    // check box or a radio button alike.
    if (!typed)
        *error = QStringLiteral("%1 is not %2 (it is a %3)")
                         .arg(JsonValues::quoted(name), QLatin1String(what),
                              WidgetDump::className(widget));
    return typed;
}

constexpr int closedPollMs = 200;

} // namespace

// The bridge, the transcript and the watcher are held by reference, not owned: they have to
// outlive the runner.
ScenarioRunner::ScenarioRunner(HostBridge &bridge, Transcript &transcript,
                               const WindowWatcher &watcher, QObject *parent)
    : QObject(parent),
      m_bridge(bridge),
      m_transcript(transcript),
      m_watcher(watcher),
      m_finder(watcher)
{
    connect(&m_bridge, &HostBridge::answerFailed, this, &ScenarioRunner::fail);
    // A call the runtime refuses did not happen, although its caller goes on
    // as if it had: the scenario fails with the runtime's message.
    connect(&m_bridge, &HostBridge::callRefused, this, &ScenarioRunner::fail);
    // The timer is only prepared here. runNext() starts it once the steps have run out and the
    // host is to stay until its windows are closed.
    m_closedPoll.setInterval(closedPollMs);
    connect(&m_closedPoll, &QTimer::timeout, this, [this] {
        if (m_watcher.visibleWindows().isEmpty() && !m_bridge.cluster().isBusy())
            finish(0);
    });
}

ScenarioRunner::~ScenarioRunner() = default;

// Returns before any step has run: the first one waits for the event loop, so an ending can still
// be set after this call.
void ScenarioRunner::start(const QList<ScenarioStep> &steps, End end)
{
    m_steps = steps;
    m_end = end;
    m_next = 0;
    QTimer::singleShot(0, this, &ScenarioRunner::runNext);
}

// For failures that arrive by signal and carry no step number; m_current is still 0 if no step has
// started.
void ScenarioRunner::fail(const QString &message)
{
    failStep(m_current, message);
}

// Only the first failure counts. The error is written before finish(), which closes the
// transcript.
void ScenarioRunner::failStep(int number, const QString &message)
{
    if (m_finished)
        return;
    m_transcript.error(number, message);
    finish(1);
}

// Runs one step and re-enters itself through the timer. Say step 1 opens a modal dialog and step 2
// clicks in it: the timer for step 2 is set, perform() of step 1 blocks in the dialog's loop, that
// loop fires runNext() for step 2, and step 1 returns only after the dialog has closed.
void ScenarioRunner::runNext()
{
    // A timer set before the end can still fire, because the default ending returns when it only
    // asks the main loop to exit.
    if (m_finished)
        return;
    // The last step has set a timer as well, so this is reached even while that step is still
    // blocked in a modal window; finish() then runs inside the nested loop. An empty list gets
    // here on the first turn.
    if (m_next == m_steps.size()) {
        if (m_end == End::AfterLastStep)
            finish(0);
        else
            m_closedPoll.start();
        return;
    }
    // The index moves on before the step runs, so that a nested runNext() takes the following step
    // and not this one again.
    const ScenarioStep step = m_steps.at(m_next++);
    // Steps run inside a nested loop overwrite this, which is why the error below is reported with
    // step.number instead.
    m_current = step.number;
    // Due before the step runs: a step that opens a modal window returns only
    // when that window closes, and the next step has to run inside it.
    QTimer::singleShot(step.action == ScenarioStep::Action::Wait ? step.ms : 0, this,
                       &ScenarioRunner::runNext);
    const QString error = perform(step);
    // Later steps may have run meanwhile, inside a window this one opened.
    if (!error.isEmpty())
        failStep(step.number, error);
}

// Gives an empty string when the step succeeded, else the message for the transcript. A new action
// needs its case here, or it passes as done.
QString ScenarioRunner::perform(const ScenarioStep &step)
{
    using Action = ScenarioStep::Action;
    switch (step.action) {
    case Action::Command:
        return command(step);
    case Action::Click:
        return click(step);
    case Action::Button:
        return button(step);
    case Action::Type:
        return type(step);
    case Action::Choose:
        return choose(step);
    case Action::Check:
        return check(step);
    case Action::Key:
        return key(step);
    case Action::Close:
        return close(step);
    case Action::Answer:
        return answer(step);
    // The delay lies in the timer runNext() has already set: with ms at 500 the next step comes
    // 500 ms later, and the event loop keeps running meanwhile.
    case Action::Wait:
        return QString();
    case Action::Dump:
        return dump(step);
    case Action::Screenshot:
        return screenshot(step);
    case Action::Submit:
        return submit();
    }
    return QString();
}

QString ScenarioRunner::command(const ScenarioStep &step)
{
    if (!m_bridge.callCommand(step.target, step.param))
        return QStringLiteral("the runtime refused the call of %1")
                .arg(JsonValues::quoted(step.target));
    return QString();
}

QString ScenarioRunner::click(const ScenarioStep &step)
{
    QString error;
    auto *button = reachableAs<QAbstractButton>(m_finder, step.target, "a button", &error);
    if (button)
        UserInput::click(button);
    return error;
}

QString ScenarioRunner::button(const ScenarioStep &step)
{
    QWidget *front = m_watcher.frontWindow();
    // The cast of a null pointer is null, so this covers having no window at all as well as a
    // front window that is not a dialog.
    if (!qobject_cast<QDialog *>(front))
        return QStringLiteral("no dialog is open");
    // A dialog can hold several button boxes. The first one with the wanted standard button
    // decides, even if that button turns out to be unreachable.
    for (QDialogButtonBox *box : front->findChildren<QDialogButtonBox *>()) {
        QPushButton *pushButton = box->button(step.dialogButton);
        if (!pushButton)
            continue;
        const QString error = m_finder.whyUnreachable(pushButton, step.target);
        if (!error.isEmpty())
            return QStringLiteral("%1 of %2: %3")
                    .arg(step.target, WidgetDump::className(front), error);
        UserInput::click(pushButton);
        return QString();
    }
    return QStringLiteral("%1 has no %2 button").arg(WidgetDump::className(front), step.target);
}

QString ScenarioRunner::type(const ScenarioStep &step)
{
    QString error;
    auto *edit = reachableAs<QLineEdit>(m_finder, step.target, "a line edit", &error);
    if (!edit)
        return error;
    if (edit->isReadOnly())
        return QStringLiteral("%1 is read-only").arg(JsonValues::quoted(step.target));
    // Typing runs whatever is connected to the edit, which may delete it; the text is compared
    // only if the edit still exists.
    const QPointer<QLineEdit> guard(edit);
    UserInput::replaceText(edit, step.text);
    // A validator or length limit can drop characters: with a maximum length of 3, typing "12345"
    // leaves "123" and the step fails.
    if (guard && edit->text() != step.text)
        return QStringLiteral("%1 holds %2 after typing %3")
                .arg(JsonValues::quoted(step.target), JsonValues::quoted(edit->text()),
                     JsonValues::quoted(step.text));
    return QString();
}

QString ScenarioRunner::choose(const ScenarioStep &step)
{
    QString error;
    auto *combo = reachableAs<QComboBox>(m_finder, step.target, "a combo box", &error);
    if (!combo)
        return error;
    // The whole text has to match, case included: "Fast" does not find "fast". Among equal items
    // the first is taken.
    const int index = combo->findText(step.text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << JsonValues::quoted(combo->itemText(i));
        return QStringLiteral("%1 has no item %2 (it has %3)")
                .arg(JsonValues::quoted(step.target), JsonValues::quoted(step.text),
                     items.isEmpty() ? QStringLiteral("none") : items.join(QLatin1String(", ")));
    }
    // As when the user picks it from the pop-up list: the current item
    // changes first, then the combo box reports the item activated.
    const QPointer<QComboBox> guard(combo);
    combo->setCurrentIndex(index);
    if (guard)
        QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    // Tested again, since a slot run by the signal before may have deleted the combo box.
    if (guard)
        QMetaObject::invokeMethod(combo, "textActivated", Q_ARG(QString, step.text));
    return QString();
}

QString ScenarioRunner::check(const ScenarioStep &step)
{
    QString error;
    auto *button = reachableAs<QAbstractButton>(m_finder, step.target,
                                                "a check box or radio button", &error);
    if (!button)
        return error;
    if (!button->isCheckable())
        return QStringLiteral("%1 cannot be checked").arg(JsonValues::quoted(step.target));
    // A click toggles, so a button already in the wanted state must be left alone.
    if (button->isChecked() == step.checked)
        return QString();
    const QPointer<QAbstractButton> guard(button);
    UserInput::click(button);
    // Clicking the checked radio button of an exclusive group leaves it checked, so a step that
    // wants it unchecked fails here.
    if (guard && button->isChecked() != step.checked)
        return QStringLiteral("clicking %1 does not make it %2")
                .arg(JsonValues::quoted(step.target),
                     step.checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    return QString();
}

QString ScenarioRunner::key(const ScenarioStep &step)
{
    QWidget *front = m_watcher.frontWindow();
    if (!front)
        return QStringLiteral("no window is open to take the key");
    if (!front->isEnabled())
        return QStringLiteral("%1 is disabled and takes no keys").arg(WidgetDump::className(front));
    // The window remembers its focus widget even when that is hidden or disabled; the key then
    // goes to the window itself.
    QWidget *focus = front->focusWidget();
    QWidget *target = focus && focus->isVisible() && focus->isEnabled() ? focus : front;
    UserInput::pressKey(target, step.key);
    return QString();
}

QString ScenarioRunner::close(const ScenarioStep &step)
{
    QWidget *window = m_finder.windowOfClass(step.target);
    if (!window || !window->isVisible())
        return QStringLiteral("%1 is not open").arg(step.target);
    // A person could not get at a window behind a modal one, so the step fails unless the modal
    // window is the one to close.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != window)
        return QStringLiteral("%1 is behind the modal window %2")
                .arg(step.target, WidgetDump::className(modal));
    window->close();
    return QString();
}

QString ScenarioRunner::answer(const ScenarioStep &step)
{
    QMessageBox *box = m_watcher.openBox();
    if (!box)
        return QStringLiteral("no message box is open");
    // Null when the box does not have this standard button; the message then lists the buttons it
    // does have.
    QAbstractButton *pressed = box->button(step.boxButton);
    if (!pressed) {
        return QStringLiteral("the message box has no %1 button (it has %2)")
                .arg(step.target, WindowWatcher::buttonTexts(box).join(QLatin1String(", ")));
    }
    const QString error = m_finder.whyUnreachable(pressed, step.target);
    if (!error.isEmpty())
        return QStringLiteral("the message box: %1").arg(error);
    UserInput::click(pressed);
    return QString();
}

QString ScenarioRunner::dump(const ScenarioStep &step)
{
    // A target listed among the window classes is looked up as a window, any other as a widget's
    // name. Unlike the input steps, this does not ask whether the user can reach it.
    QWidget *widget = Scenario::windowClasses.contains(step.target)
            ? m_finder.windowOfClass(step.target)
            : m_finder.anyNamed(step.target);
    if (!widget)
        return QStringLiteral("no widget %1").arg(JsonValues::quoted(step.target));
    m_transcript.widget(WidgetDump::of(widget, step.target));
    return QString();
}

QString ScenarioRunner::screenshot(const ScenarioStep &step)
{
    QWidget *front = m_watcher.frontWindow();
    if (!front)
        return QStringLiteral("no window is visible to take a screenshot of");
    const QFileInfo file(step.target);
    // The result is not needed: if the folder cannot be made, saving fails and reports it. The
    // format is PNG whatever the file's suffix.
    QDir().mkpath(file.absolutePath());
    if (!front->grab().save(file.filePath(), "PNG"))
        return QStringLiteral("cannot write the screenshot %1")
                .arg(JsonValues::quoted(step.target));
    return QString();
}

QString ScenarioRunner::submit()
{
    // The text of the result serves as the step's error, so a submission fails the step when that
    // text is not empty.
    return m_bridge.cluster().submit().text;
}

void ScenarioRunner::finish(int code)
{
    if (m_finished)
        return;
    // Set before the bridge stops, so that a failure signalled while stopping neither writes an
    // error nor ends the host twice.
    m_finished = true;
    m_closedPoll.stop();
    // The plug-in hears nothing more; a submission under way still writes
    // what became of it before the transcript closes.
    m_bridge.stop();
    m_transcript.close();
    m_ending(code);
}

void ScenarioRunner::endProcess(int code)
{
    // std::_Exit() does not flush the C streams, so buffered output would be lost without this.
    // The loop level is 1 in the application's own loop and 2 inside a dialog opened from it.
    std::fflush(stdout);
    std::fflush(stderr);
    // From the main event loop the application ends as usual. Inside the
    // nested loop of a modal window, leaving each loop would let the plug-in
    // go on (exec() returns, a command writes its result), so the process
    // ends right here; nothing it holds needs saving.
    if (QThread::currentThread()->loopLevel() <= 1)
        QCoreApplication::exit(code);
    else
        std::_Exit(code);
}
