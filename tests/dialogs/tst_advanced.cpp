// SPDX-License-Identifier: BSD-3-Clause
// The advanced job setup dialog, driven as the host drives it: through the
// plug-in's command table, with the fake host answering the save callback.
#include "combosignals.h"
#include "dialogtesting.h"
#include "exports.h"
#include "fakehost.h"
#include "formdump.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "setuplist.h"
#include "tracelines.h"
#include "ui_qeladvancedsimsetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QtTest>

#include <functional>

namespace {

// Runs the plug-in's advanced job setup dialog against a fake host and checks what the user sees,
// what the host receives and what is traced. Tests of the command build a SetupList and hand it to
// runDialog, which blocks in the dialog's modal loop while a lambda plays the user; afterwards
// they compare the lists the fake host recorded. Those runs share the one dialog object the
// plug-in keeps, so widget state carries over from call to call, and tests that need untouched
// widgets create a dialog of their own. A warning box opens a nested loop inside the Ok click, so
// its answer has to be arranged before that click.
const char *const callDialog = "zedazo_deAdvancedSetup_call_dialog";
// The name under which the dialog hands its list to the host. Tests hook it with answerDuring to
// look at the dialog, or call back into it, while a save is still going on.
const QString saveCallback = QStringLiteral("zedazoDeSetup_save_from_dialog_cb");
// Compared as a whole with the text the host was asked to show, so both line breaks count, the one
// in the middle and the one at the end.
const QString badListMessage = QStringLiteral(
        "The start after jobs field does not\nhave the correct ['j1','j2'] format\n");

// Answers 0 to each registration and keeps nothing of it. The tests reach the command through
// FakeHost::command, not through this object.
class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 0; }
    int addLanguage(const char *) override { return 0; }
};

using DialogTesting::pressInNextBox;

// What came of one "zedazo_deAdvancedSetup_call_dialog".
struct Run
{
    // A value outside the 0 and 1 the tests expect, so a result that was never set can't pass for
    // a cancelled or an accepted dialog.
    int result = -1000;
    bool driven = false; // the steps ran inside the dialog's exec()
    bool leftOpen = false; // the steps returned with the dialog still open
    // Says that the steps ran and closed the dialog themselves, not how they closed it: Ok and
    // Cancel both count, and `result` tells them apart.
    bool complete() const { return driven && !leftOpen; }
};

// Calls the command with `list` and runs `drive` inside the dialog's modal
// loop, once the dialog is the active window. A driver that returns with the
// dialog still open (a failed check returns early) has it closed for it, so
// a failing test never hangs.
Run runDialog(const SetupList &list, const std::function<void(QelAdvancedSimSetup *)> &drive)
{
    // The driver must exist before the command is issued, because the command comes back only once
    // the dialog has closed. Capturing `drive` by reference is fine for the same reason: the
    // lambda runs while this function is still on the stack.
    DialogTesting::ModalDriver driver(QelAdvancedSimSetup::staticMetaObject, [&](QWidget *window) {
        // The cast relies on the driver picking its window by the meta object given above.
        auto *dialog = static_cast<QelAdvancedSimSetup *>(window);
        // Key clicks and QApplication::focusWidget() depend on an active window, so the steps wait
        // for it. If it never comes, the failure is recorded, `drive` is skipped and the dialog is
        // still open when the lambda returns, which `leftOpen` then reports.
        if (QTest::qWaitForWindowActive(dialog))
            drive(dialog);
        else
            QTest::qFail("the dialog never became the active window", __FILE__, __LINE__);
    });
    Run run;
    // Blocks for the whole life of the modal dialog; the lambda above runs inside this call. The
    // driver's two flags are therefore read only after it.
    run.result = FakeHost::intResult(FakeHost::command(callDialog, { list.toRyx() }));
    run.driven = driver.ran();
    run.leftOpen = driver.leftOpen();
    return run;
}

// Whether a run went to its end by Ok and sent the host exactly one list,
// which lands in `sent`; when not, the test fails with the reason.
bool sentOneList(const Run &run, const FakeHost &host, SetupList *sent)
{
    // The host's records are not emptied between two runs in one test, so a test that runs the
    // dialog twice must cancel the first run to end up with exactly one list here.
    const QList<SetupList> saved = host.saved();
    // The first condition that holds gives the message, going from cause to effect: a dialog that
    // was never driven also has no accepted result and no saved list, and naming those would hide
    // the real reason.
    const char *problem = !run.driven ? "the dialog never ran its steps"
            : run.leftOpen            ? "the steps left the dialog open"
            : run.result != 1         ? "the dialog was not accepted"
            : saved.size() != 1       ? "the host did not receive exactly one list"
                                      : nullptr;
    if (problem) {
        // qFail only marks the test as failed and does not leave it, so callers have to return on
        // false. Otherwise they would go on to compare a `sent` that was never filled.
        QTest::qFail(problem, __FILE__, __LINE__);
        return false;
    }
    *sent = saved.front();
    return true;
}

template<typename T>
T *child(QWidget *dialog, const char *name)
{
    return DialogTesting::find<T>(dialog, name);
}

// Sends a real mouse click, so the dialog has to be on screen; tests with a dialog that is never
// shown use click() instead. When Ok leads to a warning, this call returns only after the box has
// been dismissed.
void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(DialogTesting::boxButton(dialog, which), Qt::LeftButton);
}

// Clicks a radio button on its indicator: a radio button only answers
// clicks on its indicator and text, not on the rest of its grid cell.
void clickRadio(QRadioButton *button)
{
    QStyleOptionButton option;
    // Gives the style the button's rectangle, state and layout direction, from which it works out
    // where the indicator lies.
    option.initFrom(button);
    const QRect indicator =
            button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    // Without a position QTest clicks the middle of the widget, which in a wide grid cell can lie
    // beyond the text, and the button would stay as it was.
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
}

QString fieldText(QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name)->text();
}

