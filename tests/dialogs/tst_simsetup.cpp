// SPDX-License-Identifier: BSD-3-Clause
// The simulation setup dialog, driven as the host drives it: through the
// plug-in's command table, with a fake host answering the host functions and
// recording what reaches them and which boxes appear.

#include "capturedstderr.h"
#include "combosignals.h"
#include "dialogtesting.h"
#include "exports.h"
#include "fakehost.h"
#include "formdump.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"
#include "ui_qelsimsetup.h"
#include "settingslist.h"
#include "setuplist.h"
#include "simsetupdata.h"
#include "tracelines.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QTimerEvent>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Answers each registration with the same nonzero number, whatever name it gets, and records
// nothing. What the tests look at after RegisterLibraryContents() is the plug-in's own registered
// flag, not this class.
class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// Text the remote directory fields show in place of an empty setting. The comparison is exact:
// remoteDirectoryConvention() sends this very text back as an empty string, but the same text with
// a blank at each end goes out as typed.
const QString useLocalDir = QStringLiteral("<use setting of local directory>");
// Both local directory fields hold this after the load in loadShouldFillTheWidgetsFromTheList().
// It is for display alone: okShouldSendTheEditedSettings() overwrites one of the fields and still
// expects the loaded directory in the list that is sent.
const QString autoTmpName = QStringLiteral("$HOME/qel_tmp/<autoTmpName>");

// One dialog serves all tests that call this, so whatever a test leaves in its widgets is still
// there when the next one starts. A test that depends on their content therefore calls load()
// first, or makes a QelSimSetup of its own. The plug-in must be registered before the first call,
// since its pointer is used unchecked.
QelSimSetup *dialog()
{
    return qelSimDlgsPlugin->simSetupDialog();
}

using DialogTesting::onNextBox;
using DialogTesting::pressInNextBox;

// For tests that make their own QelSimSetup. The default type is enough to ask about visibility or
// enabling; name the real class to reach text(), isChecked() and the like.
template<typename T = QWidget>
T *widget(QWidget *parent, const char *name)
{
    return DialogTesting::find<T>(parent, name);
}

// Searches the plug-in's dialog only. In a test with a local `dlg`, use the form with a parent, or
// the widget found belongs to the other dialog.
template<typename T = QWidget>
T *widget(const char *name)
{
    return widget<T>(dialog(), name);
}

// Goes through the command table, so that reading the list, filling the widgets and showing the
// dialog are tested together. A default SetupList gives mode 2 (the remote page), hosts node01 to
// node03 with node02 selected, and queues short, long and gpu with long selected; many expected
// values below rest on these.
void load(const SetupList &list)
{
    FakeHost::command("zedazo_deSetup_call_dialog", { list.toRyx() });
}

// A radio button takes clicks on its indicator and text only, which need
// not cover its middle.
void clickRadio(const char *name)
{
    QRadioButton *button = widget<QRadioButton>(name);
    // A real mouse click matters here: the page follows clicks and not a check made from code, as
    // modeButtonClicksShouldSwitchPages() shows. Eight pixels from the left edge lies on the
    // indicator in a left-to-right layout.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

QAbstractButton *boxButton(QDialogButtonBox::StandardButton which)
{
    return DialogTesting::boxButton(dialog(), which);
}

// The bytes are read as UTF-8. A value that is no string yields a marker text instead of stopping
// the test, so the comparison that follows fails and prints it.
QString bytesOf(const RYXValue &value)
{
    std::string bytes;
    if (!ryxhost::toBytes(value, &bytes))
        return QStringLiteral("<not a string>");
    return QString::fromStdString(bytes);
}

// Keeps the order and the number of the arguments, so one comparison checks both. A call with two
// empty strings gives { "", "" }, which differs from the empty list of a call without arguments;
// the request tests rely on that difference.
QStringList argTexts(const FakeHost::Call &call)
{
    QStringList texts;
    for (const RYXValue &arg : call.args)
        texts.append(bytesOf(arg));
    return texts;
}

// Reads through the combo and not through a model kept from before, so the result is right also
// after a long list has given the combo another model.
QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

// Both parts are needed: the pointer is null until the first request, and after an answer the
// stopped timer stays in place, so a pointer alone does not mean that a request is waiting.
bool watchdogRunning(const QelSimSetup *dlg)
{
    return dlg->watchdog() && dlg->watchdog()->isActive();
}

// Delivers the watchdog's own timer event, as its event loop would after
// 45 s: the timer stops itself and emits timeout().
void fireWatchdog(QelSimSetup *dlg)
{
    // A failed QVERIFY returns from this helper only. The calling test goes on to its next line,
    // where its check that the message box ran fails as well.
    QTimer *timer = dlg->watchdog();
    QVERIFY(timer);
    QVERIFY(timer->isActive());
    // QTimer reacts only to an event that carries its own id, and that id is valid only while the
    // timer runs, hence the check for isActive() before it.
    QTimerEvent event(timer->timerId());
    // sendEvent() delivers at once, so the time-out slot and the message box it opens run inside
    // this call. Whatever is to answer the box has to be set up before fireWatchdog() is called.
    QCoreApplication::sendEvent(timer, &event);
}

// The ways a cluster request can end, as a column of test data. AnswerDuringCall replies from
// inside the host function that the button calls, AnswerLater after the click has returned, and
// AnswerAfterTimeOut once the warning box has been closed. NoAnswer takes the same path as the
// last of these but without the reply.
enum Timing { AnswerDuringCall, AnswerLater, AnswerAfterTimeOut, NoAnswer };

} // namespace

// addColumn() and QFETCH carry values through Qt's meta-type system, which needs this declaration.
// It has to stand at global scope, because the macro specializes a Qt template, which cannot be
// done inside the unnamed namespace.
Q_DECLARE_METATYPE(Timing)
// Qt 5 knows the flags of the button box, not the single button.
Q_DECLARE_METATYPE(QDialogButtonBox::StandardButton)

class TestSimSetup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the tests; init() and cleanup() run around each test
    // function and again around each row of its data.
    void initTestCase();
    void init();
    void cleanup();

    // The form
    void formShouldMatchItsDump();
    void formGridsShouldLeaveTheirEmptyCells();
    void formShouldKeepAnObjectNameTheDialogAlreadyHas();
    void formTextsShouldBeTranslatedInTheirContexts();
    void processModeButtonsShouldNotBeCutOff();
    void metaObjectShouldListSixteenSlotsInOrder();
    void newDialogShouldCheckLocalWhileShowingTheRemotePage();
    void choicesShouldBeExclusiveOnlyWithinTheirGroup();

    // Loading and the mode buttons
    void loadShouldSetPageAndLayoutOfTheMode_data();
    // Qt Test pairs slots by name: the one with the suffix _data runs first, and this one then
    // runs once for each row it added. Renaming one of a pair means renaming the other.
    void loadShouldSetPageAndLayoutOfTheMode();
    void loadShouldFillTheWidgetsFromTheList();
    void loadShouldTraceItsSteps();
    void editModeShouldFollowTheCheckBoxes();
    void modeButtonClicksShouldSwitchPages();
    void loadingAgainShouldForgetTheFirstRecord();

    // The button box and what reaches the host
    void buttonsShouldActByTheirRole_data();
    void buttonsShouldActByTheirRole();
    void escapeAndCloseShouldRejectWithoutSending_data();
    void escapeAndCloseShouldRejectWithoutSending();
    void okShouldSendTheListBackAsLoaded();
    void okShouldSendTheEditedSettings();
    void remoteDirectoryConvention_data();
    void remoteDirectoryConvention();
    void okAndApplyWithoutARecordShouldSendAFreshOne();
    void reloadFromTheSaveCallbackDuringOkShouldNotCrash();

    // Cluster requests, answers and the watchdog
    void requestShouldEndByAnswerOrTimeOut_data();
    void requestShouldEndByAnswerOrTimeOut();
    void replyShouldReplaceListAndKeepSelectionConsistent_data();
    void replyShouldReplaceListAndKeepSelectionConsistent();
    void comboRefillShouldEmitTheSameSignals_data();
    void comboRefillShouldEmitTheSameSignals();
    void anyAnswerShouldEndAnyWait();
    void onlyTheNewestTimeOutShouldSpeak();
    void answerWhileTimeOutBoxIsOpenShouldStillApply();
    void everyTimeOutSlotShouldWarnAndEnable_data();
    void everyTimeOutSlotShouldWarnAndEnable();
    void stopShouldAskFirst_data();
    void stopShouldAskFirst();
    void submitHostCheck_data();
    void submitHostCheck();
    void submitHostCheckShouldUseTheHostsOfTheLastAnswer();
    void warningCommand_data();
    void warningCommand();

private:
    // Made anew by init() and destroyed by cleanup(), so that recorded calls, saved lists, boxes
    // and prepared answers never reach the next test or data row.
    std::unique_ptr<FakeHost> host;
    // A member and not a local of initTestCase(), so the pointer given to
    // RegisterLibraryContents() stays valid for the whole run.
    Registry registry;
};

// Registration comes before anything else, since dialog() works through the plug-in. When a check
// fails here, Qt Test runs none of the test functions, which could only fail in the same way.
void TestSimSetup::initTestCase()
{
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
    QVERIFY(qelSimDlgsPlugin->registered);
    // Created here, so that the trace of every test starts with its own call.
    QVERIFY(dialog());
}

void TestSimSetup::init()
{
    host = std::make_unique<FakeHost>();
}

void TestSimSetup::cleanup()
{
    // The plug-in's dialog is named because it outlives each test and may still be shown here, for
    // instance after Apply. A message box or a dialog of the test's own would be a leftover.
    DialogTesting::checkNoWindowLeft({ dialog() });
    // Every test ends its own requests; one left waiting is a failure, after
    // which the host answers it so that the next test starts clean.
    const bool waiting = !dialog()->isEnabled() || watchdogRunning(dialog());
    // The notice ends a wait whatever the request was, as anyAnswerShouldEndAnyWait() shows, so
    // cleanup need not know which button was pressed. It is sent before host.reset(), while a fake
    // host still exists.
    if (waiting)
        FakeHost::command("zedazo_deSetup_notifyClusterStarted", { ryxhost::makeInteger(0) });
    dialog()->hide();
    host.reset();
    // Checked last because a failing QVERIFY2 returns at once. Placed higher up, it would leave
    // the dialog shown and disabled and the old host in place, and the following tests would fail
    // for no reason of their own.
    QVERIFY2(!waiting, "a cluster request was left waiting");
}

