// SPDX-License-Identifier: BSD-3-Clause
// What plays a scenario: the runner inside modal loops and its errors, what
// the host sees of windows and widgets, and a person's clicks and typing.

#include "hostbridge.h"
#include "hostfixtures.h"
#include "jsonvalues.h"
#include "scenario.h"
#include "scenariorunner.h"
#include "transcript.h"
#include "userinput.h"
#include "widgetdump.h"
#include "windowwatcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace HostFixtures;

namespace {

// The host's pieces around a runner that reports how it ends instead of
// ending the process.
struct RunnerFixture
{
    // The order of the members matters: each initializer below uses members declared above it, and
    // they are destroyed in reverse, so the runner goes before the objects it was given.
    CapturedOutput output;
    Transcript transcript{ output.file() };
    HostBridge functions{ transcript, canned() };
    WindowWatcher watcher;
    ScenarioRunner runner{ functions, transcript, watcher };
    // -1 means that the runner has not ended, as long as no scenario ends with that code.
    int code = -1;

    RunnerFixture()
    {
        // A test that sets its own ending replaces this one and has to store the code itself.
        runner.setEnding([this](int c) { code = c; });
    }
    // Returns false, with the parse error as a warning, when the JSON is not a valid scenario;
    // nothing is started then. Tests wrap the call in QVERIFY.
    bool play(const QByteArray &json, ScenarioRunner::End end = ScenarioRunner::End::AfterLastStep)
    {
        Scenario scenario;
        QString error;
        if (!scenario.parse(json, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // The answers have to be in place before start(), so that the first step can already rely
        // on them.
        functions.setCluster(canned(scenario.answers));
        runner.start(scenario.steps, end);
        return true;
    }
};

} // namespace

// Each test builds its own runner or widgets, so none depends on what another left behind. The
// runtime set up in initTestCase() is what they share.
class tst_HostAutomation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shouldRunStepsInsideAModalLoopAndEndAfterTheLast();
    void shouldEndWithAnErrorEventWhenAStepCannotBeDone();
    void shouldEndWithAnErrorEventWhenTheRuntimeRefusesACall();
    void shouldWaitForAPersonUntilEveryWindowIsClosed();

    void shouldReportEachBoxAndKnowTheWindowInFront();
    void shouldDumpWhatAPersonSees();
    void shouldClickTheIndicatorOfAStretchedCheckBox();
    void shouldTypeTextOverTheWholeLineEdit();
};

void tst_HostAutomation::initTestCase()
{
    // QtTest runs this slot before the tests, and when it fails they are not run.
    QVERIFY(initializeRuntime());
}

void tst_HostAutomation::shouldRunStepsInsideAModalLoopAndEndAfterTheLast()
{
    RunnerFixture f;
    // The host would end the process here; the test notes what was running
    // and closes the dialog so that its own loop comes back.
    QString runningAtTheEnd;
    f.runner.setEnding([&](int code) {
        f.code = code;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            runningAtTheEnd = modal->objectName();
            // The close is queued so that it happens in the dialog's loop after this callback has
            // returned. With the dialog as context, the timer is dropped if the dialog goes away
            // first.
            QTimer::singleShot(0, modal, &QWidget::close);
        }
    });
    // The first test_modal blocks in its own loop, so the dump and the click have to run from
    // inside it. The click on "doneButton" ends that dialog, which lets its return be written
    // before the echo of 3. The second dialog gets no click and is still open when the wait of 30
    // is over.
    const QByteArray scenario =
            R"({"answers": {"PvmBridge_haltCluster": {"command": "test_echo", "param": 5, "after": 50}},
                                    "steps": [{"command": "test_modal"}, {"dump": "doneButton"},
                                              {"click": "doneButton"}, {"command": "test_echo", "param": 3},
                                              {"command": "test_modal"}, {"wait": 30}]})";
    QVERIFY(f.play(scenario));
    // The last step leaves a dialog running: the scenario ends all the same,
    // from inside the dialog's loop.
    QTRY_COMPARE(f.code, 0);
    QCOMPARE(runningAtTheEnd, QStringLiteral("modalDialog"));
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The second dialog's return comes after the end and is not written.
    const QStringList expected = {
        R"({"event":"widget","name":"doneButton","class":"QPushButton","visible":true,"enabled":true,"text":"Done"})",
        R"({"event":"return","command":"test_modal","value":1})",
        R"({"event":"return","command":"test_echo","value":3})",
    };
    // The lines are compared in order, so the widget event has to come ahead of the first dialog's
    // return.
    QCOMPARE(f.output.lines(), expected);
}