// A list with distinct values in every field the dialog shows.
SetupList jobList()
{
    SetupList list;
    // Start mode 3 is the one for which Ok checks the jobs, so the list below has to be well
    // formed for a plain Ok to go through. Fields not set here keep SetupList's own sample values,
    // among them the job name "tran_sweep" and the queue "long" that later tests count on.
    list.startMode = 3;
    list.startAtTime = QStringLiteral("12:00");
    list.startAfterJobs = QStringLiteral("['j1','j2']");
    list.expireMode = 2;
    list.expireAtTime = QStringLiteral("2h");
    // 2 is Qt::Checked. A box that comes back checked is saved with this value, so the list can be
    // compared unchanged after a round trip.
    list.resourceStringState = 2;
    list.shellCmdAtFinishState = 2;
    return list;
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot with a _data partner
// once per row. Since the plug-in's dialog lives through all of them, a test must not assume how
// the previous one left its buttons and fields.
class TestAdvancedSimSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // The form
    void formMatchesItsDump();
    void formKeepsAnObjectNameGivenBefore();
    void formTextsAreTranslatedInTheirContexts();
    void freshDialogIsEmptyEnabledAndTraced();

    // Ok and the jobs check
    void jobListPattern_data();
    void jobListPattern();
    void okWithStartMode_data();
    void okWithStartMode();
    void badJobListKeepsDialogOpenWithEntries();
    void okTracesEachStep();
    void cancelSendsNothing_data();
    void cancelSendsNothing();
    void helpOnlyTraces();

    // Loading
    void loadsStartAndExpireModes_data();
    void loadsStartAndExpireModes();
    void modesStayWhenNoButtonIsChecked();
    void queueCombo_data();
    void queueCombo();
    void queueComboReloadSignals_data();
    void queueComboReloadSignals();
    void shellCommandRowHiddenYetSentBack_data();
    void shellCommandRowHiddenYetSentBack();
    void unchangedOkSendsBackWhatCame_data();
    void unchangedOkSendsBackWhatCame();

    // Records and calls back into the plug-in
    void okWithoutRecordSendsFreshRecord();
    void secondCallWhileRunningIsRefused_data();
    void secondCallWhileRunningIsRefused();
    void recordSurvivesReloadDuringSave();

private:
    // A member and not a local of initTestCase, so the address given to the plug-in stays valid
    // for as long as the tests run.
    Registry registry;
    FakeHost host;
};

void TestAdvancedSimSetup::initTestCase()
{
    // Has to come first: the line after it checks the global plug-in pointer, and the later tests
    // reach the shared dialog through that pointer.
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
    // Created here, so that the trace of every test starts with its own call.
    QVERIFY(qelSimDlgsPlugin->advancedSimSetupDialog());
}

void TestAdvancedSimSetup::cleanup()
{
    // QtTest calls cleanup after each data row too, not just after each function, so every row
    // starts with a hidden dialog and an empty host.
    QelAdvancedSimSetup *dialog = qelSimDlgsPlugin->advancedSimSetupDialog();
    DialogTesting::checkNoWindowLeft({ dialog });
    // Tests count the calls and boxes from zero, for example one saved list per row, so leftovers
    // from one row would fail the next.
    host.clear();
    QVERIFY(!dialog->isVisible());
}

// ---------------------------------------------------------------- the form

void TestAdvancedSimSetup::formMatchesItsDump()
{
    // Regenerate the dump, when the form was changed on purpose, by copying
    // the one the test wrote over the committed one.
    const QelAdvancedSimSetup dialog;
    // An empty report means the two dumps agree; otherwise the report itself becomes the failure
    // message. The dialog is a new one, because a loaded one would also show the texts and hidden
    // rows of earlier tests.
    const QString report =
            FormDump::compare(&dialog, QStringLiteral(QELSIM_FORMS_DIR "/qeladvancedsimsetup.txt"),
                              QStringLiteral(QELSIM_FORMS_OUT "/qeladvancedsimsetup.txt"));
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

void TestAdvancedSimSetup::formKeepsAnObjectNameGivenBefore()
{
    QDialog named;
    // The name is set before setupUi, which gives the form's own name only to a widget that has
    // none yet.
    named.setObjectName(QStringLiteral("hostDialog"));
    Ui::QelAdvancedSimSetupClass form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("hostDialog"));
    // The button box belongs to the group box and not directly to the dialog, so code that looks
    // for it among the dialog's direct children won't find it.
    QCOMPARE(form.buttonBox->parent(), form.groupBox);
}

void TestAdvancedSimSetup::formTextsAreTranslatedInTheirContexts()
{
    DialogTesting::checkTranslationContexts<QelAdvancedSimSetup>(
            { QStringLiteral("QelAdvancedSimSetup"), QStringLiteral("Job name"),
              QStringLiteral("list of jobs to wait for\nFormat ['j1','j2']") });
}

void TestAdvancedSimSetup::freshDialogIsEmptyEnabledAndTraced()
{
    // Installed before the dialog is built so that it catches the constructor's line. The inner
    // block then ends the dialog's life while the trace is still listening, which is what lets the
    // last check see the delete line.
    TraceLines trace;
    {
        QelAdvancedSimSetup dialog;
        // The comparison covers the whole list, so the constructor may trace this one line and
        // nothing else. The load's own line must not show up here.
        QCOMPARE(trace.lines, QStringList{ QStringLiteral("qeladvancedsimsetup dialog create\n") });
        // Combos are filled by a load and not by the form; a queue or simulation type offered
        // before any load would have no host list behind it.
        for (QComboBox *combo : dialog.findChildren<QComboBox *>())
            QCOMPARE(combo->count(), 0);
        const QList<QLineEdit *> fields = dialog.findChildren<QLineEdit *>();
        for (QLineEdit *field : fields) {
            // The three conditions share one check, with the object name as message, since in a
            // loop the line number alone would not tell which field failed.
            QVERIFY2(field->text().isEmpty() && field->isEnabled() && !field->isReadOnly(),
                     qPrintable(field->objectName()));
        }
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            if (button->isCheckable())
                QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
        }
        // isHidden() is asked instead of isVisible(), because in a dialog that was never shown no
        // child is visible. The row is still there at this point; shellCommandRowHiddenYetSentBack
        // finds it hidden once a list has been loaded and the dialog shown.
        QVERIFY(!child<QWidget>(&dialog, "shellCmdAtFinishLabelAdvanced")->isHidden());
        QVERIFY(!child<QWidget>(&dialog, "shellCmdAtFinishCheckBoxAdvanced")->isHidden());
        QVERIFY(!child<QWidget>(&dialog, "shellCmdAtFinishFieldAdvanced")->isHidden());
    }
    QCOMPARE(trace.lines.last(), QStringLiteral("qeladvancedsimsetup dialog delete\n"));
}