// ---------------------------------------------------------------- the form

void TestSimSetup::formShouldMatchItsDump()
{
    // Regenerate the dump, when the form was changed on purpose, by copying
    // the one the test wrote over the committed one.
    const QelSimSetup dlg;
    // A new dialog, never loaded, is compared, so the result does not depend on what earlier tests
    // left in the plug-in's one. The first path is the committed dump and the second the one
    // written by the test; an empty report means that the form matches.
    const QString report =
            FormDump::compare(&dlg, QStringLiteral(QELSIM_FORMS_DIR "/qelsimsetup.txt"),
                              QStringLiteral(QELSIM_FORMS_OUT "/qelsimsetup.txt"));
    QVERIFY2(report.isEmpty(), qPrintable(report));
}

void TestSimSetup::formGridsShouldLeaveTheirEmptyCells()
{
    // Row 1, column 0 of the submit grid and row 0, column 1 of the submit
    // host grid stay empty, so the radio buttons and the check button stand
    // under one another.
    QelSimSetup dlg;
    auto *submit = dlg.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    auto *submitHost = dlg.findChild<QGridLayout *>(QStringLiteral("gridLayout1"));
    QVERIFY(submit);
    QVERIFY(submitHost);
    // The counts give the null checks their meaning: itemAtPosition() returns null also for a cell
    // outside the grid. Only in a grid known to be two by two does a null at row 1, column 0 mean
    // a cell that was left empty.
    QCOMPARE(submit->rowCount(), 2);
    QCOMPARE(submit->columnCount(), 2);
    QVERIFY(!submit->itemAtPosition(1, 0));
    QCOMPARE(submitHost->rowCount(), 2);
    QCOMPARE(submitHost->columnCount(), 2);
    QVERIFY(!submitHost->itemAtPosition(0, 1));
}

// Tests both sides of the rule in setupUi(), which names the dialog only if it has no name yet. A
// plain QDialog named beforehand keeps its name, while a QelSimSetup without one takes the name
// given in the form.
void TestSimSetup::formShouldKeepAnObjectNameTheDialogAlreadyHas()
{
    QDialog form;
    form.setObjectName(QStringLiteral("hostsOwnName"));
    Ui::QelSimSetupClass ui;
    ui.setupUi(&form);
    QCOMPARE(form.objectName(), QStringLiteral("hostsOwnName"));

    QelSimSetup dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("QelSimSetupClass"));
}

void TestSimSetup::formTextsShouldBeTranslatedInTheirContexts()
{
    // At construction the class's own context serves only the placeholder
    // of the remote directories and the names that a screen reader alone
    // says (the mode row's, the pages').
    DialogTesting::checkTranslationContexts<QelSimSetup>(
            { QStringLiteral("QelSimSetup"), QStringLiteral(" Check setup"),
              QStringLiteral("Default process mode") },
            { QStringLiteral("<use setting of local directory>"), QStringLiteral("Simulation mode"),
              QStringLiteral("Local settings"), QStringLiteral("Remote settings"),
              QStringLiteral("Distributed settings") });
}

void TestSimSetup::processModeButtonsShouldNotBeCutOff()
{
    // The form's geometry is drawn for a narrower font than the platform's
    // may be; the dialog keeps it as the least and grows it to fit.
    QelSimSetup dlg;
    auto *box = widget(&dlg, "layoutWidget");
    // The position is exact but the size is a lower bound: a wider platform font may make the box
    // grow beyond 82 by 68, while its top left corner must not move.
    QCOMPARE(box->pos(), QPoint(12, 46));
    QVERIFY(box->width() >= 82);
    QVERIFY(box->height() >= 68);
    // The box has to be as wide as the widest of the three buttons wants to be, so each is
    // checked; its name is passed as the message and tells which one would be cut off.
    for (const char *name :
         { "foregroundRadioButton", "backgroundRadioButton", "queuedRadioButton" })
        QVERIFY2(box->width() >= widget(&dlg, name)->sizeHint().width(), name);
}

void TestSimSetup::metaObjectShouldListSixteenSlotsInOrder()
{
    const QMetaObject &meta = QelSimSetup::staticMetaObject;
    QCOMPARE(meta.className(), "QelSimSetup");
    QCOMPARE(meta.superClass(), &QDialog::staticMetaObject);
    // methodCount() includes what is inherited from QDialog, and methodOffset() is where the
    // class's own methods begin, so the difference is the class's own share. Signals would count
    // too; that all sixteen are slots is checked in the loop below.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 16);
    // An equal count and offset means that the class adds none of its own. A new Q_PROPERTY,
    // Q_ENUM or Q_CLASSINFO in the dialog fails here.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
    QCOMPARE(meta.classInfoCount(), meta.classInfoOffset());

    const QList<QByteArray> expected = {
        "accept()",
        "reject()",
        "startPvmClusterAction()",
        "stopPvmClusterAction()",
        "getPvmClusterSetupAction()",
        "getSimClusterQueuesAction()",
        "checkDistributedSetupAction()",
        "controlButtonPressed(QAbstractButton*)",
        "ui_setEmailNotificationEditMode(bool)",
        "ui_setResourceStringEditMode(bool)",
        "ui_resetEmptyFieldEntries()",
        "startPvmClusterActionFailed()",
        "stopPvmClusterActionFailed()",
        "getPvmClusterSetupActionFailed()",
        "getSimClusterQueuesActionFailed()",
        "checkDistributedSetupActionFailed()",
    };
    // The index is relative to methodOffset() and follows the order of declaration, so moving a
    // slot in the header fails this test. The list has sixteen entries, the number checked above,
    // so the loop stays within the class's own methods.
    for (int i = 0; i < expected.size(); ++i) {
        const QMetaMethod method = meta.method(meta.methodOffset() + i);
        QCOMPARE(method.methodSignature(), expected[i]);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        // Entries 0 to 6, accept() to checkDistributedSetupAction(), are public. The private ones
        // begin with controlButtonPressed() at index 7.
        QCOMPARE(method.access(), i <= 6 ? QMetaMethod::Public : QMetaMethod::Private);
    }
    // A signature holds only the types, so the names are asked for separately. Indexes 7, 8 and 9
    // are the slots that take a parameter.
    auto parameterNames = [&](int i) {
        return meta.method(meta.methodOffset() + i).parameterNames();
    };
    QCOMPARE(parameterNames(7), QList<QByteArray>{ "button" });
    QCOMPARE(parameterNames(8), QList<QByteArray>{ "enabled" });
    QCOMPARE(parameterNames(9), QList<QByteArray>{ "enabled" });
}

void TestSimSetup::newDialogShouldCheckLocalWhileShowingTheRemotePage()
{
    TraceLines trace;
    {
        // The inner block ends the dialog's life while the trace is still collecting; without it
        // the "dialog delete" line would come only after the comparison.
        QelSimSetup dlg;
        QVERIFY(widget<QRadioButton>(&dlg, "localRadioButton")->isChecked());
        // Button and page disagree on purpose: this is the form's state before any load, and a
        // load then sets both from the mode. A dialog that is saved without a load goes by the
        // button and sends mode 1.
        QCOMPARE(widget<QStackedWidget>(&dlg, "stackedWidget")->currentIndex(), 1);
        QVERIFY(!dlg.watchdog());
        QVERIFY(dlg.isHidden());
    }
    QCOMPARE(trace.lines,
             (QStringList{ "qelsimsetup dialog create\n", "qelsimsetup dialog delete\n" }));
}

void TestSimSetup::choicesShouldBeExclusiveOnlyWithinTheirGroup()
{
    QelSimSetup dlg;
    auto check = [&](const char *name) { widget<QRadioButton>(&dlg, name)->setChecked(true); };
    auto checked = [&](const char *name) { return widget<QRadioButton>(&dlg, name)->isChecked(); };
    // One button from each of three groups is checked in turn. If two groups shared their
    // exclusiveness, a later check would clear an earlier one, and the checks below would find it.
    check("distributedRadioButton");
    check("backgroundRadioButton");
    check("submitAfterAdvancedSetupRadioDistributed");
    QVERIFY(checked("distributedRadioButton"));
    QVERIFY(!checked("localRadioButton"));
    QVERIFY(checked("backgroundRadioButton"));
    // A change inside the process mode group alone: background must go off, while the choices in
    // the other two groups stay.
    check("queuedRadioButton");
    QVERIFY(!checked("backgroundRadioButton"));
    QVERIFY(checked("distributedRadioButton"));
    QVERIFY(checked("submitAfterAdvancedSetupRadioDistributed"));
}

// ------------------------------------------------------- loading and modes

void TestSimSetup::loadShouldSetPageAndLayoutOfTheMode_data()
{
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("checkedButton");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("daemonHost");
    QTest::addColumn<int>("savedMode");

    // Each row follows a load in `previousMode`: a mode out of range leaves
    // its button and page as they were.
    QTest::newRow("1 local") << 3 << 1 << "localRadioButton" << 0 << false << 1;
    QTest::newRow("2 remote") << 3 << 2 << "remoteRadioButton" << 1 << false << 2;
    QTest::newRow("3 distributed") << 3 << 3 << "distributedRadioButton" << 2 << false << 3;
    // Mode 4 uses the same button and page as mode 2 and differs in its layout and in the number
    // saved, which is why the daemon-host layout has a column of its own.
    QTest::newRow("4 remote on the daemon host") << 3 << 4 << "remoteRadioButton" << 1 << true << 4;
    // Traced: the load in mode 3 checks the distributed button and shows page 2, mode 0 changes
    // neither, and Ok then reads the button and sends 3. The next row does the same just above the
    // range.
    QTest::newRow("0 out of range") << 3 << 0 << "distributedRadioButton" << 2 << false << 3;
    QTest::newRow("5 out of range") << 3 << 5 << "distributedRadioButton" << 2 << false << 3;
    // Mode 4 hides parts of the form in a dialog that is used again, so the next load has to show
    // them again; starting from mode 3 would not test that.
    QTest::newRow("2 after 4 restores the full layout")
            << 4 << 2 << "remoteRadioButton" << 1 << false << 2;
}