void tst_HostAutomation::shouldEndWithAnErrorEventWhenAStepCannotBeDone()
{
    RunnerFixture f;
    f.runner.setEnding([&](int code) {
        f.code = code;
        if (QWidget *modal = QApplication::activeModalWidget())
            QTimer::singleShot(0, modal, &QWidget::close);
    });
    // Step 2 names a widget that doesn't exist. Step 3 would close the dialog, but the scenario
    // must end before it, so the dialog is left for the ending above to close.
    QVERIFY(f.play(
            R"({"steps": [{"command": "test_modal"}, {"click": "nowhere"}, {"click": "doneButton"}]})"));
    QTRY_COMPARE(f.code, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    const QStringList expected = {
        R"({"event":"error","step":2,"message":"no widget \"nowhere\" in a visible window"})",
    };
    // Steps count from 1 in the error event. It must be the only line: the dialog closes after the
    // end, and its return is not written.
    QCOMPARE(f.output.lines(), expected);
}

void tst_HostAutomation::shouldEndWithAnErrorEventWhenTheRuntimeRefusesACall()
{
    // Each answer calls the command that asks again, until the runtime
    // refuses the call that would nest too deep.
    RunnerFixture f;
    QVERIFY(f.play(R"({"steps": [{"command": "test_ask_host"}],
                       "answers": {"ZedazoDeSetup_requestHostData": {"command": "test_ask_host", "after": "during"}}})"));
    QTRY_COMPARE(f.code, 1);
    // Only the error events are compared, since what the nested calls write besides is not the
    // point here. Exactly one line must be left, so the refusal is reported once and not again at
    // every level on the way out.
    const QStringList errors = f.output.lines().filter(QStringLiteral(R"("event":"error")"));
    const QStringList expected = {
        R"({"event":"error","step":1,"message":"ryx: call of command test_ask_host refused: calls nest deeper than 200"})",
    };
    QCOMPARE(errors, expected);
}

void tst_HostAutomation::shouldWaitForAPersonUntilEveryWindowIsClosed()
{
    RunnerFixture f;
    QWidget window;
    window.show();
    QVERIFY(f.play(R"({"steps": [{"dump": "nothing here"}]})",
                   ScenarioRunner::End::WhenWindowsClosed));
    // The window is still open at this point, so the code 1 comes from the failed dump and not
    // from closing windows.
    QTRY_COMPARE(f.code, 1); // a failing step ends a demo too
    RunnerFixture g;
    QVERIFY(g.play(R"({"steps": []})", ScenarioRunner::End::WhenWindowsClosed));
    // With no steps to play, only the open window keeps g from ending. The pause gives a wrong
    // early end time to happen before the code is checked to be still -1.
    QTest::qWait(300);
    QCOMPARE(g.code, -1);
    window.close();
    QTRY_COMPARE(g.code, 0);
}

void tst_HostAutomation::shouldReportEachBoxAndKnowTheWindowInFront()
{
    WindowWatcher watcher;
    QWidget first, second;
    first.show();
    second.show();
    // The window shown last counts as the one in front.
    QCOMPARE(watcher.frontWindow(), &second);
    first.show(); // already visible: no new Show, the order stays
    QCOMPARE(watcher.frontWindow(), &second);
    // Hiding the front window makes the one shown before it the front one again.
    second.hide();
    QCOMPARE(watcher.frontWindow(), &first);

    QStringList seen;
    QWidget *frontDuringBox = nullptr;
    QMessageBox *openDuringBox = nullptr;
    connect(&watcher, &WindowWatcher::boxShown, this, [&](QMessageBox *box) {
        seen = WindowWatcher::buttonTexts(box);
        // The checks wait for the box's own loop, where the box is open for certain. The pointer
        // is captured by value because the slot's parameter is gone by the time the timer fires;
        // the locals captured by reference outlive exec().
        QTimer::singleShot(0, box, [&, box] {
            frontDuringBox = watcher.frontWindow();
            openDuringBox = watcher.openBox();
            box->button(QMessageBox::No)->click();
        });
    });
    QMessageBox box(QMessageBox::Warning, QStringLiteral("ZedAzo"), QStringLiteral("Sure?"),
                    QMessageBox::Yes | QMessageBox::No, &first);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
    // "&&" stands for a real ampersand and a single "&" marks the shortcut key, so this text must
    // be reported as "Save & Quit". Just removing every "&" would lose the real one.
    box.button(QMessageBox::No)->setText(QStringLiteral("Save && &Quit"));
    // The new text doesn't change the button's role: exec() still returns No for it.
    QCOMPARE(box.exec(), int(QMessageBox::No));
    QCOMPARE(seen, QStringList({ QStringLiteral("Yes"), QStringLiteral("Save & Quit") }));
    QCOMPARE(frontDuringBox, &box);
    QCOMPARE(openDuringBox, &box);
    QCOMPARE(watcher.openBox(), nullptr);
    QCOMPARE(watcher.frontWindow(), &first);
}