// ---------------------------------------------------------------- Ok and the jobs check

void TestAdvancedSimSetup::jobListPattern_data()
{
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<bool>("passes");

    QTest::newRow("two names as in the tool tip") << QStringLiteral("['j1','j2']") << true;
    QTest::newRow("one name") << QStringLiteral("['j1']") << true;
    QTest::newRow("three names") << QStringLiteral("['a','b','c']") << true;
    QTest::newRow("names with blanks") << QStringLiteral("['job one','job two']") << true;
    QTest::newRow("blanks around brackets, names, commas")
            << QStringLiteral("  [ 'j1' , 'j2' ]  ") << true;
    // White space is more than the blank: tabs and line breaks are accepted between the parts and
    // also after the closing bracket.
    QTest::newRow("tabs and line breaks as white space")
            << QStringLiteral("[\t'j1',\n'j2'\t]\n") << true;
    QTest::newRow("no-break and ideographic spaces as white space")
            << QStringLiteral("\u00a0['j1',\u3000'j2']\u00a0") << true;
    // Inside single quotes, brackets and double quotes are plain characters of the name. A comma
    // is not, as the row "comma inside a name" shows.
    QTest::newRow("brackets and double quotes inside a name")
            << QStringLiteral("['[a]\"b\"']") << true;
    QTest::newRow("one-letter name") << QStringLiteral("['x']") << true;

    QTest::newRow("empty brackets") << QStringLiteral("[]") << false;
    QTest::newRow("blank in brackets") << QStringLiteral("[ ]") << false;
    QTest::newRow("empty name") << QStringLiteral("['']") << false;
    QTest::newRow("trailing comma") << QStringLiteral("['j1',]") << false;
    QTest::newRow("leading comma") << QStringLiteral("[,'j1']") << false;
    QTest::newRow("no brackets") << QStringLiteral("'j1','j2'") << false;
    QTest::newRow("no closing bracket") << QStringLiteral("['j1','j2'") << false;
    QTest::newRow("no quotes") << QStringLiteral("[j1,j2]") << false;
    QTest::newRow("bare name") << QStringLiteral("j1") << false;
    QTest::newRow("double quotes") << QStringLiteral("[\"j1\",\"j2\"]") << false;
    // Would be one name if commas were allowed between the quotes. Refusing it catches the likely
    // slip of quoting the whole list once instead of each name.
    QTest::newRow("comma inside a name") << QStringLiteral("['j1,j2']") << false;
    QTest::newRow("names without a comma") << QStringLiteral("['j1' 'j2']") << false;
    QTest::newRow("text after the list") << QStringLiteral("['j1'] now") << false;
    QTest::newRow("text before the list") << QStringLiteral("after ['j1']") << false;
    QTest::newRow("two lists") << QStringLiteral("['j1'],['j2']") << false;
    // Not the same as an empty field: three blanks are refused here, while okWithStartMode shows
    // that an entirely empty list passes under "After job(s)".
    QTest::newRow("only blanks") << QStringLiteral("   ") << false;
}

// The list typed under "After job(s)" is checked on Ok: a list that passes
// reaches the host, one that fails gets the warning and nothing is sent.
void TestAdvancedSimSetup::jobListPattern()
{
    QFETCH(QString, jobs);
    QFETCH(bool, passes);
    // The test host sends its texts in UTF-8 and the plug-in reads them in the
    // local 8-bit encoding: a list with other than ASCII reads as written
    // only where that is UTF-8 (not in Windows' code page 1252).
    if (QString::fromLocal8Bit(jobs.toUtf8()) != jobs)
        QSKIP("The local 8-bit encoding is not UTF-8 here.");

    SetupList list = jobList();
    list.startAfterJobs = jobs;
    // Arranged before the dialog runs, since the warning blocks inside the Ok click and nothing
    // after that click could answer it. For a list that passes no box comes, and ran() stays
    // false.
    const auto box = pressInNextBox(QMessageBox::Ok);
    bool openAfterOk = false;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        press(dialog, QDialogButtonBox::Ok);
        // Ok on a good list has closed the dialog by now. On a bad one it is still open and has to
        // be cancelled, which is why those rows expect the result 0.
        openAfterOk = dialog->isVisible();
        if (openAfterOk)
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.complete());
    QCOMPARE(box->ran(), !passes);
    if (passes) {
        QCOMPARE(run.result, 1);
        QVERIFY(host.boxes.isEmpty());
        QCOMPARE(host.saved().size(), 1);
        // The text must reach the host exactly as typed, outer blanks and line breaks included:
        // the check does not trim or rewrite the list.
        QCOMPARE(host.saved().front().startAfterJobs, jobs);
    } else {
        QCOMPARE(run.result, 0);
        QVERIFY(openAfterOk);
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes.front().text, badListMessage);
        // No calls at all, so the dialog did not try to save before the check turned the list
        // down.
        QVERIFY(host.calls.isEmpty());
    }
}

void TestAdvancedSimSetup::okWithStartMode_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<int>("startMode");
    QTest::addColumn<bool>("warned");

    const QString now = QStringLiteral("startNowRadioAdvanced");
    const QString atTime = QStringLiteral("startAtTimeRadioAdvanced");
    const QString after = QStringLiteral("startAfterJobsRadioAdvanced");
    QTest::newRow("now, valid list") << now << QStringLiteral("['j1','j2']") << 1 << false;
    QTest::newRow("now, invalid list is saved as typed")
            << now << QStringLiteral("j1") << 1 << false;
    // Pairs with the empty list under "After job(s)" at the end: an empty list passes in all three
    // modes, so the format is asked for only once something has been typed.
    QTest::newRow("now, empty list") << now << QString() << 1 << false;
    QTest::newRow("at time, valid list") << atTime << QStringLiteral("['j1','j2']") << 2 << false;
    QTest::newRow("at time, invalid list is saved as typed")
            << atTime << QStringLiteral("j1") << 2 << false;
    QTest::newRow("at time, empty list") << atTime << QString() << 2 << false;
    QTest::newRow("after jobs, valid list") << after << QStringLiteral("['j1','j2']") << 3 << false;
    QTest::newRow("after jobs, invalid list is refused")
            << after << QStringLiteral("j1") << 3 << true;
    QTest::newRow("after jobs, empty list") << after << QString() << 3 << false;
}