void TestSimSetup::loadShouldSetPageAndLayoutOfTheMode()
{
    QFETCH(int, previousMode);
    QFETCH(int, mode);
    QFETCH(QString, checkedButton);
    QFETCH(int, page);
    QFETCH(bool, daemonHost);
    QFETCH(int, savedMode);

    SetupList list;
    list.simulationMode = previousMode;
    load(list);
    list.simulationMode = mode;
    // With an empty remote directory the two layouts can be told apart by the field's text: the
    // placeholder in modes 1 to 3, nothing in mode 4. The first load had a directory, so a text
    // left over from it would show as well.
    list.tempRemoteDir.clear();
    // The two check boxes get opposite states, so that below the resource field must be enabled
    // and the e-mail field disabled. With equal states a mix-up of the two would pass.
    list.resourceStringState = 2;
    list.emailNotificationState = 0;
    load(list);

    QelSimSetup *dlg = dialog();
    QVERIFY(dlg->isVisible());
    QCOMPARE(widget<QStackedWidget>("stackedWidget")->currentIndex(), page);
    for (const char *name : { "localRadioButton", "remoteRadioButton", "distributedRadioButton" })
        QCOMPARE(widget<QRadioButton>(name)->isChecked(), checkedButton == QLatin1String(name));

    // Asks for isHidden() and not for the opposite of isVisible(): a widget on a page of the stack
    // that is not current is invisible without having been hidden itself, and only the latter
    // belongs to the layout under test.
    auto hidden = [](const char *name) { return widget(name)->isHidden(); };
    QCOMPARE(hidden("localRadioButton"), daemonHost);
    QCOMPARE(hidden("distributedRadioButton"), daemonHost);
    QVERIFY(!hidden("remoteRadioButton"));
    QCOMPARE(hidden("zellWidget"), !daemonHost);
    QCOMPARE(hidden("remoteTmpDirGroupBox"), daemonHost);
    QCOMPARE(hidden("pvmClusterGroupBox"), daemonHost);
    QCOMPARE(widget<QLineEdit>("zellRemoteHost")->text(), QStringLiteral("node02"));
    if (daemonHost) {
        QVERIFY(!widget("zellRemoteHost")->isEnabled());
        // isVisible() is the right question here, because in mode 4 the remote page is current.
        // The daemon host can thus be read but not changed.
        QVERIFY(widget("zellRemoteHost")->isVisible());
        // The daemon-host layout leaves the remote directory as the record has it.
        QCOMPARE(widget<QLineEdit>("tempRemoteDirField")->text(), QString());
    } else {
        // These widgets stay hidden in modes 1 to 3 alike, and the row that comes from mode 4 runs
        // through here too, so anything the daemon-host layout had changed must be back.
        QVERIFY(hidden("simulationTypeCombo"));
        QVERIFY(hidden("simulationTypeLabel"));
        QVERIFY(hidden("checkSetupButtonPvm"));
        QVERIFY(!widget("tempLocalDirField")->isEnabled());
        QVERIFY(!widget("tempLocalDirFieldDistributed")->isEnabled());
        QVERIFY(!widget("defaultEmailFieldDistributed")->isEnabled());
        QVERIFY(widget("defaultResourceStringFieldDistributed")->isEnabled());
        QCOMPARE(widget<QLineEdit>("tempRemoteDirField")->text(), useLocalDir);
    }

    boxButton(QDialogButtonBox::Ok)->click();
    QCOMPARE(host->saved().size(), 1);
    // The remote button is checked for mode 2 and mode 4 alike, so a saved 4 shows that the dialog
    // does not go by the buttons alone when it works out the mode.
    QCOMPARE(host->saved().constLast().simulationMode, savedMode);
}

void TestSimSetup::loadShouldFillTheWidgetsFromTheList()
{
    SetupList list;
    list.simulationMode = 3;
    list.processMode = 3;
    list.submitMode = 2;
    list.resourceStringState = 7; // any nonzero number reads as checked
    // Out of range on purpose: the type combo has one entry, so index 5 falls back to 0, in the
    // widget and in the list that is sent.
    list.simulationTypeIndex = 5;
    load(list);

    auto text = [](const char *name) { return widget<QLineEdit>(name)->text(); };
    QVERIFY(widget<QRadioButton>("queuedRadioButton")->isChecked());
    QVERIFY(widget<QRadioButton>("submitAfterAdvancedSetupRadioDistributed")->isChecked());
    QCOMPARE(text("tempLocalDirField"), autoTmpName);
    QCOMPARE(text("tempRemoteDirField"), QStringLiteral("/scratch/anna/remote"));
    QCOMPARE(text("tempLocalDirFieldDistributed"), autoTmpName);
    QCOMPARE(text("tempRemoteDirFieldDistributed"), QStringLiteral("/cluster/anna/sim"));
    QCOMPARE(text("defaultSubmitUserFieldDistributed"), QStringLiteral("anna"));
    QCOMPARE(text("defaultEmailFieldDistributed"), QStringLiteral("anna@example.org"));
    QCOMPARE(text("submitHostPortFieldDistributed"), QStringLiteral("submit01"));
    QCOMPARE(text("defaultResourceStringFieldDistributed"), QStringLiteral("mem=4G"));
    QCOMPARE(text("zellRemoteHost"), QStringLiteral("node02"));
    QVERIFY(widget<QCheckBox>("defaultEmailCheckBoxDistributed")->isChecked());
    QVERIFY(widget<QCheckBox>("defaultResourceStringCheckBoxDistributed")->isChecked());

    auto *hosts = widget<QComboBox>("defaultRemoteHostCombo");
    QCOMPARE(comboItems(hosts), (QStringList{ "node01", "node02", "node03" }));
    QCOMPARE(hosts->currentText(), QStringLiteral("node02"));
    auto *queues = widget<QComboBox>("defaultQueueComboDistributed");
    QCOMPARE(comboItems(queues), (QStringList{ "short", "long", "gpu" }));
    QCOMPARE(queues->currentText(), QStringLiteral("long"));
    auto *types = widget<QComboBox>("simulationTypeCombo");
    QCOMPARE(comboItems(types), QStringList{ "Single Job" });
    QCOMPARE(types->currentIndex(), 0);

    boxButton(QDialogButtonBox::Ok)->click();
    QCOMPARE(host->saved().size(), 1);
    QCOMPARE(host->saved().constFirst().simulationTypeIndex, 0);
    // The loaded 7 only meant "checked". What goes back is the state of the check box itself, and
    // Qt::Checked is 2, so the original number is lost.
    QCOMPARE(host->saved().constFirst().resourceStringState, 2);
}

void TestSimSetup::loadShouldTraceItsSteps()
{
    TraceLines trace;
    // The trace is compared as a whole, so a step that is added, left out or moved fails the test.
    // Hosts are filled before queues. Creating the dialog adds no line, since initTestCase() has
    // already done that.
    load(SetupList());
    QCOMPARE(trace.lines,
             (QStringList{ "loadFromRyxInvokeArgs\n", "qelsimsetup loaddialog\n",
                           "loadDialog_remoteHostList\n", "loadDialog_queueList\n" }));
}

void TestSimSetup::editModeShouldFollowTheCheckBoxes()
{
    SetupList list;
    list.simulationMode = 3;
    list.emailNotificationState = 0;
    list.resourceStringState = 0;
    load(list);
    auto *email = widget<QCheckBox>("defaultEmailCheckBoxDistributed");
    auto *resource = widget<QCheckBox>("defaultResourceStringCheckBoxDistributed");
    QVERIFY(!widget("defaultEmailFieldDistributed")->isEnabled());
    QVERIFY(!widget("defaultResourceStringFieldDistributed")->isEnabled());

    // Each click is followed by a look at both fields, or at the one it concerns: a check box must
    // switch its own field and leave the other alone. The second click on the e-mail box shows
    // that the way back works too.
    email->click();
    QVERIFY(widget("defaultEmailFieldDistributed")->isEnabled());
    QVERIFY(!widget("defaultResourceStringFieldDistributed")->isEnabled());
    resource->click();
    QVERIFY(widget("defaultResourceStringFieldDistributed")->isEnabled());
    email->click();
    QVERIFY(!widget("defaultEmailFieldDistributed")->isEnabled());

    boxButton(QDialogButtonBox::Apply)->click();
    QCOMPARE(host->saved().size(), 1);
    // The e-mail box was clicked twice and the resource box once, so the states sent are 0 and 2,
    // the values of Qt::Unchecked and Qt::Checked.
    QCOMPARE(host->saved().constFirst().emailNotificationState, 0);
    QCOMPARE(host->saved().constFirst().resourceStringState, 2);
}

void TestSimSetup::modeButtonClicksShouldSwitchPages()
{
    load(SetupList());
    auto *pages = widget<QStackedWidget>("stackedWidget");
    QCOMPARE(pages->currentIndex(), 1);
    clickRadio("distributedRadioButton");
    QCOMPARE(pages->currentIndex(), 2);
    clickRadio("localRadioButton");
    QCOMPARE(pages->currentIndex(), 0);
    clickRadio("remoteRadioButton");
    QCOMPARE(pages->currentIndex(), 1);

    // Checking from code is not a click: the page stays.
    widget<QRadioButton>("distributedRadioButton")->setChecked(true);
    QCOMPARE(pages->currentIndex(), 1);

    boxButton(QDialogButtonBox::Ok)->click();
    // The page still shows remote settings, yet mode 3 is sent: saving goes by the checked button
    // and not by the page on view.
    QCOMPARE(host->saved().constFirst().simulationMode, 3);
}

void TestSimSetup::loadingAgainShouldForgetTheFirstRecord()
{
    SetupList first;
    first.jobName = QStringLiteral("first job");
    first.tempLocalDir = QStringLiteral("/first/local");
    first.expireAtTime = QStringLiteral("1h");
    load(first);
    SetupList second;
    second.jobName = QStringLiteral("second job");
    second.tempLocalDir = QStringLiteral("/second/local");
    second.expireAtTime = QStringLiteral("3h");
    load(second);

    boxButton(QDialogButtonBox::Ok)->click();
    QCOMPARE(host->saved().size(), 1);
    // The whole list is compared, so any setting that survived from the first load would show. The
    // local directories are a good probe, since the shown ones are not read back: "/second/local"
    // can only come from the second record.
    QCOMPARE(host->saved().constFirst(), second);
}