void tst_HostAutomation::shouldDumpWhatAPersonSees()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Setup"));
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit(QStringLiteral("/scratch"), &window);
    auto *box = new QCheckBox(QStringLiteral("Notify"), &window);
    auto *combo = new QComboBox(&window);
    auto *stack = new QStackedWidget(&window);
    auto *hidden = new QPushButton(QStringLiteral("Check"), &window);
    for (QWidget *w :
         { static_cast<QWidget *>(edit), static_cast<QWidget *>(box), static_cast<QWidget *>(combo),
           static_cast<QWidget *>(stack), static_cast<QWidget *>(hidden) })
        layout->addWidget(w);
    box->setChecked(true);
    edit->setEnabled(false);
    edit->setToolTip(QStringLiteral("where files go"));
    stack->addWidget(new QWidget);
    stack->addWidget(new QWidget);
    // Pages count from 0, so the second page is expected as "page":1 below.
    stack->setCurrentIndex(1);
    hidden->hide();

    // The name is passed in, as these widgets have no object name; every line below therefore
    // starts with "w".
    auto line = [](const QWidget *w) {
        return QString::fromUtf8(JsonValues::write(WidgetDump::of(w, QStringLiteral("w"))));
    };
    // Before the window is shown, "visible" says what shows once it is.
    QCOMPARE(
            line(edit),
            QStringLiteral(
                    R"({"name":"w","class":"QLineEdit","visible":true,"enabled":false,"text":"/scratch","toolTip":"where files go"})"));
    QCOMPARE(
            line(box),
            QStringLiteral(
                    R"({"name":"w","class":"QCheckBox","visible":true,"enabled":true,"text":"Notify","checked":true})"));
    // An empty combo box has no current item, which is written as null.
    QCOMPARE(
            line(combo),
            QStringLiteral(
                    R"({"name":"w","class":"QComboBox","visible":true,"enabled":true,"items":[],"current":null})"));
    // The first item added to an empty combo box becomes the current one. Its text is empty, so
    // "current" must now be "" and not null: an empty choice and no choice stay distinct.
    combo->addItems({ QString(), QStringLiteral("long") });
    QCOMPARE(
            line(combo),
            QStringLiteral(
                    R"({"name":"w","class":"QComboBox","visible":true,"enabled":true,"items":["","long"],"current":""})"));
    QCOMPARE(
            line(stack),
            QStringLiteral(
                    R"({"name":"w","class":"QStackedWidget","visible":true,"enabled":true,"page":1})"));
    // This button was hidden itself, so it is not visible even though its siblings in the same
    // unshown window are.
    QCOMPARE(
            line(hidden),
            QStringLiteral(
                    R"({"name":"w","class":"QPushButton","visible":false,"enabled":true,"text":"Check"})"));
    // The window was never shown, so for itself "visible" is false, unlike for its children.
    QCOMPARE(
            line(&window),
            QStringLiteral(
                    R"({"name":"w","class":"QWidget","visible":false,"enabled":true,"title":"Setup","modal":false})"));
}

void tst_HostAutomation::shouldClickTheIndicatorOfAStretchedCheckBox()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QCheckBox(QStringLiteral("e"), &window);
    layout->addWidget(box);
    // The layout stretches the box to nearly 600 pixels while its label is one letter. A check box
    // reacts only to clicks on its indicator and label, so a click in the middle of the widget
    // would miss.
    window.resize(600, 80);
    window.show();
    int clicks = 0;
    connect(box, &QCheckBox::clicked, this, [&clicks] { ++clicks; });
    UserInput::click(box);
    QCOMPARE(clicks, 1);
    QVERIFY(box->isChecked());
    box->setEnabled(false);
    UserInput::click(box);
    // The disabled box must ignore the click, so the count stays at 1.
    QCOMPARE(clicks, 1);
}

void tst_HostAutomation::shouldTypeTextOverTheWholeLineEdit()
{
    QLineEdit edit(QStringLiteral("old text"));
    edit.show();
    QStringList edits;
    // textEdited is sent for a user's edits but not for setText(), so the list stays empty if the
    // text is merely set.
    connect(&edit, &QLineEdit::textEdited, this, [&edits](const QString &text) { edits << text; });
    // The emoji lies outside the basic plane and takes two QChars, which must arrive as one whole
    // character.
    UserInput::replaceText(&edit, QStringLiteral("Grüße 😀"));
    QCOMPARE(edit.text(), QStringLiteral("Grüße 😀"));
    // The first edit is already "G" alone, so the old text was replaced by the first key and not
    // cleared in a step of its own.
    QCOMPARE(edits.first(), QStringLiteral("G")); // typed, key by key
    // An empty text has no key to type, yet the old content must still go.
    UserInput::replaceText(&edit, QString());
    QCOMPARE(edit.text(), QString());
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_HostAutomation)
#include "tst_host_automation.moc"