// The user picks the start mode in the dialog; only "After job(s)" checks
// the list, and the texts are saved whichever mode is chosen.
void TestAdvancedSimSetup::okWithStartMode()
{
    QFETCH(QString, button);
    QFETCH(QString, jobs);
    QFETCH(int, startMode);
    QFETCH(bool, warned);

    SetupList list = jobList();
    // For the "at time" rows the clicked button is already checked from the load; clicking it
    // again leaves it checked, as radio buttons do.
    list.startMode = 2; // the host's choice, changed by the user below
    list.startAfterJobs = jobs;
    const auto box = pressInNextBox(QMessageBox::Ok);
    bool atTimeEnabled = false, afterJobsEnabled = false, openAfterOk = false;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        clickRadio(dialog->findChild<QRadioButton *>(button));
        // Read after the click and before Ok, because the two fields follow the buttons at once:
        // only the field of the chosen mode can be edited, and with "now" neither can.
        atTimeEnabled = child<QLineEdit>(dialog, "startAtTimeFieldAdvanced")->isEnabled();
        afterJobsEnabled = child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced")->isEnabled();
        press(dialog, QDialogButtonBox::Ok);
        openAfterOk = dialog->isVisible();
        if (openAfterOk)
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.complete());
    QCOMPARE(box->ran(), warned);
    QCOMPARE(atTimeEnabled, startMode == 2);
    QCOMPARE(afterJobsEnabled, startMode == 3);
    if (warned) {
        QCOMPARE(run.result, 0);
        QVERIFY(openAfterOk);
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes.front().title, QStringLiteral("ZedAzo"));
        QCOMPARE(host.boxes.front().text, badListMessage);
        QCOMPARE(host.boxes.front().buttons, QStringList{ QStringLiteral("OK") });
        QVERIFY(host.calls.isEmpty());
        // A refused list ends here, since nothing was sent and sentOneList would report that as a
        // failure.
        return;
    }
    SetupList sent;
    if (!sentOneList(run, host, &sent))
        return;
    QVERIFY(host.boxes.isEmpty());
    QCOMPARE(host.calls.size(), 1);
    QCOMPARE(sent.startMode, startMode);
    // The jobs are sent even when their field is disabled. With "now" and "j1" the host gets start
    // mode 1 together with the text "j1", so the user's entry is not lost by switching modes.
    QCOMPARE(sent.startAfterJobs, jobs);
    QCOMPARE(sent.startAtTime, QStringLiteral("12:00"));
}

void TestAdvancedSimSetup::badJobListKeepsDialogOpenWithEntries()
{
    SetupList list = jobList();
    list.startAfterJobs = QStringLiteral("j1, j2");
    const auto box = pressInNextBox(QMessageBox::Ok);
    QString jobsAfterWarning, nameAfterWarning;
    bool openAfterWarning = false;
    // Starts at -1 so that the expected 0 can only come from the steps having reached the line
    // that reads it.
    int callsAfterWarning = -1;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        // The dialog opens with the job name focused and selected: the user
        // goes to its end to add to it.
        auto *name = child<QLineEdit>(dialog, "jobNameFieldAdvanced");
        // Without the End key the typed "_2" would replace the selected name. With it "tran_sweep"
        // becomes "tran_sweep_2", which proves that the edit outlives the warning.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral("_2"));
        press(dialog, QDialogButtonBox::Ok);
        openAfterWarning = dialog->isVisible();
        callsAfterWarning = int(host.calls.size());
        jobsAfterWarning = fieldText(dialog, "startAfterJobsFieldAdvanced");
        nameAfterWarning = fieldText(dialog, "jobNameFieldAdvanced");
        // The user mends the list and tries again.
        auto *jobs = child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced");
        // Selecting the text first makes the typing replace "j1, j2" instead of adding to it.
        jobs->selectAll();
        QTest::keyClicks(jobs, QStringLiteral("['j1', 'j2']"));
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(box->ran());
    QVERIFY(openAfterWarning);
    QCOMPARE(callsAfterWarning, 0);
    QCOMPARE(jobsAfterWarning, QStringLiteral("j1, j2"));
    QCOMPARE(nameAfterWarning, QStringLiteral("tran_sweep_2"));
    // Still one box after two presses of Ok: the mended list, with its blank after the comma,
    // passed without a second warning.
    QCOMPARE(host.boxes.size(), 1);
    SetupList sent;
    if (!sentOneList(run, host, &sent))
        return;
    QCOMPARE(sent.startAfterJobs, QStringLiteral("['j1', 'j2']"));
    QCOMPARE(sent.jobName, QStringLiteral("tran_sweep_2"));
}

void TestAdvancedSimSetup::okTracesEachStep()
{
    SetupList list = jobList();
    list.startAfterJobs = QStringLiteral("j1");
    const auto box = pressInNextBox(QMessageBox::Ok);
    TraceLines trace;
    QStringList duringSave;
    // Copies the trace at the moment the host is called. Comparing this copy with the full list
    // later shows that each step up to the save comes before the call and that nothing is traced
    // after it.
    host.answerDuring(saveCallback,
                      [&](const std::vector<RYXValue> &) { duringSave = trace.lines; });
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        press(dialog, QDialogButtonBox::Ok);
        child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced")->setText(QStringLiteral("['j1']"));
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(box->ran());
    QVERIFY(run.complete());
    QCOMPARE(run.result, 1);
    // The two presses differ in what follows them: the first leads to the warning and stops there,
    // the second goes on to accept and save. There is no create line, since the shared dialog was
    // built in initTestCase before this trace began.
    const QStringList expected = {
        QStringLiteral("qeladvancedsimsetup loaddialog\n"),
        QStringLiteral("qeladvancedsimsetup controlButtonPressed 0\n"),
        QStringLiteral("QelAdvancedSimSetup::displayWarning\n"),
        QStringLiteral("qeladvancedsimsetup controlButtonPressed 0\n"),
        QStringLiteral("qeladvancedsimsetup dialog accepted\n"),
        QStringLiteral("qeladvancedsimsetup savedialog\n"),
    };
    QCOMPARE(trace.lines, expected);
    // The host hears of the settings while the dialog is still open.
    QCOMPARE(duringSave, expected);
}