// ------------------------------------------------------------- the buttons

void TestSimSetup::buttonsShouldActByTheirRole_data()
{
    QTest::addColumn<QDialogButtonBox::StandardButton>("button");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("visibleAfter");
    QTest::addColumn<QStringList>("traces");

    // The number that ends the first trace line is the button's role in QDialogButtonBox:
    // AcceptRole is 0, RejectRole 1, HelpRole 4 and ApplyRole 8. Ok and Apply leave the same lines
    // after it; what sets them apart is whether the dialog stays open.
    QTest::newRow("ok saves, sends and hides")
            << QDialogButtonBox::Ok << 1 << false
            << QStringList{ "qelsimsetup controlButtonPressed 0\n", "qelsimsetup dialog accepted\n",
                            "qelsimsetup savedialog\n" };
    QTest::newRow("apply saves, sends and stays")
            << QDialogButtonBox::Apply << 1 << true
            << QStringList{ "qelsimsetup controlButtonPressed 8\n", "qelsimsetup dialog accepted\n",
                            "qelsimsetup savedialog\n" };
    QTest::newRow("cancel hides without sending")
            << QDialogButtonBox::Cancel << 0 << false
            << QStringList{ "qelsimsetup controlButtonPressed 1\n",
                            "qelsimsetup dialog rejected\n" };
    QTest::newRow("help changes nothing")
            << QDialogButtonBox::Help << 0 << true
            << QStringList{ "qelsimsetup controlButtonPressed 4\n", "Help not implemented" };
}

void TestSimSetup::buttonsShouldActByTheirRole()
{
    QFETCH(QDialogButtonBox::StandardButton, button);
    QFETCH(int, saves);
    QFETCH(bool, visibleAfter);
    QFETCH(QStringList, traces);

    load(SetupList());
    QVERIFY(dialog()->isVisible());
    {
        // The block limits the trace to the click, so that neither the load before it nor the
        // checks after it add lines.
        TraceLines trace;
        QTest::mouseClick(boxButton(button), Qt::LeftButton);
        QCOMPARE(trace.lines, traces);
    }
    QCOMPARE(host->saved().size(), saves);
    // Together with the line above, this shows that a button calls no host function besides the
    // save: one call in all for Ok and Apply, none for Cancel and Help.
    QCOMPARE(host->calls.size(), saves);
    QCOMPARE(dialog()->isVisible(), visibleAfter);
    // The result is QDialog::Accepted, 1, or Rejected, 0. It is checked only for the buttons that
    // close the dialog.
    if (button == QDialogButtonBox::Ok)
        QCOMPARE(dialog()->result(), 1);
    if (button == QDialogButtonBox::Cancel)
        QCOMPARE(dialog()->result(), 0);
    QVERIFY(host->boxes.isEmpty());
}

void TestSimSetup::escapeAndCloseShouldRejectWithoutSending_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("escape key") << true;
    QTest::newRow("close button") << false;
}

void TestSimSetup::escapeAndCloseShouldRejectWithoutSending()
{
    QFETCH(bool, escape);
    load(SetupList());
    widget<QLineEdit>("defaultSubmitUserFieldDistributed")->setText(QStringLiteral("typed"));
    TraceLines trace;
    // Both ways end in reject(): QDialog calls it for the Escape key, and its close event does the
    // same while the dialog is visible. The single trace line expected below shows that it runs
    // once and not twice.
    if (escape)
        QTest::keyClick(dialog(), Qt::Key_Escape);
    else
        dialog()->close();
    QVERIFY(!dialog()->isVisible());
    QVERIFY(host->calls.isEmpty());
    QCOMPARE(trace.lines, QStringList{ "qelsimsetup dialog rejected\n" });
    // What the user typed stays until the next load.
    QCOMPARE(widget<QLineEdit>("defaultSubmitUserFieldDistributed")->text(),
             QStringLiteral("typed"));
}

void TestSimSetup::okShouldSendTheListBackAsLoaded()
{
    // Each setting changed here is one that the dialog corrects: an index beyond the combo, a
    // check state other than 0 or 2, modes below the first valid one, a host that is not listed,
    // and a queue without a list. All other settings must come back untouched.
    SetupList list;
    list.simulationTypeIndex = 9;
    list.emailNotificationState = 1;
    list.startMode = 0;
    list.expireMode = 0;
    list.remoteHost = QStringLiteral("gone");
    list.queueList.clear();
    load(list);
    boxButton(QDialogButtonBox::Ok)->click();

    SetupList expected;
    expected.simulationTypeIndex = 0;
    expected.emailNotificationState = 2;
    // A start or expire mode of 0 comes back as 1 after a load, but a dialog that was never loaded
    // sends 0, as okAndApplyWithoutARecordShouldSendAFreshOne() expects. The correction thus
    // belongs to loading and not to saving.
    expected.startMode = 1;
    expected.expireMode = 1;
    // "gone" is not among node01, node02 and node03, so the first host takes its place. With the
    // queue list empty there is no first entry to fall back on, and the queue "long" becomes an
    // empty text.
    expected.remoteHost = QStringLiteral("node01");
    expected.queueList.clear();
    expected.queue.clear();
    QCOMPARE(host->saved(), QList<SetupList>{ expected });
}

void TestSimSetup::okShouldSendTheEditedSettings()
{
    load(SetupList());
    // Clicked with the mouse, as a user would choose the mode. For the other settings it is enough
    // to set the widget from code, because Ok reads their values only when it is pressed.
    clickRadio("distributedRadioButton");
    widget<QRadioButton>("backgroundRadioButton")->setChecked(true);
    widget<QRadioButton>("submitAfterAdvancedSetupRadioDistributed")->setChecked(true);
    // Index 2 is the third entry, node03; the same index in the queue combo below is gpu. Both
    // differ from the loaded selections, node02 and long.
    widget<QComboBox>("defaultRemoteHostCombo")->setCurrentIndex(2);
    widget<QComboBox>("defaultQueueComboDistributed")->setCurrentIndex(2);
    widget<QLineEdit>("tempRemoteDirField")->setText(QStringLiteral("/scratch/anna/other"));
    widget<QLineEdit>("tempRemoteDirFieldDistributed")
            ->setText(QStringLiteral("/cluster/anna/other"));
    widget<QLineEdit>("defaultSubmitUserFieldDistributed")->setText(QStringLiteral("bert"));
    widget<QCheckBox>("defaultEmailCheckBoxDistributed")->setChecked(false);
    widget<QLineEdit>("defaultEmailFieldDistributed")->setText(QStringLiteral("bert@example.org"));
    widget<QLineEdit>("submitHostPortFieldDistributed")->setText(QStringLiteral("submit07:8080"));
    widget<QCheckBox>("defaultResourceStringCheckBoxDistributed")->setChecked(true);
    widget<QLineEdit>("defaultResourceStringFieldDistributed")
            ->setText(QStringLiteral("mem=16G ✓"));
    // Neither the shown local directories nor the daemon host go back.
    widget<QLineEdit>("zellRemoteHost")->setText(QStringLiteral("ignored"));
    widget<QLineEdit>("tempLocalDirFieldDistributed")->setText(QStringLiteral("ignored"));
    boxButton(QDialogButtonBox::Ok)->click();

    // Starts from the same defaults that were loaded and changes only what was edited. The
    // comparison therefore also shows that settings not touched here, such as the job name and the
    // times, pass through the dialog unchanged.
    SetupList expected;
    expected.simulationMode = 3;
    expected.processMode = 2;
    expected.submitMode = 2;
    expected.remoteHost = QStringLiteral("node03");
    expected.queue = QStringLiteral("gpu");
    expected.tempRemoteDir = QStringLiteral("/scratch/anna/other");
    expected.tempRemoteDirDistributed = QStringLiteral("/cluster/anna/other");
    expected.submitUser = QStringLiteral("bert");
    expected.emailNotificationState = 0;
    expected.emailAddress = QStringLiteral("bert@example.org");
    expected.submitHostPort = QStringLiteral("submit07:8080");
    expected.resourceStringState = 2;
    // What was typed goes back in the local 8-bit encoding, which the test
    // host reads as UTF-8: all of it on Linux; in Windows' code page 1252,
    // which has no check mark, "mem=16G ?".
    expected.resourceString = QString::fromUtf8(QStringLiteral("mem=16G ✓").toLocal8Bit());
    QCOMPARE(host->saved(), QList<SetupList>{ expected });
    QVERIFY(!dialog()->isVisible());
}

void TestSimSetup::remoteDirectoryConvention_data()
{
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDialogButtonBox::StandardButton>("button");
    QTest::addColumn<QString>("sent");
    // The text in the field and the text sent differ wherever the placeholder stands for an empty
    // setting, so each row states both.
    QTest::addColumn<QString>("shownAfter");

    const QString dir = QStringLiteral("/scratch/x");
    QTest::newRow("empty record text shows the placeholder")
            << QString() << useLocalDir << QDialogButtonBox::Ok << QString() << useLocalDir;
    // Apply leaves the dialog open and fills the emptied field with the placeholder after it has
    // sent the empty text. Ok, in the next row, hides the dialog and leaves the field as it was;
    // the next load would fill it.
    QTest::newRow("apply with an emptied field shows the placeholder again")
            << dir << QString() << QDialogButtonBox::Apply << QString() << useLocalDir;
    QTest::newRow("ok with an emptied field sends it empty and leaves it empty")
            << dir << QString() << QDialogButtonBox::Ok << QString() << QString();
    QTest::newRow("placeholder typed in is sent empty")
            << dir << useLocalDir << QDialogButtonBox::Apply << QString() << useLocalDir;
    QTest::newRow("placeholder with blanks is sent as typed")
            << dir << QStringLiteral(" <use setting of local directory> ")
            << QDialogButtonBox::Apply << QStringLiteral(" <use setting of local directory> ")
            << QStringLiteral(" <use setting of local directory> ");
    QTest::newRow("a directory is sent as typed")
            << QString() << QStringLiteral("/tmp/d") << QDialogButtonBox::Ok
            << QStringLiteral("/tmp/d") << QStringLiteral("/tmp/d");
}

void TestSimSetup::remoteDirectoryConvention()
{
    QFETCH(QString, loaded);
    QFETCH(QString, typed);
    QFETCH(QDialogButtonBox::StandardButton, button);
    QFETCH(QString, sent);
    QFETCH(QString, shownAfter);

    SetupList list;
    list.tempRemoteDir = loaded;
    list.tempRemoteDirDistributed = loaded;
    load(list);
    // The remote page and the distributed page each have such a field, and both follow the same
    // rule. They get the same texts, so every row checks the rule twice.
    const char *fields[] = { "tempRemoteDirField", "tempRemoteDirFieldDistributed" };
    for (const char *name : fields) {
        // Checked before the typed text replaces it, since this is the only point where the
        // loading half of the rule can be seen.
        QCOMPARE(widget<QLineEdit>(name)->text(), loaded.isEmpty() ? useLocalDir : loaded);
        widget<QLineEdit>(name)->setText(typed);
    }
    boxButton(button)->click();

    QCOMPARE(host->saved().size(), 1);
    QCOMPARE(host->saved().constFirst().tempRemoteDir, sent);
    QCOMPARE(host->saved().constFirst().tempRemoteDirDistributed, sent);
    for (const char *name : fields)
        QCOMPARE(widget<QLineEdit>(name)->text(), shownAfter);
}

void TestSimSetup::okAndApplyWithoutARecordShouldSendAFreshOne()
{
    // A dialog that was never loaded: the host's replies find no record and
    // change nothing; Ok and Apply send what the widgets hold.
    QelSimSetup dlg;
    dlg.show();
    // With no record to hold it, the reply must be dropped and not shown: a combo filled here
    // would offer hosts that the dialog's data does not know.
    dlg.getPvmClusterSetupActionSucceeded(textList({ "early01" }));
    QCOMPARE(widget<QComboBox>(&dlg, "defaultRemoteHostCombo")->count(), 0);
    widget<QLineEdit>(&dlg, "defaultSubmitUserFieldDistributed")->setText(QStringLiteral("carla"));

    // The button is looked up in this dialog's own box, because the helper boxButton() would press
    // the one in the plug-in's dialog.
    widget<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Apply)->click();
    // Local is checked from the start; every number the widgets do not set
    // is that of a fresh record, and no simulation type is current.
    SetupList expected;
    // A default SetupList is full of sample values, so every setting has to be emptied or set to
    // zero here to describe a record that nothing was loaded into. A setting added to SetupList
    // with a sample value needs a line here too.
    expected.simulationMode = 1;
    expected.processMode = 0;
    expected.tempLocalDir.clear();
    expected.tempRemoteDir.clear();
    expected.remoteHost.clear();
    expected.remoteHostList.clear();
    // An empty QComboBox reports -1 as its current index, and that number is sent as it is.
    // Nothing was loaded, so the "Single Job" entry is not there yet.
    expected.simulationTypeIndex = -1;
    expected.tempLocalDirDistributed.clear();
    expected.tempRemoteDirDistributed.clear();
    expected.submitUser = QStringLiteral("carla");
    expected.emailNotificationState = 0;
    expected.emailAddress.clear();
    expected.submitMode = 0;
    expected.submitHostPort.clear();
    expected.queue.clear();
    expected.queueList.clear();
    expected.resourceStringState = 0;
    expected.resourceString.clear();
    expected.jobName.clear();
    expected.startMode = 0;
    expected.startAtTime.clear();
    expected.startAfterJobs.clear();
    expected.expireMode = 0;
    expected.expireAtTime.clear();
    expected.shellCmdAtFinishState = 0;
    expected.shellCmdAtFinish.clear();
    QCOMPARE(host->saved(), QList<SetupList>{ expected });
    // Apply showed the placeholder in the emptied fields, and it goes back empty.
    QCOMPARE(widget<QLineEdit>(&dlg, "tempRemoteDirField")->text(), useLocalDir);

    // The fresh record is now the dialog's: a reply lands in it.
    dlg.getPvmClusterSetupActionSucceeded(textList({ "node05", "node06" }));
    QCOMPARE(comboItems(widget<QComboBox>(&dlg, "defaultRemoteHostCombo")),
             (QStringList{ "node05", "node06" }));
    widget<QDialogButtonBox>(&dlg, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(host->saved().size(), 2);
    QCOMPARE(host->saved().constLast().remoteHostList, (QStringList{ "node05", "node06" }));
    // The fresh record has an empty host, which the reply does not list, so the first entry is
    // selected, just as after a load.
    QCOMPARE(host->saved().constLast().remoteHost, QStringLiteral("node05"));
    QVERIFY(!dlg.isVisible());
}

void TestSimSetup::reloadFromTheSaveCallbackDuringOkShouldNotCrash()
{
    SetupList first;
    first.submitUser = QStringLiteral("first");
    SetupList second;
    second.submitUser = QStringLiteral("second");
    second.jobName = QStringLiteral("reloaded");
    int reloads = 0;
    // The callback runs inside the host function that accept() calls, so load() replaces the
    // dialog's record and refills its widgets while Ok is still at work. Nothing that Ok does
    // afterwards may depend on the record it started with.
    host->answerDuring(QStringLiteral("zedazoDeSetup_save_from_dialog_cb"), [&](const auto &) {
        // Only the first save reloads: the counter is 0 at that moment and 1 afterwards. The Apply
        // further down saves again, and with a second reload in it, it would no longer show what
        // the dialog held by itself.
        if (reloads++ == 0)
            load(second);
    });
    load(first);
    boxButton(QDialogButtonBox::Ok)->click();
    QCOMPARE(reloads, 1);
    QCOMPARE(host->saved().size(), 1);
    // The host gets the list as it was when Ok was pressed; the reload that comes during the call
    // must not get into it.
    QCOMPARE(host->saved().constFirst(), first);
    // Ok hides the dialog after the callback; it holds the reloaded record.
    QVERIFY(!dialog()->isVisible());
    QCOMPARE(widget<QLineEdit>("defaultSubmitUserFieldDistributed")->text(),
             QStringLiteral("second"));

    dialog()->show();
    boxButton(QDialogButtonBox::Apply)->click();
    QCOMPARE(host->saved().size(), 2);
    // Sending the record once more shows that the reload took hold entirely, including the job
    // name, and not just in the one field compared above.
    QCOMPARE(host->saved().constLast(), second);
}

// ------------------------------------------------------- cluster requests

void TestSimSetup::requestShouldEndByAnswerOrTimeOut_data()
{
    QTest::addColumn<Timing>("timing");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("submitHost");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("answerCommand");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<QString>("timeOutText");
    // Three lines for each request: what is traced when it starts, when it is answered and when it
    // times out. The test picks the ones that fit the timing of its row.
    QTest::addColumn<QStringList>("traces");

    // Each reply tests the selection in a different way. The hosts leave out the selected node02,
    // so node03 must take its place; the queues move "long" from the second place to another
    // list's second place and must keep it.
    const QStringList hostReply = { "node03", "node04" };
    const QStringList queueReply = { "gpu", "long" };
    const QList<QPair<const char *, Timing>> timings = {
        { "answered during the call", AnswerDuringCall },
        { "answered later", AnswerLater },
        { "answered after the time-out", AnswerAfterTimeOut },
        { "never answered", NoAnswer },
    };
    for (const auto &[when, timing] : timings) {
        // An empty answer list stands for the notice that carries an integer instead of a list.
        // Mode 2 is used because the button is on the remote page; the queue button below is on
        // the distributed page and needs mode 3. The click requires the button to be visible.
        QTest::addRow("start, %s", when)
                << timing << 2 << "startButtonPvm"
                << ""
                << "ZedazoDeSetup_startConsole" << QStringList{ "", "" }
                << "zedazo_deSetup_notifyClusterStarted" << QStringList()
                << "Pvm Execution.\nWait for start of Cluster timed out.\n"
                << QStringList{ "qelsimsetup startPvmClusterAction\n",
                                "qelsimsetup startPvmClusterAction succeeded\n",
                                "qelsimsetup startPvmClusterAction failed\n" };
        QTest::addRow("host list, %s", when)
                << timing << 2 << "getHostListButtonPvm"
                << ""
                << "ZedazoDeSetup_requestHostData" << QStringList()
                << "zedazo_deSetup_provideClusterHostData" << hostReply
                << "Pvm Execution.\nWait for setup of cluster timed out.\n"
                << QStringList{ "in qelsimsetup getPvmClusterSetupAction\n",
                                "in qelsimsetup getPvmClusterSetupAction succeeded\n",
                                "in qelsimsetup getPvmClusterSetupAction failed\n" };
        QTest::addRow("queue list of a submit host, %s", when)
                << timing << 3 << "getQueueListButtonDistributed"
                << "submit02"
                << "ZedazoDeSetup_requestQueueData" << QStringList{ "submit02" }
                << "zedazo_deSetup_provideSimClusterQueuesData" << queueReply
                << "Pvm Execution.\nWait for get queues request timed out.\n"
                << QStringList{ "in qelsimsetup getSimClusterQueuesAction\n",
                                "in qelsimsetup getSimClusterQueuesAction Succeeded\n",
                                "in qelsimsetup getSimClusterQueuesAction Failed\n" };
    }
    // With an empty submit host the function is called without an argument, not with an empty one.
    // One timing is enough here, as the ways to end this request are covered by the rows above.
    QTest::newRow("queue list without a submit host, answered during the call")
            << AnswerDuringCall << 3 << "getQueueListButtonDistributed"
            << ""
            << "ZedazoDeSetup_requestQueueData" << QStringList()
            << "zedazo_deSetup_provideSimClusterQueuesData" << queueReply
            << "Pvm Execution.\nWait for get queues request timed out.\n"
            << QStringList{ "in qelsimsetup getSimClusterQueuesAction\n",
                            "in qelsimsetup getSimClusterQueuesAction Succeeded\n",
                            "in qelsimsetup getSimClusterQueuesAction Failed\n" };
}