void TestAdvancedSimSetup::cancelSendsNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("cancel");
    QTest::newRow("Escape key") << QStringLiteral("escape");
    QTest::newRow("window closed") << QStringLiteral("close");
}

void TestAdvancedSimSetup::cancelSendsNothing()
{
    QFETCH(QString, how);

    TraceLines trace;
    const Run run = runDialog(jobList(), [&](QelAdvancedSimSetup *dialog) {
        // Edits made before cancelling go nowhere.
        child<QLineEdit>(dialog, "jobNameFieldAdvanced")->setText(QStringLiteral("edited"));
        if (how == QLatin1String("cancel")) {
            press(dialog, QDialogButtonBox::Cancel);
        } else if (how == QLatin1String("escape")) {
            // Sent to the widget that has the focus, as a real key press would be, so it also
            // shows that no field swallows Escape. The dialog itself stands in when nothing has
            // the focus.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
        } else {
            // QDialog answers a close with reject(), so this way out leaves the same "dialog
            // rejected" line as the Cancel button and the Escape key.
            dialog->close();
        }
    });
    QVERIFY(run.complete());
    QCOMPARE(run.result, 0);
    QVERIFY(host.calls.isEmpty());
    QVERIFY(host.boxes.isEmpty());
    QVERIFY(trace.lines.contains(QStringLiteral("qeladvancedsimsetup dialog rejected\n")));
    QVERIFY(!trace.lines.contains(QStringLiteral("qeladvancedsimsetup savedialog\n")));
}

void TestAdvancedSimSetup::helpOnlyTraces()
{
    TraceLines trace;
    QStringList afterHelp;
    bool openAfterHelp = false;
    const Run run = runDialog(jobList(), [&](QelAdvancedSimSetup *dialog) {
        // Drops the lines of the load, so that what is copied after the click comes from Help
        // alone.
        trace.lines.clear();
        press(dialog, QDialogButtonBox::Help);
        afterHelp = trace.lines;
        openAfterHelp = dialog->isVisible();
        // Help left the dialog open, so the steps must close it. Ending with Ok shows that the
        // dialog still saves normally after Help.
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(openAfterHelp);
    QCOMPARE(afterHelp,
             (QStringList{ QStringLiteral("qeladvancedsimsetup controlButtonPressed 4\n"),
                           QStringLiteral("Help not implemented") }));
    QVERIFY(host.boxes.isEmpty());
    SetupList sent; // from the Ok, not from Help
    QVERIFY(sentOneList(run, host, &sent));
}

// ---------------------------------------------------------------- loading

void TestAdvancedSimSetup::loadsStartAndExpireModes_data()
{
    QTest::addColumn<int>("startMode");
    QTest::addColumn<int>("expireMode");
    QTest::addColumn<QString>("startChecked");
    QTest::addColumn<QString>("expireChecked");
    QTest::addColumn<int>("savedStartMode");
    QTest::addColumn<int>("savedExpireMode");

    // The call before each row leaves "After job(s)" and "At / After" checked.
    const QString now = QStringLiteral("startNowRadioAdvanced");
    const QString atTime = QStringLiteral("startAtTimeRadioAdvanced");
    const QString after = QStringLiteral("startAfterJobsRadioAdvanced");
    const QString never = QStringLiteral("expireNeverRadioAdvanced");
    const QString atAfter = QStringLiteral("expireAtTimeRadioAdvanced");
    QTest::newRow("now, never") << 1 << 1 << now << never << 1 << 1;
    QTest::newRow("at time, at or after") << 2 << 2 << atTime << atAfter << 2 << 2;
    QTest::newRow("after jobs, never") << 3 << 1 << after << never << 3 << 1;
    // The host's 0 does not come back: it checks the first button of each group, and the save
    // writes that button's 1.
    QTest::newRow("0 is read as 1") << 0 << 0 << now << never << 1 << 1;
    // Modes without a button change nothing on screen. The save reads the buttons, so the host
    // gets the 3 and 2 of the previous call instead of its own 4 and 3.
    QTest::newRow("start 4 and expire 3 leave the buttons") << 4 << 3 << after << atAfter << 3 << 2;
    QTest::newRow("negative modes leave the buttons") << -1 << -7 << after << atAfter << 3 << 2;
    QTest::newRow("start out of range, expire in range") << 9 << 1 << after << never << 3 << 1;
}

void TestAdvancedSimSetup::loadsStartAndExpireModes()
{
    QFETCH(int, startMode);
    QFETCH(int, expireMode);
    QFETCH(QString, startChecked);
    QFETCH(QString, expireChecked);
    QFETCH(int, savedStartMode);
    QFETCH(int, savedExpireMode);

    SetupList before = jobList();
    before.startMode = 3;
    before.expireMode = 2;
    // Puts the shared dialog into a known state, because for out-of-range modes the outcome is
    // whatever was checked before. Cancelling keeps the buttons as loaded and sends nothing, so
    // the second run's list stays the only one saved.
    const Run first = runDialog(
            before, [](QelAdvancedSimSetup *dialog) { press(dialog, QDialogButtonBox::Cancel); });
    QCOMPARE(first.result, 0);

    SetupList list = jobList();
    list.startMode = startMode;
    list.expireMode = expireMode;
    QStringList checked;
    QStringList enabled;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                checked << button->objectName();
        }
        // The fields are asked in this fixed order and the expected list is built in the same
        // order below, so `enabled` needs no sorting. `checked` does, as it follows the order of
        // the child widgets.
        for (const char *field : { "startAtTimeFieldAdvanced", "startAfterJobsFieldAdvanced",
                                   "expireAtTimeFieldAdvanced" }) {
            if (child<QLineEdit>(dialog, field)->isEnabled())
                enabled << QString::fromLatin1(field);
        }
        press(dialog, QDialogButtonBox::Ok);
    });
    SetupList sent;
    if (!sentOneList(run, host, &sent))
        return;
    checked.sort();
    // After sorting, the expire button comes before the start button, "e" before "s". The outer
    // parentheses keep the macro from taking the comma inside the braces as one between its
    // arguments.
    QCOMPARE(checked, (QStringList{ expireChecked, startChecked }));
    QStringList expectedEnabled;
    if (startChecked == QLatin1String("startAtTimeRadioAdvanced"))
        expectedEnabled << QStringLiteral("startAtTimeFieldAdvanced");
    if (startChecked == QLatin1String("startAfterJobsRadioAdvanced"))
        expectedEnabled << QStringLiteral("startAfterJobsFieldAdvanced");
    if (expireChecked == QLatin1String("expireAtTimeRadioAdvanced"))
        expectedEnabled << QStringLiteral("expireAtTimeFieldAdvanced");
    QCOMPARE(enabled, expectedEnabled);
    QCOMPARE(sent.startMode, savedStartMode);
    QCOMPARE(sent.expireMode, savedExpireMode);
}