void TestSimSetup::requestShouldEndByAnswerOrTimeOut()
{
    QFETCH(Timing, timing);
    QFETCH(int, mode);
    QFETCH(QString, button);
    QFETCH(QString, submitHost);
    QFETCH(QString, function);
    QFETCH(QStringList, args);
    QFETCH(QString, answerCommand);
    QFETCH(QStringList, answer);
    QFETCH(QString, timeOutText);
    QFETCH(QStringList, traces);

    SetupList list;
    list.simulationMode = mode;
    list.submitHostPort = submitHost;
    load(list);
    QelSimSetup *dlg = dialog();
    const QByteArray command = answerCommand.toLatin1();
    // Sends the reply in the form its command takes: an integer for the cluster notice, otherwise
    // a list. The command's bytes are kept in a variable of their own, so the pointer stays valid
    // whenever this runs.
    auto giveAnswer = [&] {
        if (answer.isEmpty())
            FakeHost::command(command.constData(), { ryxhost::makeInteger(1) });
        else
            FakeHost::command(command.constData(), { textList(answer) });
    };

    bool disabledDuringCall = false;
    bool watchdogArmedDuringCall = false;
    // Looks at the dialog from inside the host call. It has to be disabled and its watchdog
    // running before the host is called, because the answer may come during that very call; if
    // they were set afterwards, the dialog would go on waiting for an answer it already had.
    host->answerDuring(function, [&](const auto &) {
        disabledDuringCall = !dlg->isEnabled();
        const QTimer *timer = dlg->watchdog();
        watchdogArmedDuringCall =
                timer && timer->isActive() && timer->isSingleShot() && timer->interval() == 45000;
        if (timing == AnswerDuringCall)
            giveAnswer();
    });

    // Held by pointer so that tracing can end before the final Ok, which would add lines of its
    // own.
    auto trace = std::make_unique<TraceLines>();
    QPushButton *requestButton = widget<QPushButton>(button.toLatin1().constData());
    QVERIFY(requestButton->isVisible());
    QTest::mouseClick(requestButton, Qt::LeftButton);

    QCOMPARE(host->calls.size(), 1);
    QCOMPARE(host->calls.constFirst().function, function);
    QCOMPARE(argTexts(host->calls.constFirst()), args);
    // Both flags start as false and are set only in the callback, so these checks also fail if the
    // host function was never reached.
    QVERIFY(disabledDuringCall);
    QVERIFY(watchdogArmedDuringCall);

    // An answer with a list reloads its combo box.
    QStringList answerTraces{ traces[1] };
    if (answerCommand == QLatin1String("zedazo_deSetup_provideClusterHostData"))
        answerTraces << QStringLiteral("loadDialog_remoteHostList\n");
    else if (answerCommand == QLatin1String("zedazo_deSetup_provideSimClusterQueuesData"))
        answerTraces << QStringLiteral("loadDialog_queueList\n");

    QStringList expectedTraces{ traces[0] };
    switch (timing) {
    // Nothing is left to do: the reply was given inside the click, which has returned with the
    // wait already over.
    case AnswerDuringCall:
        expectedTraces << answerTraces;
        break;
    case AnswerLater:
        QVERIFY(!dlg->isEnabled());
        QVERIFY(watchdogRunning(dlg));
        giveAnswer();
        expectedTraces << answerTraces;
        break;
    case AnswerAfterTimeOut:
    case NoAnswer: {
        bool disabledUnderTheBox = false;
        const auto box = onNextBox([&](QMessageBox *box) {
            // The dialog must stay disabled until the user has dismissed the box. The state is
            // stored and checked after the box has closed.
            disabledUnderTheBox = !dlg->isEnabled();
            box->button(QMessageBox::Ok)->click();
        });
        fireWatchdog(dlg);
        QVERIFY(box->ran());
        QVERIFY(disabledUnderTheBox);
        QCOMPARE(host->boxes.size(), 1);
        QCOMPARE(host->boxes[0].title, QStringLiteral("ZedAzo"));
        QCOMPARE(host->boxes[0].text, timeOutText);
        QCOMPARE(host->boxes[0].buttons, QStringList{ "OK" });
        expectedTraces << traces[2] << "QelSimSetup::displayWarning\n";
        // A late answer is not thrown away: it comes after the wait has ended and still fills the
        // combo and the record, as the last checks of this test confirm.
        if (timing == AnswerAfterTimeOut) {
            giveAnswer();
            expectedTraces << answerTraces;
        }
        break;
    }
    }
    QCOMPARE(trace->lines, expectedTraces);
    trace.reset();

    // However the request ended, the dialog has to be usable again and no timer may be left to
    // open a box later on.
    QVERIFY(dlg->isEnabled());
    QVERIFY(!watchdogRunning(dlg));
    if (timing != AnswerAfterTimeOut && timing != NoAnswer)
        QVERIFY(host->boxes.isEmpty());

    // What the answer left in the record reaches the host with the next Ok.
    boxButton(QDialogButtonBox::Ok)->click();
    QCOMPARE(host->saved().size(), 1);
    const SetupList saved = host->saved().constFirst();
    const bool answered = timing != NoAnswer;
    if (answerCommand == QLatin1String("zedazo_deSetup_provideClusterHostData")) {
        QCOMPARE(saved.remoteHostList, answered ? answer : list.remoteHostList);
        // The reply node03, node04 does not list the selected node02, so its first host is taken.
        // Without an answer, the loaded host stays.
        QCOMPARE(saved.remoteHost, answered ? QStringLiteral("node03") : QStringLiteral("node02"));
    } else if (answerCommand == QLatin1String("zedazo_deSetup_provideSimClusterQueuesData")) {
        QCOMPARE(saved.queueList, answered ? answer : list.queueList);
        // "long" is in the loaded list and in the reply, so the queue is the same whether or not
        // an answer came.
        QCOMPARE(saved.queue, QStringLiteral("long"));
    } else {
        QCOMPARE(saved.remoteHostList, list.remoteHostList);
        QCOMPARE(saved.queueList, list.queueList);
    }
}

void TestSimSetup::replyShouldReplaceListAndKeepSelectionConsistent_data()
{
    QTest::addColumn<bool>("hosts");
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QString>("selection");

    // The list holds node01, node02, node03 with node02 selected, and the
    // queues short, long, gpu with long selected. The rule itself is the
    // record's (tst_setupdata); these rows show that each reply reaches it.
    QTest::newRow("hosts: a selection no longer listed becomes the first host")
            << true << QStringList{ "node07", "node08" } << "node07";
    QTest::newRow("queues: the selection moved in the list stays")
            << false << QStringList{ "gpu", "long" } << "long";
}

void TestSimSetup::replyShouldReplaceListAndKeepSelectionConsistent()
{
    QFETCH(bool, hosts);
    QFETCH(QStringList, reply);
    QFETCH(QString, selection);

    SetupList list;
    load(list);
    // A reply with no request waiting is applied all the same.
    FakeHost::command(hosts ? "zedazo_deSetup_provideClusterHostData"
                            : "zedazo_deSetup_provideSimClusterQueuesData",
                      { textList(reply) });
    auto *combo =
            widget<QComboBox>(hosts ? "defaultRemoteHostCombo" : "defaultQueueComboDistributed");
    QCOMPARE(comboItems(combo), reply);
    QCOMPARE(combo->currentText(), selection);
    QVERIFY(dialog()->isEnabled());
    QVERIFY(host->boxes.isEmpty());

    boxButton(QDialogButtonBox::Ok)->click();
    // Only the list that was answered and its selection may differ from what was loaded; a reply
    // for hosts must leave the queues alone, and the other way round.
    SetupList expected = list;
    if (hosts) {
        expected.remoteHostList = reply;
        expected.remoteHost = selection;
    } else {
        expected.queueList = reply;
        expected.queue = selection;
    }
    QCOMPARE(host->saved(), QList<SetupList>{ expected });
}

void TestSimSetup::comboRefillShouldEmitTheSameSignals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("entries");
    // Used by the "load" rows only; replies carry no selection, so it stays empty there.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QStringList>("expected");

    // Each case starts from a dialog loaded with node01, node02, node03
    // (node02 selected) and short, long, gpu (long selected). "load" loads
    // the list again with `entries` as its host list and `selection` as its
    // host, and watches the host combo; "hosts" and "queues" are replies.
    QTest::newRow("host reply keeping the selection at a new place")
            << "hosts" << QStringList{ "node09", "node02" }
            << "" << QStringList{ "index -1",    "text ",   "index 0",
                                  "text node09", "index 1", "text node02" };
    // Refilling first clears the combo, which gives index -1 and an empty text. The first entry
    // then becomes current by itself, and the kept selection is set last. Here that selection is
    // already the first entry, so nothing changes and no third pair of signals comes, unlike in
    // the row above.
    QTest::newRow("host reply with the selection first")
            << "hosts" << QStringList{ "node02", "node05" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text node02" };
    QTest::newRow("host reply without the selection")
            << "hosts" << QStringList{ "node07", "node08" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text node07" };
    QTest::newRow("empty host reply")
            << "hosts" << QStringList() << "" << QStringList{ "index -1", "text " };
    QTest::newRow("host reply selecting an empty entry")
            << "hosts" << QStringList{ "node02", "" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text node02" };
    QTest::newRow("queue reply keeping the selection")
            << "queues" << QStringList{ "gpu", "long" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text gpu", "index 1", "text long" };
    QTest::newRow("reload of the same list")
            << "load" << QStringList{ "node01", "node02", "node03" }
            << "node02" << QStringList{ "index -1",    "text ",   "index 0",
                                        "text node01", "index 1", "text node02" };
    QTest::newRow("reload with an empty host list")
            << "load" << QStringList() << "node02" << QStringList{ "index -1", "text " };
    // An empty selection counts as listed when the list has an empty entry, so it moves on from
    // node04 to index 1. Its signal carries an empty text, like the one from clearing, and only
    // the index tells them apart.
    QTest::newRow("reload selecting an empty entry")
            << "load" << QStringList{ "node04", "" } << ""
            << QStringList{ "index -1", "text ", "index 0", "text node04", "index 1", "text " };

    // A long list gives the combo a model of its own, through which every
    // later refill goes.
    QStringList many;
    for (int i = 0; i < 100; ++i)
        many << QStringLiteral("n%1").arg(i);
    QStringList manyWithSelection = many;
    manyWithSelection[50] = QStringLiteral("node02");
    // From the first entry the selection jumps straight to place 50. The entries in between give
    // no signals, however long the list is.
    QTest::newRow("long host reply keeping the selection")
            << "hosts" << manyWithSelection << ""
            << QStringList{ "index -1", "text ", "index 0", "text n0", "index 50", "text node02" };
    QTest::newRow("long queue reply without the selection")
            << "queues" << many << "" << QStringList{ "index -1", "text ", "index 0", "text n0" };
    // The words "after a long" in this and the following names are read by the test, which then
    // loads long lists first. A row renamed without them would start from the plain combos.
    QTest::newRow("host reply after a long one")
            << "hosts" << QStringList{ "node09", "node02" }
            << "" << QStringList{ "index -1",    "text ",   "index 0",
                                  "text node09", "index 1", "text node02" };
    QTest::newRow("empty host reply after a long one")
            << "hosts" << QStringList() << "" << QStringList{ "index -1", "text " };
    QTest::newRow("reload after a long one")
            << "load" << QStringList{ "node01", "node02", "node03" }
            << "node02" << QStringList{ "index -1",    "text ",   "index 0",
                                        "text node01", "index 1", "text node02" };
}

void TestSimSetup::comboRefillShouldEmitTheSameSignals()
{
    QFETCH(QString, action);
    QFETCH(QStringList, entries);
    QFETCH(QString, selection);
    QFETCH(QStringList, expected);

    // A row named "... after a long one" starts from combos that have shown
    // a long list (and so have their own model), also when it runs alone.
    if (QByteArray(QTest::currentDataTag()).contains("after a long")) {
        // The entries are added to the default ones, so each list has 103. Hosts and queues both
        // get a long list, so either combo can be the one under test.
        SetupList longLists;
        for (int i = 0; i < 100; ++i) {
            longLists.remoteHostList << QStringLiteral("n%1").arg(i);
            longLists.queueList << QStringLiteral("q%1").arg(i);
        }
        load(longLists);
    }
    // Every row starts from this same state, also those with long lists before it. What the combo
    // emits up to here is not counted, since the listener is attached later.
    load(SetupList());
    const bool queues = action == QLatin1String("queues");
    auto *combo =
            widget<QComboBox>(queues ? "defaultQueueComboDistributed" : "defaultRemoteHostCombo");
    QVERIFY(combo);
    // Attached after the starting load and before the refill, so that `seen` holds the signals of
    // one refill and no others.
    ComboSignals emitted(combo);
    if (action == QLatin1String("load")) {
        SetupList list;
        list.remoteHostList = entries;
        list.remoteHost = selection;
        load(list);
    } else {
        FakeHost::command(queues ? "zedazo_deSetup_provideSimClusterQueuesData"
                                 : "zedazo_deSetup_provideClusterHostData",
                          { textList(entries) });
    }
    QCOMPARE(emitted.seen, expected);
    QCOMPARE(comboItems(combo), entries);
}

void TestSimSetup::anyAnswerShouldEndAnyWait()
{
    load(SetupList());
    QelSimSetup *dlg = dialog();
    widget<QPushButton>("getHostListButtonPvm")->click();
    QVERIFY(!dlg->isEnabled());
    // The cluster-started notice answers the host-list request too.
    FakeHost::command("zedazo_deSetup_notifyClusterStarted", { ryxhost::makeInteger(-3) });
    // The request was for hosts and the answer was a notice with a negative number, yet the wait
    // is over: neither the kind of the answer nor its value is weighed.
    QVERIFY(dlg->isEnabled());
    QVERIFY(!watchdogRunning(dlg));
    // The stopped timer stays until the next request replaces it.
    QVERIFY(dlg->watchdog());

    // Answers that reach no request and wrong parameters do no harm.
    FakeHost::command("zedazo_deSetup_notifyClusterStarted", { ryxhost::makeInteger(1) });
    // An integer where a list is expected, and then no parameter at all: both leave the hosts as
    // they were and open no box.
    FakeHost::command("zedazo_deSetup_provideClusterHostData", { ryxhost::makeInteger(1) });
    FakeHost::command("zedazo_deSetup_provideClusterHostData");
    QCOMPARE(comboItems(widget<QComboBox>("defaultRemoteHostCombo")),
             (QStringList{ "node01", "node02", "node03" }));
    QVERIFY(dlg->isEnabled());
    QVERIFY(host->boxes.isEmpty());
}

void TestSimSetup::onlyTheNewestTimeOutShouldSpeak()
{
    SetupList list;
    list.simulationMode = 3;
    load(list);
    QelSimSetup *dlg = dialog();

    // The watchdog of an answered request, then of an expired one, is
    // replaced by the next request's: only the newest time-out speaks.
    widget<QPushButton>("getHostListButtonPvm")->click();
    FakeHost::command("zedazo_deSetup_provideClusterHostData", { textList({ "node01" }) });
    // click() does nothing on a disabled button, so this line also depends on the answer above
    // having enabled the dialog. That the button is on another page than the one before does not
    // matter to click().
    widget<QPushButton>("getQueueListButtonDistributed")->click();
    {
        // Each time-out gets its own block, so that the helper for the first box is gone before
        // the second is set up.
        const auto box = pressInNextBox(QMessageBox::Ok);
        fireWatchdog(dlg);
        QVERIFY(box->ran());
    }
    // One box and not two: the timer of the answered host request stayed silent.
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].text,
             QStringLiteral("Pvm Execution.\nWait for get queues request timed out.\n"));
    widget<QPushButton>("startButtonPvm")->click();
    {
        const auto box = pressInNextBox(QMessageBox::Ok);
        fireWatchdog(dlg);
        QVERIFY(box->ran());
    }
    QCOMPARE(host->boxes.size(), 2);
    // This request follows one that expired, so the text shows that the new watchdog is tied to
    // its own slot and not still to the one for queues.
    QCOMPARE(host->boxes[1].text,
             QStringLiteral("Pvm Execution.\nWait for start of Cluster timed out.\n"));
    QVERIFY(dlg->isEnabled());
}

void TestSimSetup::answerWhileTimeOutBoxIsOpenShouldStillApply()
{
    load(SetupList());
    QelSimSetup *dlg = dialog();
    widget<QPushButton>("getHostListButtonPvm")->click();

    // The host answers while the time-out box runs its event loop.
    const auto box = onNextBox([](QMessageBox *box) {
        FakeHost::command("zedazo_deSetup_provideClusterHostData",
                          { textList({ "late01", "late02" }) });
        // Closed only after the reply has been handled, so the answer really arrives while the
        // time-out slot is still waiting in the box.
        box->button(QMessageBox::Ok)->click();
    });
    fireWatchdog(dlg);
    QVERIFY(box->ran());
    QVERIFY(dlg->isEnabled());
    QCOMPARE(comboItems(widget<QComboBox>("defaultRemoteHostCombo")),
             (QStringList{ "late01", "late02" }));
    // node02 was selected and is not in the reply, so the first late host is taken. What the slot
    // does after the box has closed must not undo this.
    QCOMPARE(widget<QComboBox>("defaultRemoteHostCombo")->currentText(), QStringLiteral("late01"));
}

void TestSimSetup::everyTimeOutSlotShouldWarnAndEnable_data()
{
    // The slots are private, so each is named by a text and called through the meta-object, which
    // does not ask about access.
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("trace");
    QTest::addColumn<QString>("text");

    QTest::newRow("start") << QByteArray("startPvmClusterActionFailed")
                           << "qelsimsetup startPvmClusterAction failed\n"
                           << "Pvm Execution.\nWait for start of Cluster timed out.\n";
    // Nothing connects the stop and check time-outs; they are there all the same.
    QTest::newRow("stop") << QByteArray("stopPvmClusterActionFailed")
                          << "in qelsimsetup stopPvmClusterAction failed\n"
                          << "Pvm Execution.\nWait for stop of cluster timed out.\n";
    QTest::newRow("host list") << QByteArray("getPvmClusterSetupActionFailed")
                               << "in qelsimsetup getPvmClusterSetupAction failed\n"
                               << "Pvm Execution.\nWait for setup of cluster timed out.\n";
    QTest::newRow("queue list") << QByteArray("getSimClusterQueuesActionFailed")
                                << "in qelsimsetup getSimClusterQueuesAction Failed\n"
                                << "Pvm Execution.\nWait for get queues request timed out.\n";
    QTest::newRow("distributed check")
            << QByteArray("checkDistributedSetupActionFailed")
            << "in qelsimsetup checkDistributedSetupAction Failed\n"
            << "Pvm Execution.\nWait for distributed setup check timed out.\n";
}

void TestSimSetup::everyTimeOutSlotShouldWarnAndEnable()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, trace);
    QFETCH(QString, text);

    load(SetupList());
    QelSimSetup *dlg = dialog();
    // A request is started first only to get the dialog disabled; otherwise the check that the
    // slot enables it again would prove nothing.
    widget<QPushButton>("getHostListButtonPvm")->click();
    QVERIFY(!dlg->isEnabled());

    const auto box = pressInNextBox(QMessageBox::Ok);
    TraceLines lines;
    // Dialog and test are in the same thread, so the slot runs at once and returns after its box
    // has closed. Its name is looked up at run time: a renamed slot makes this call return false.
    QVERIFY(QMetaObject::invokeMethod(dlg, slot.constData()));
    QVERIFY(box->ran());
    QCOMPARE(lines.lines, (QStringList{ trace, "QelSimSetup::displayWarning\n" }));
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].title, QStringLiteral("ZedAzo"));
    QCOMPARE(host->boxes[0].text, text);
    QVERIFY(dlg->isEnabled());
    // Called by itself, the slot leaves the request's own watchdog running;
    // the host's answer ends it.
    FakeHost::command("zedazo_deSetup_notifyClusterStarted", { ryxhost::makeInteger(0) });
    QVERIFY(!watchdogRunning(dlg));
}