// A dialog on which no start or expire button was ever checked sends the
// host's modes back as they came.
void TestAdvancedSimSetup::modesStayWhenNoButtonIsChecked()
{
    // Needs a dialog of its own: the plug-in's has had buttons checked by earlier tests, and an
    // out-of-range mode does not uncheck them.
    QelAdvancedSimSetup dialog;
    SetupList list = jobList();
    list.startMode = 7;
    list.expireMode = 9;
    dialog.loadFromRyxInvokeArgs(list.toRyx());
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>())
        QVERIFY(!button->isChecked());
    QVERIFY(!child<QLineEdit>(&dialog, "startAfterJobsFieldAdvanced")->isEnabled());
    QVERIFY(!child<QLineEdit>(&dialog, "startAtTimeFieldAdvanced")->isEnabled());
    QVERIFY(!child<QLineEdit>(&dialog, "expireAtTimeFieldAdvanced")->isEnabled());
    // click() works although the dialog was never shown. With no start button checked the jobs
    // list is not looked at, and 7 and 9 stay in the record because there is no button to take a
    // mode from.
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front().startMode, 7);
    QCOMPARE(saved.front().expireMode, 9);
}

void TestAdvancedSimSetup::queueCombo_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<QString>("current");

    // The rule is the record's (tst_setupdata); these rows show that the
    // dialog's load follows it.
    const QStringList three = { QStringLiteral("short"), QStringLiteral("long"),
                                QStringLiteral("gpu") };
    QTest::newRow("listed: stays") << QStringLiteral("long") << three << QStringLiteral("long");
    // The replacement is also what gets saved: the host sent "batch" and receives "short", even
    // though the user only pressed Ok.
    QTest::newRow("not listed: the first")
            << QStringLiteral("batch") << three << QStringLiteral("short");
    QTest::newRow("empty list: none, saved empty")
            << QStringLiteral("long") << QStringList() << QString();
}

void TestAdvancedSimSetup::queueCombo()
{
    QFETCH(QString, queue);
    QFETCH(QStringList, queues);
    QFETCH(QString, current);

    SetupList list = jobList();
    list.queue = queue;
    list.queueList = queues;
    QStringList items;
    QString shown;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        auto *combo = child<QComboBox>(dialog, "queueComboAdvanced");
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        shown = combo->currentText();
        press(dialog, QDialogButtonBox::Ok);
    });
    SetupList sent;
    if (!sentOneList(run, host, &sent))
        return;
    // The items keep the host's order, which matters because the fallback is the first of them.
    QCOMPARE(items, queues);
    QCOMPARE(shown, current);
    QCOMPARE(sent.queue, current);
    QCOMPARE(sent.queueList, queues);
}

void TestAdvancedSimSetup::queueComboReloadSignals_data()
{
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("expected");

    // Each case reloads a dialog that shows short, long, gpu with long selected.
    QTest::newRow("same list") << QStringList{ "short", "long", "gpu" } << "long"
                               << QStringList{ "index -1",   "text ",   "index 0",
                                               "text short", "index 1", "text long" };
    // The wanted entry is already current once it has been added, so selecting it changes nothing
    // and the sequence ends after index 0.
    QTest::newRow("selection first") << QStringList{ "gpu", "short" } << "gpu"
                                     << QStringList{ "index -1", "text ", "index 0", "text gpu" };
    QTest::newRow("selection missing")
            << QStringList{ "night" } << "long"
            << QStringList{ "index -1", "text ", "index 0", "text night" };
    QTest::newRow("empty list") << QStringList() << "long" << QStringList{ "index -1", "text " };
    // An empty queue name that is in the list is a real choice: it is found at index 1 and
    // selected, and not treated as "no queue".
    QTest::newRow("empty entry selected")
            << QStringList{ "day", "" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text day", "index 1", "text " };

    // A long list gives the combo a model of its own, through which every
    // later refill goes.
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("q%1").arg(i);
    // Adding a hundred entries still gives just one step to index 0 and one to index 70; slots
    // tied to these signals do not run once per entry.
    QTest::newRow("long list") << many << "q70"
                               << QStringList{ "index -1", "text ",    "index 0",
                                               "text q0",  "index 70", "text q70" };
    QTest::newRow("same list after a long one")
            << QStringList{ "short", "long", "gpu" } << "long"
            << QStringList{ "index -1", "text ", "index 0", "text short", "index 1", "text long" };
    QTest::newRow("empty list after a long one")
            << QStringList() << "long" << QStringList{ "index -1", "text " };
}

void TestAdvancedSimSetup::queueComboReloadSignals()
{
    QFETCH(QStringList, queues);
    QFETCH(QString, queue);
    QFETCH(QStringList, expected);

    const auto close = [](QelAdvancedSimSetup *dialog) { press(dialog, QDialogButtonBox::Cancel); };
    // A row named "... after a long one" starts from a combo that has shown
    // a long list (and so has its own model), also when it runs alone.
    if (QByteArray(QTest::currentDataTag()).contains("after a long")) {
        SetupList longList = jobList();
        longList.queueList.clear();
        for (int i = 0; i < 100; ++i)
            longList.queueList << QStringLiteral("q%1").arg(i);
        QVERIFY(runDialog(longList, close).driven);
    }
    // Brings each row to the same start, three queues with "long" selected, which the check on
    // currentText() confirms before anything is recorded.
    QVERIFY(runDialog(jobList(), close).driven);
    QelAdvancedSimSetup *dialog = qelSimDlgsPlugin->advancedSimSetupDialog();
    auto *combo = child<QComboBox>(dialog, "queueComboAdvanced");
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("long"));

    SetupList list = jobList();
    list.queueList = queues;
    list.queue = queue;
    // Attached only after the preparing runs, so `seen` holds the signals of the reload under test
    // and not those of the loads before it.
    ComboSignals emitted(combo);
    QStringList seen;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *shown) {
        // What the load emitted, before anything else touches the combo.
        seen = emitted.seen;
        close(shown);
    });
    QVERIFY(run.driven);
    QCOMPARE(seen, expected);
}