void TestSimSetup::stopShouldAskFirst_data()
{
    QTest::addColumn<int>("answer"); // a button, or 0 for the Escape key
    QTest::addColumn<int>("halts");
    QTest::newRow("yes halts the cluster") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no does nothing") << int(QMessageBox::No) << 0;
    // QMessageBox takes No as the answer to Escape when Yes and No are its only buttons, so an
    // accidental key press does not halt the cluster.
    QTest::newRow("escape answers no") << 0 << 0;
}

void TestSimSetup::stopShouldAskFirst()
{
    QFETCH(int, answer);
    QFETCH(int, halts);

    load(SetupList());
    QelSimSetup *dlg = dialog();
    bool enabledUnderTheBox = false;
    bool noIsDefault = false;
    QString title, text;
    // Everything about the box is read or copied in this handler, while the box is still open. The
    // flags start as false, so a box that never came cannot pass.
    const auto box = onNextBox([&](QMessageBox *box) {
        enabledUnderTheBox = dlg->isEnabled();
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        title = box->windowTitle();
        text = box->text();
        QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        if (answer)
            box->button(QMessageBox::StandardButton(answer))->click();
        else
            QTest::keyClick(box, Qt::Key_Escape);
    });
    TraceLines trace;
    widget<QPushButton>("stopButtonPvm")->click();
    QVERIFY(box->ran());
    QVERIFY(!box->leftOpen());

    QCOMPARE(title, QStringLiteral("ZedAzo"));
    QCOMPARE(text, QStringLiteral("Are you sure you want to stop the whole PVM cluster?\n"));
    QVERIFY(noIsDefault);
    QVERIFY(enabledUnderTheBox);
    // Only the first line is compared, so the test makes no claim about what is traced after the
    // question has been answered.
    QCOMPARE(trace.lines.constFirst(), QStringLiteral("in qelsimsetup stopPvmClusterAction\n"));
    QCOMPARE(host->count(QStringLiteral("PvmBridge_haltCluster")), halts);
    // The total is compared too: apart from the halt, the answer must lead to no other call to the
    // host.
    QCOMPARE(host->calls.size(), halts);
    if (halts)
        QVERIFY(host->calls.constFirst().args.empty());
    QVERIFY(dlg->isEnabled());
    // Stopping does not wait for an answer: the dialog stays enabled and no watchdog is started,
    // unlike with the start, host list and queue list buttons.
    QVERIFY(!watchdogRunning(dlg));
}

void TestSimSetup::submitHostCheck_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("submitHost");
    QTest::addColumn<QString>("warning");

    const QString provide = QStringLiteral("Provide a host name\n");
    const QString useQueues =
            QStringLiteral("Use the get queue list button to obtain the available queues\n");
    const QString invalid =
            QStringLiteral("Invalid host.\nChoose localhost or a host from the remote host list\n");
    const QStringList nodes = { "node01", "node02" };
    // An empty field is reported first, whether or not any hosts are known; only a field with text
    // is compared with the list.
    QTest::newRow("empty field") << true << nodes << "" << provide;
    QTest::newRow("empty field, no hosts") << true << QStringList() << "" << provide;
    QTest::newRow("localhost with hosts") << true << nodes << "localhost" << useQueues;
    // "localhost" passes only when the host list has entries. With an empty list it is refused
    // like an unknown name, also in a dialog that was never loaded.
    QTest::newRow("localhost without hosts") << true << QStringList() << "localhost" << invalid;
    QTest::newRow("a listed host") << true << nodes << "node02" << useQueues;
    // Names are compared exactly, so letter case and a trailing blank both count, as this row and
    // the next two show.
    QTest::newRow("a listed host in other letter case") << true << nodes << "NODE02" << invalid;
    QTest::newRow("a listed host with a blank") << true << nodes << "node02 " << invalid;
    QTest::newRow("LOCALHOST is not localhost") << true << nodes << "LOCALHOST" << invalid;
    QTest::newRow("a host not listed") << true << nodes << "submit01" << invalid;
    QTest::newRow("never loaded, empty field") << false << QStringList() << "" << provide;
    QTest::newRow("never loaded, localhost") << false << QStringList() << "localhost" << invalid;
}

void TestSimSetup::submitHostCheck()
{
    QFETCH(bool, loaded);
    QFETCH(QStringList, hosts);
    QFETCH(QString, submitHost);
    QFETCH(QString, warning);

    // Owns the dialog of the rows without a load and keeps it until the test ends; `dlg` only
    // points to it. In the other rows it stays empty and `dlg` is the plug-in's dialog.
    std::unique_ptr<QelSimSetup> fresh;
    QelSimSetup *dlg = dialog();
    if (loaded) {
        SetupList list;
        list.simulationMode = 3;
        list.remoteHostList = hosts;
        list.submitHostPort = submitHost;
        load(list);
    } else {
        fresh = std::make_unique<QelSimSetup>();
        dlg = fresh.get();
        dlg->show();
        widget<QLineEdit>(dlg, "submitHostPortFieldDistributed")->setText(submitHost);
    }

    // Set up before the click, because the box opens inside click() and keeps it from returning
    // until a button is pressed.
    const auto box = pressInNextBox(QMessageBox::Ok);
    TraceLines trace;
    widget<QPushButton>(dlg, "submitHostCheckSetupButtonDistributed")->click();
    QVERIFY(box->ran());

    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].title, QStringLiteral("ZedAzo"));
    QCOMPARE(host->boxes[0].text, warning);
    QCOMPARE(host->boxes[0].buttons, QStringList{ "OK" });
    // Despite the button's name the check is made in the dialog alone, against the host list it
    // has, and asks the host nothing.
    QVERIFY(host->calls.isEmpty());
    QVERIFY(dlg->isEnabled());
    QCOMPARE(trace.lines,
             (QStringList{ "in qelsimsetup checkDistributedSetupAction\n",
                           "QelSimSetup::displayWarning\n" }));
}

void TestSimSetup::submitHostCheckShouldUseTheHostsOfTheLastAnswer()
{
    SetupList list;
    list.simulationMode = 3;
    // node07 is not among the default hosts, so right after this load it would be called invalid.
    // Only the reply below makes it a listed host.
    list.submitHostPort = QStringLiteral("node07");
    load(list);
    FakeHost::command("zedazo_deSetup_provideClusterHostData", { textList({ "node07" }) });
    const auto box = pressInNextBox(QMessageBox::Ok);
    widget<QPushButton>("submitHostCheckSetupButtonDistributed")->click();
    QVERIFY(box->ran());
    QCOMPARE(host->boxes.size(), 1);
    QCOMPARE(host->boxes[0].text,
             QStringLiteral("Use the get queue list button to obtain the available queues\n"));
}

void TestSimSetup::warningCommand_data()
{
    QTest::addColumn<int>("kind"); // 0 text, 1 integer, 2 none, 3 a text too long to hold
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");

    QTest::newRow("a text is shown")
            << 0 << QStringLiteral("Simulator licence expires\nin 3 days") << true;
    QTest::newRow("a non-ASCII text is shown as sent")
            << 0 << QStringLiteral("Größe überschritten") << true;
    // Together with the two rows after it: whatever does not yield a text with at least one
    // character opens no box, so the user never sees an empty warning.
    QTest::newRow("an empty text shows nothing") << 0 << QString() << false;
    QTest::newRow("an integer shows nothing") << 1 << QString() << false;
    QTest::newRow("no parameter shows nothing") << 2 << QString() << false;
    // Like every setting: one byte over the limit reads as empty, with a message.
    QTest::newRow("a text longer than a setting holds shows nothing") << 3 << QString() << false;
}

void TestSimSetup::warningCommand()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, shown);

    load(SetupList());
    dialog()->hide(); // a hidden dialog still parents the box
    QWidget *parent = nullptr;
    // In the rows that show nothing this handler is never called; the helper's ran() stays false
    // and is compared with the expected value below.
    const auto box = onNextBox([&](QMessageBox *box) {
        parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    // Counted before the parameters are made. They are released again before the second count, so
    // a surplus can only come from a handle that the command kept.
    const int handlesBefore = ryxhost::liveHandles();
    std::vector<RYXValue> params;
    if (kind == 0)
        // As a host sends it: in the local 8-bit encoding.
        params.push_back(ryxhost::makeString(text.toLocal8Bit().toStdString()));
    else if (kind == 1)
        params.push_back(ryxhost::makeInteger(12));
    // With a limit of 536870912 bytes this is 536870913, the shortest text that is refused. The
    // row for it needs more than half a gigabyte of memory.
    const std::size_t tooLong = std::size_t(SettingsList::maxTextBytes) + 1;
    if (kind == 3)
        params.push_back(ryxhost::makeString(std::string(tooLong, 'a')));
    RYXValue result;
    // The message about the over-long text goes to the standard error stream, so the command runs
    // inside the capture. A box it opens is answered there as well.
    const QByteArray errors = capturedStderr(
            [&] { result = FakeHost::command("zedazo_deSetup_warningDialog", params); });
    params.clear();
    QCOMPARE(box->ran(), shown);
    if (kind == 3)
        QCOMPARE(errors,
                 QByteArray("Qelion Sim Setup: a text of ")
                         + QByteArray::number(qulonglong(tooLong))
                         + " bytes is longer than the 536870912 bytes a setting holds; it is read "
                           "as empty.\n");

    QCOMPARE(FakeHost::intResult(result, 0), 0);
    // The handler released the text it took.
    QCOMPARE(ryxhost::liveHandles(), handlesBefore);
    if (shown) {
        QCOMPARE(host->boxes.size(), 1);
        QCOMPARE(host->boxes[0].title, QStringLiteral("ZedAzo"));
        QCOMPARE(host->boxes[0].text, text);
        QCOMPARE(host->boxes[0].buttons, QStringList{ "OK" });
        // The box belongs to the dialog although that is hidden, and the last check shows that the
        // warning did not bring the dialog back on screen.
        QCOMPARE(parent, static_cast<QWidget *>(dialog()));
    } else {
        QVERIFY(host->boxes.isEmpty());
    }
    QVERIFY(!dialog()->isVisible());
}

// With the widgets module in use, this main function creates a QApplication, which the dialogs
// need. The include after it brings in the meta-object code for TestSimSetup, needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSimSetup)
#include "tst_simsetup.moc"