void TestAdvancedSimSetup::shellCommandRowHiddenYetSentBack_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("savedState");
    QTest::newRow("unchecked") << 0 << 0;
    QTest::newRow("checked") << 2 << 2;
    // The check box can't hold a 5. Any value other than 0 checks it, and the save writes
    // Qt::Checked, which is 2.
    QTest::newRow("nonzero reads as checked") << 5 << 2;
}

void TestAdvancedSimSetup::shellCommandRowHiddenYetSentBack()
{
    QFETCH(int, state);
    QFETCH(int, savedState);

    SetupList list = jobList();
    list.shellCmdAtFinishState = state;
    list.shellCmdAtFinish = QStringLiteral("mail -s done anna");
    QList<bool> visible;
    bool fieldEnabled = false;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        for (const char *name :
             { "shellCmdAtFinishLabelAdvanced", "shellCmdAtFinishCheckBoxAdvanced",
               "shellCmdAtFinishFieldAdvanced" })
            visible << child<QWidget>(dialog, name)->isVisible();
        fieldEnabled = child<QLineEdit>(dialog, "shellCmdAtFinishFieldAdvanced")->isEnabled();
        press(dialog, QDialogButtonBox::Ok);
    });
    SetupList sent;
    if (!sentOneList(run, host, &sent))
        return;
    QCOMPARE(visible, (QList<bool>{ false, false, false }));
    // The field follows its check box even while both are hidden, so the state inside the row
    // stays consistent with what is sent back.
    QCOMPARE(fieldEnabled, savedState == 2);
    QCOMPARE(sent.shellCmdAtFinishState, savedState);
    QCOMPARE(sent.shellCmdAtFinish, QStringLiteral("mail -s done anna"));
}

void TestAdvancedSimSetup::unchangedOkSendsBackWhatCame_data()
{
    QTest::addColumn<SetupList>("sent");

    SetupList second = jobList();
    second.jobName = QStringLiteral("dc_op");
    second.startMode = 2;
    second.startAtTime = QStringLiteral("08:30");
    second.startAfterJobs = QStringLiteral("['build']");
    second.expireMode = 1;
    second.expireAtTime = QStringLiteral("30m");
    second.emailNotificationState = 0;
    second.resourceStringState = 0;
    // This and the remote directory carry a letter outside ASCII, which has to survive the way
    // into the dialog and back to the host.
    second.submitUser = QStringLiteral("björn");
    second.tempRemoteDirDistributed = QStringLiteral("/cluster/björn/sim");
    SetupList emptied = second;
    emptied.jobName.clear();
    // Start mode 2 keeps the emptied jobs list out of the check. What counts is that each empty
    // text overwrites the "dc_op", "08:30" and so on that the row before left in the fields.
    emptied.startAtTime.clear();
    emptied.startAfterJobs.clear();
    emptied.expireAtTime.clear();
    SetupList typed = jobList();
    typed.simulationTypeIndex = 3;

    // Each row follows the one before it on the same dialog object.
    QTest::newRow("after jobs, at or after a time") << jobList();
    QTest::newRow("at a time, never, nothing checked") << second;
    QTest::newRow("empty texts replace the last call's") << emptied;
    QTest::newRow("a simulation type index goes back as the dialog's") << typed;
}

// Ok without a change sends back what the host sent, the start time, the
// jobs to wait for and the expiry time included, call after call. The one
// simulation type offered is "Single Job", and its index goes back as the
// dialog's (0), whatever the host sent.
void TestAdvancedSimSetup::unchangedOkSendsBackWhatCame()
{
    QFETCH(SetupList, sent);

    QMap<QString, bool> enabled;
    QStringList types;
    const Run run = runDialog(sent, [&](QelAdvancedSimSetup *dialog) {
        // Taken before Ok, while the fields still show the state the load gave them.
        for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
            enabled.insert(field->objectName(), field->isEnabled());
        auto *combo = child<QComboBox>(dialog, "simulationTypeComboAdvanced");
        for (int i = 0; i < combo->count(); ++i)
            types << combo->itemText(i);
        press(dialog, QDialogButtonBox::Ok);
    });
    SetupList received;
    if (!sentOneList(run, host, &received))
        return;
    SetupList expected = sent;
    // The one field that may differ from what was sent: the combo holds a single entry, so a 3
    // from the host comes back as index 0.
    expected.simulationTypeIndex = 0;
    QCOMPARE(received, expected);
    QCOMPARE(types, QStringList{ QStringLiteral("Single Job") });
    // The default `true` makes the check fail if no field of that name exists, instead of reading
    // it as disabled.
    QCOMPARE(enabled.value(QStringLiteral("tempLocalDirFieldAdvanced"), true), false);
    QCOMPARE(enabled.value(QStringLiteral("eMailNotificationFieldAdvanced")),
             sent.emailNotificationState == 2);
    QCOMPARE(enabled.value(QStringLiteral("resourceStringFieldAdvanced")),
             sent.resourceStringState == 2);
    QCOMPARE(enabled.value(QStringLiteral("jobNameFieldAdvanced")), true);
}

// ---------------------------------------------------------------- records and re-entrant calls

// Ok on a dialog that was never loaded saves into a fresh record and sends it.
void TestAdvancedSimSetup::okWithoutRecordSendsFreshRecord()
{
    QelAdvancedSimSetup dialog;
    child<QLineEdit>(&dialog, "jobNameFieldAdvanced")->setText(QStringLiteral("first"));
    auto *ok = child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    // No list was loaded and no start button is checked, so the jobs check does not apply and the
    // save has to create the record it writes into.
    ok->click();
    QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    // What a record holds before anything is read into it; the simulation
    // type combo is empty, so its index is -1.
    SetupList expected;
    // SetupList starts out with sample values, so each field has to be set back to 0 or empty by
    // hand. A new field in SetupList needs a line here as well, unless its default already matches
    // a fresh record.
    expected.simulationMode = expected.processMode = 0;
    expected.tempLocalDir = expected.tempRemoteDir = expected.remoteHost = QString();
    expected.remoteHostList.clear();
    expected.simulationTypeIndex = -1;
    expected.tempLocalDirDistributed = expected.tempRemoteDirDistributed = QString();
    expected.submitUser = expected.emailAddress = expected.submitHostPort = QString();
    expected.emailNotificationState = expected.submitMode = expected.resourceStringState = 0;
    expected.queue = expected.resourceString = QString();
    expected.queueList.clear();
    expected.jobName = QStringLiteral("first");
    expected.startMode = expected.expireMode = expected.shellCmdAtFinishState = 0;
    expected.startAtTime = expected.startAfterJobs = expected.expireAtTime = QString();
    expected.shellCmdAtFinish = QString();
    QCOMPARE(saved.front(), expected);

    // The fresh record is the dialog's from then on.
    child<QRadioButton>(&dialog, "startNowRadioAdvanced")->setChecked(true);
    ok->click();
    saved = host.saved();
    QCOMPARE(saved.size(), 2);
    expected.startMode = 1;
    QCOMPARE(saved.back(), expected);
}

void TestAdvancedSimSetup::secondCallWhileRunningIsRefused_data()
{
    QTest::addColumn<bool>("fromWarning");
    QTest::newRow("from the host's save callback") << false;
    QTest::newRow("while the warning box is open") << true;
}

// A script that calls the command again while the dialog runs gets 0 back;
// the open dialog is neither reloaded nor run a second time.
void TestAdvancedSimSetup::secondCallWhileRunningIsRefused()
{
    QFETCH(bool, fromWarning);

    SetupList first = jobList();
    if (fromWarning)
        first.startAfterJobs = QStringLiteral("j1");
    SetupList other = jobList();
    other.jobName = QStringLiteral("intruder");
    other.startAfterJobs = QStringLiteral("['x']");

    // Stays at -1000 if the second call is never made, which keeps a test that skipped it from
    // looking like a refusal with 0.
    int nested = -1000;
    QString nameDuringNested;
    // A guarded pointer that turns null when the dialog is destroyed. It is set as the first step
    // inside the dialog, before anything can trigger callAgain.
    QPointer<QelAdvancedSimSetup> running;
    auto callAgain = [&] {
        // Issued while the outer command has not returned yet. A dialog that accepted it would
        // show "intruder" in the name field, which is why the name is read right after the call.
        nested = FakeHost::intResult(FakeHost::command(callDialog, { other.toRyx() }));
        if (running)
            nameDuringNested = fieldText(running, "jobNameFieldAdvanced");
    };
    if (!fromWarning)
        host.answerDuring(saveCallback, [&](const std::vector<RYXValue> &) { callAgain(); });

    QString nameAfter, jobsAfter;
    const Run run = runDialog(first, [&](QelAdvancedSimSetup *dialog) {
        running = dialog;
        // Calls from inside the warning box's loop.
        std::unique_ptr<DialogTesting::ModalDriver> box;
        if (fromWarning) {
            box = DialogTesting::onNextBox([&](QMessageBox *box) {
                // The order matters: the second call must happen while the box is open, and only
                // then may the box be closed to let the first Ok click return.
                callAgain();
                box->button(QMessageBox::Ok)->click();
            });
        }
        press(dialog, QDialogButtonBox::Ok);
        if (box)
            QVERIFY(box->ran());
        nameAfter = fieldText(dialog, "jobNameFieldAdvanced");
        jobsAfter = fieldText(dialog, "startAfterJobsFieldAdvanced");
        // After a warning the dialog is still open and must be cancelled; in the save callback
        // case Ok has already closed it.
        if (dialog->isVisible())
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.complete());
    QCOMPARE(nested, 0);
    QCOMPARE(nameDuringNested, first.jobName);
    QCOMPARE(nameAfter, first.jobName);
    QCOMPARE(jobsAfter, first.startAfterJobs);
    if (fromWarning) {
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(run.result, 0);
        QVERIFY(host.calls.isEmpty());
    } else {
        QCOMPARE(run.result, 1);
        const QList<SetupList> saved = host.saved();
        QCOMPARE(saved.size(), 1);
        // Comparing the whole list shows that nothing of `other` got into the record, neither its
        // name nor its jobs.
        QCOMPARE(saved.front(), first);
    }
}

// A host whose save callback loads the next list into the dialog (possible
// when the dialog is not running modally) must not free the record that is
// being sent.
void TestAdvancedSimSetup::recordSurvivesReloadDuringSave()
{
    QelAdvancedSimSetup dialog;
    const SetupList first = jobList();
    SetupList next = jobList();
    next.jobName = QStringLiteral("next_job");
    dialog.loadFromRyxInvokeArgs(first.toRyx());
    // The reload happens in the middle of accept(): the first record is on its way to the host
    // when the dialog is given another. The save has to keep its own hold on the first one until
    // the call is over, or it would go on with freed memory.
    host.answerDuring(saveCallback, [&](const std::vector<RYXValue> &) {
        dialog.loadFromRyxInvokeArgs(next.toRyx());
    });
    // Called directly, without exec(), so the dialog is not running modally and the reload is not
    // turned away. Both lists have valid jobs, so no warning box gets in the way.
    dialog.accept();
    QCOMPARE(host.saved().size(), 1);
    // The host got the first record while the field already shows "next_job": the save sent what
    // was accepted, and did not write the old texts back over the reloaded ones.
    QCOMPARE(host.saved().front(), first);
    QCOMPARE(fieldText(&dialog, "jobNameFieldAdvanced"), QStringLiteral("next_job"));

    // And the next Ok sends the reloaded record.
    host.answerDuring(saveCallback, nullptr);
    dialog.accept();
    QCOMPARE(host.saved().size(), 2);
    QCOMPARE(host.saved().back(), next);
}

// Provides a main() with a QApplication, which widgets need, and runs the slots of the class. The
// moc file has to be included after it because a class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestAdvancedSimSetup)
#include "tst_advanced.moc"
