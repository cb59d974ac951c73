// The advanced job setup dialog, driven as the host drives it: through the
// plug-in's command table, with the fake host answering the save callback.
#include "combosignals.h"
#include "exports.h"
#include "fakehost.h"
#include "qeladvancedsimsetup.h"
#include "qelsimdlgsplugin.h"
#include "setuplist.h"
#include "tracelines.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <iterator>

namespace {

// Tests a modal Qt dialog from the outside: a test builds a SetupList, runDialog sends it through
// the command table, and a driver lambda presses buttons inside exec(). FakeHost records message
// boxes and save calls, which the test compares with the list it sent. Tests that go through
// runDialog share the plug-in's one dialog, so checked buttons and combo entries outlive a test;
// tests of the bare form or of an unloaded state build a local dialog instead. Drivers store what
// they see in locals, and the checks follow once the command has returned.
const char *const callDialog = "zedazo_deAdvancedSetup_call_dialog";
// Tests hook this name with answerDuring to run code in the middle of a save, while Ok is still
// being handled.
const QString saveCallback = QStringLiteral("zedazoDeSetup_save_from_dialog_cb");
// Compared in full, so the line break in the middle and the one at the end both count.
const QString badListMessage =
    QStringLiteral("The start after jobs field does not\nhave the correct ['j1','j2'] format\n");

// RegisterLibraryContents needs a registry to talk to. The tests reach the command by name and use
// no command or language number, so both calls answer 0.
class Registry : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 0; }
    int addLanguage(const char *) override { return 0; }
};

// What came of one "zedazo_deAdvancedSetup_call_dialog".
struct Run
{
    // Stays at -1000 until the command has returned, a number that can be mistaken for neither 0
    // (rejected) nor 1 (accepted).
    int result = -1000;
    bool driven = false;   // the driver ran inside the dialog's exec()
    bool leftOpen = false; // the driver returned with the dialog still open
};

// Passed to done() for a dialog left open. It differs from QDialog's own codes 0 and 1, so a
// forced close is neither a Cancel nor an Ok.
constexpr int closedByHarness = 77;

// Calls the command with `list` and runs `drive` inside the dialog's modal
// loop, once the dialog is the active window. A driver that returns with the
// dialog still open (a failed check returns early) has it closed for it, so
// a failing test never hangs.
Run runDialog(const SetupList &list, const std::function<void(QelAdvancedSimSetup *)> &drive)
{
    // Declared before the timer so that it outlives it: the slot below writes to run by reference
    // and cannot fire once the timer is destroyed on return.
    Run run;
    QTimer timer;
    timer.setSingleShot(true);
    // The command blocks for as long as the dialog runs, so the driver has to be started from the
    // event loop that exec() spins. If the command returns without running the dialog, the timer
    // dies unfired and driven stays false.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QelAdvancedSimSetup *>(QApplication::activeModalWidget());
        // With another modal widget in front, or none, there is no dialog to drive; driven stays
        // false and the caller's QVERIFY reports it.
        if (!dialog)
            return;
        // Set before the wait, so it tells that exec() was reached even when the window never
        // becomes active.
        run.driven = true;
        // Focus and key input need an active window. qFail only records the failure and does not
        // leave the lambda, so the close below still runs.
        if (QTest::qWaitForWindowActive(dialog))
            drive(dialog);
        else
            QTest::qFail("the dialog never became the active window", __FILE__, __LINE__);
        // A driver that got through with Ok or Cancel has hidden the dialog by now. In the other
        // case done() ends exec(), on which the command is still waiting.
        if (dialog->isVisible()) {
            run.leftOpen = true;
            dialog->done(closedByHarness);
        }
    });
    // A delay of 0 queues the slot for the next pass of an event loop, which is the dialog's own.
    // The timer therefore has to be started before the command is called.
    timer.start(0);
    run.result = FakeHost::intResult(FakeHost::command(callDialog, { list.toRyx() }));
    return run;
}

// Searches the whole tree below dialog by object name and type. The result is null when there is
// no such object of type T; press and fieldText use it without a check, so a name passed to them
// must be one from the form.
template<typename T>
T *child(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// Sends press and release to the centre of the button and returns after the slots have run, which
// includes a warning box that opens and closes in between. The button asked for must be one the
// box has: Ok, Cancel or Help.
void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    QTest::mouseClick(child<QDialogButtonBox>(dialog, "buttonBox")->button(which), Qt::LeftButton);
}

// Clicks a radio button on its indicator: a radio button only answers
// clicks on its indicator and text, not on the rest of its grid cell.
void clickRadio(QRadioButton *button)
{
    // initFrom copies the button's rectangle, state and direction into the option, from which the
    // style computes the indicator's rectangle in the button's own coordinates. mouseClick expects
    // the same coordinates, so the centre needs no mapping.
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, indicator.center());
}

// Reads the widget and not the record behind it, so a test sees what the user would see.
QString fieldText(QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name)->text();
}

// A list with distinct values in every field the dialog shows.
SetupList jobList()
{
    // Fields not set here keep SetupList's defaults, and tests rely on them: the job name is
    // tran_sweep, and the queues are short, long and gpu with long selected. Start mode 3 makes Ok
    // check the job list; it also enables the jobs field, as expire mode 2 does the expiry field.
    SetupList list;
    list.startMode = 3;
    list.startAtTime = QStringLiteral("12:00");
    list.startAfterJobs = QStringLiteral("['j1','j2']");
    list.expireMode = 2;
    list.expireAtTime = QStringLiteral("2h");
    // 2 is Qt::Checked. The dialog sends back 0 or 2 for a check box, so a list with these values
    // can return unchanged.
    list.resourceStringState = 2;
    list.shellCmdAtFinishState = 2;
    return list;
}

} // namespace

// Qt Test runs the private slots in the order they are declared; an X_data slot fills the table
// first, then X runs once per row. A test that depends on the state of the shared dialog has to
// set it up itself, as loadsStartAndExpireModes does with an extra call.
class TestAdvancedSimSetup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test knows these two by name: the first runs once before the tests, the second after each
    // test function and each data row.
    void initTestCase();
    void cleanup();

    // The form
    void formHasEveryObjectInPlace();
    void formGridsPlaceTheStartAndExpireBlocks();
    void formSizeHintsAndWindow();
    void formTexts_data();
    void formTexts();
    void formKeepsAnObjectNameGivenBefore();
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
    void unchangedOkSendsBackWhatCame();

    // Records and calls back into the plug-in
    void okWithoutRecordSendsFreshRecord();
    void secondCallWhileRunningIsRefused_data();
    void secondCallWhileRunningIsRefused();
    void recordSurvivesReloadDuringSave();

private:
    // A member and not a local of initTestCase, so it stays valid for as long as the tests run.
    Registry registry;
    // One host serves the tests in turn. cleanup empties its records, so counts such as
    // host.calls.size() start at 0 in each row.
    FakeHost host;
};

void TestAdvancedSimSetup::initTestCase()
{
    // The plug-in pointer is checked only after this call; later tests dereference it without
    // looking again.
    RegisterLibraryContents(&registry);
    QVERIFY(qelSimDlgsPlugin);
    // Created here, so that the trace of every test starts with its own call.
    QVERIFY(qelSimDlgsPlugin->advancedSimSetupDialog());
}

void TestAdvancedSimSetup::cleanup()
{
    // A dialog or box still open here would get in the way of the next test, whose command is
    // refused while the dialog runs.
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(!qelSimDlgsPlugin->advancedSimSetupDialog()->isVisible());
    host.clear();
}

// ---------------------------------------------------------------- the form

void TestAdvancedSimSetup::formHasEveryObjectInPlace()
{
    // Object, class, where it sits, and its place there: -1 for the layout
    // set on a widget, otherwise the index in its layout.
    struct Placement
    {
        const char *name;
        const char *className;
        // Names a widget or a layout; which of the two it has to be follows from index.
        const char *in;
        int index;
    };
    // Rows follow the tree from the outside in: hboxLayout1, for instance, is item 6 of
    // vboxLayout3 and itself holds a label at 0 and a check box at 1. An index counts widgets and
    // nested layouts alike, so inserting an item shifts the numbers of those after it.
    static const Placement placements[] = {
        { "vboxLayout", "QVBoxLayout", "QelAdvancedSimSetupClass", -1 },
        { "groupBox", "QGroupBox", "vboxLayout", 0 },
        { "vboxLayout1", "QVBoxLayout", "groupBox", -1 },
        { "widget_3", "QWidget", "vboxLayout1", 0 },
        { "vboxLayout2", "QVBoxLayout", "widget_3", -1 },
        { "hboxLayout", "QHBoxLayout", "vboxLayout2", 0 },
        { "vboxLayout3", "QVBoxLayout", "hboxLayout", 0 },
        { "jobNameLabelAdvanced", "QLabel", "vboxLayout3", 0 },
        { "simulationTypeLabelAdvanced", "QLabel", "vboxLayout3", 1 },
        { "tempLocalDirLabelAdvanced", "QLabel", "vboxLayout3", 2 },
        { "tempRemoteDirLabelAdvanced", "QLabel", "vboxLayout3", 3 },
        { "queueLabelAdvanced", "QLabel", "vboxLayout3", 4 },
        { "submitUserLabelAdvanced", "QLabel", "vboxLayout3", 5 },
        { "hboxLayout1", "QHBoxLayout", "vboxLayout3", 6 },
        { "eMailNotificationLabelAdvanced", "QLabel", "hboxLayout1", 0 },
        { "eMailNotificationCheckBoxAdvanced", "QCheckBox", "hboxLayout1", 1 },
        { "vboxLayout4", "QVBoxLayout", "hboxLayout", 1 },
        { "jobNameFieldAdvanced", "QLineEdit", "vboxLayout4", 0 },
        { "simulationTypeComboAdvanced", "QComboBox", "vboxLayout4", 1 },
        { "tempLocalDirFieldAdvanced", "QLineEdit", "vboxLayout4", 2 },
        { "tempRemoteDirFieldAdvanced", "QLineEdit", "vboxLayout4", 3 },
        { "queueComboAdvanced", "QComboBox", "vboxLayout4", 4 },
        { "submitUserFieldAdvanced", "QLineEdit", "vboxLayout4", 5 },
        { "eMailNotificationFieldAdvanced", "QLineEdit", "vboxLayout4", 6 },
        { "widget", "QWidget", "vboxLayout1", 1 },
        { "gridLayout", "QGridLayout", "widget", -1 },
        { "startLabelAdvanced", "QLabel", "gridLayout", 0 },
        { "startNowRadioAdvanced", "QRadioButton", "gridLayout", 1 },
        { "label", "QLabel", "gridLayout", 2 },
        { "label_3", "QLabel", "gridLayout", 3 },
        { "startAtTimeRadioAdvanced", "QRadioButton", "gridLayout", 4 },
        { "startAtTimeFieldAdvanced", "QLineEdit", "gridLayout", 5 },
        { "label_4", "QLabel", "gridLayout", 6 },
        { "startAfterJobsRadioAdvanced", "QRadioButton", "gridLayout", 7 },
        { "startAfterJobsFieldAdvanced", "QLineEdit", "gridLayout", 8 },
        { "widget_2", "QWidget", "vboxLayout1", 2 },
        { "gridLayout1", "QGridLayout", "widget_2", -1 },
        { "expireLabelAdvanced", "QLabel", "gridLayout1", 0 },
        { "expireNeverRadioAdvanced", "QRadioButton", "gridLayout1", 1 },
        { "label_6", "QLabel", "gridLayout1", 2 },
        { "label_5", "QLabel", "gridLayout1", 3 },
        { "expireAtTimeRadioAdvanced", "QRadioButton", "gridLayout1", 4 },
        { "expireAtTimeFieldAdvanced", "QLineEdit", "gridLayout1", 5 },
        { "widget_4", "QWidget", "vboxLayout1", 3 },
        { "vboxLayout5", "QVBoxLayout", "widget_4", -1 },
        { "hboxLayout2", "QHBoxLayout", "vboxLayout5", 0 },
        { "vboxLayout6", "QVBoxLayout", "hboxLayout2", 0 },
        { "hboxLayout3", "QHBoxLayout", "vboxLayout6", 0 },
        { "shellCmdAtFinishLabelAdvanced", "QLabel", "hboxLayout3", 0 },
        { "shellCmdAtFinishCheckBoxAdvanced", "QCheckBox", "hboxLayout3", 1 },
        { "hboxLayout4", "QHBoxLayout", "vboxLayout6", 1 },
        { "resourceStringLabelAdvanced", "QLabel", "hboxLayout4", 0 },
        { "resourceStringCheckBoxAdvanced", "QCheckBox", "hboxLayout4", 1 },
        { "vboxLayout7", "QVBoxLayout", "hboxLayout2", 1 },
        { "shellCmdAtFinishFieldAdvanced", "QLineEdit", "vboxLayout7", 0 },
        { "resourceStringFieldAdvanced", "QLineEdit", "vboxLayout7", 1 },
        { "buttonBox", "QDialogButtonBox", "vboxLayout1", 4 },
    };
    // A row lost from the table would simply go unchecked; the fixed count makes that visible.
    QCOMPARE(int(std::size(placements)), 57);

    QelAdvancedSimSetup dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("QelAdvancedSimSetupClass"));
    // findChildren looks below the dialog but not at the dialog, so its own name is tested first.
    // Two matches give null just as none does, which makes a duplicated object name fail.
    auto find = [&](const char *name) -> QObject * {
        if (dialog.objectName() == QLatin1String(name))
            return &dialog;
        const QList<QObject *> found = dialog.findChildren<QObject *>(QLatin1String(name));
        return found.size() == 1 ? found.front() : nullptr;
    };
    for (const Placement &p : placements) {
        const QByteArray what = p.name;
        QObject *object = find(p.name);
        QVERIFY2(object, what + " is missing or not unique");
        // className() names the object's actual class, not a base, so a row that says QWidget
        // fails for a QLabel.
        QVERIFY2(QByteArray(object->metaObject()->className()) == p.className, what);
        QObject *container = find(p.in);
        QVERIFY2(container, what);
        // For vboxLayout1 in groupBox (-1) the container is a widget whose layout() has to be this
        // very object. For widget_3 in vboxLayout1 (0) the container is a layout, which is asked
        // for the position.
        if (p.index < 0) {
            auto *widget = qobject_cast<QWidget *>(container);
            QVERIFY2(widget && widget->layout() == object, what);
        } else {
            auto *layout = qobject_cast<QLayout *>(container);
            QVERIFY2(layout, what);
            auto *asWidget = qobject_cast<QWidget *>(object);
            // QLayout has one indexOf for widgets and one for nested layouts, and the static type
            // of the argument picks between them, hence the two casts. An object that is not in
            // this layout gives -1, which no row in this branch expects.
            const int index = asWidget ? layout->indexOf(asWidget)
                                       : layout->indexOf(qobject_cast<QLayout *>(object));
            QVERIFY2(index == p.index, what + " sits at " + QByteArray::number(index));
        }
    }
}

// The indexes in the placement table give the order in which items were added; this test checks
// where they stand in the grid.
void TestAdvancedSimSetup::formGridsPlaceTheStartAndExpireBlocks()
{
    struct Cell
    {
        const char *grid;
        const char *name;
        int row, column, rowSpan, columnSpan;
    };
    // In gridLayout1 the Never button spans columns 1 and 2, so label_6 stands in column 3, while
    // the expiry field in the next row spans columns 2 and 3. Hence the four columns counted at
    // the end.
    static const Cell cells[] = {
        { "gridLayout", "startLabelAdvanced", 0, 0, 1, 1 },
        { "gridLayout", "startNowRadioAdvanced", 0, 1, 1, 1 },
        { "gridLayout", "label", 0, 2, 1, 1 },
        { "gridLayout", "label_3", 1, 0, 1, 1 },
        { "gridLayout", "startAtTimeRadioAdvanced", 1, 1, 1, 1 },
        { "gridLayout", "startAtTimeFieldAdvanced", 1, 2, 1, 1 },
        { "gridLayout", "label_4", 2, 0, 1, 1 },
        { "gridLayout", "startAfterJobsRadioAdvanced", 2, 1, 1, 1 },
        { "gridLayout", "startAfterJobsFieldAdvanced", 2, 2, 1, 1 },
        { "gridLayout1", "expireLabelAdvanced", 0, 0, 1, 1 },
        { "gridLayout1", "expireNeverRadioAdvanced", 0, 1, 1, 2 },
        { "gridLayout1", "label_6", 0, 3, 1, 1 },
        { "gridLayout1", "label_5", 1, 0, 1, 1 },
        { "gridLayout1", "expireAtTimeRadioAdvanced", 1, 1, 1, 1 },
        { "gridLayout1", "expireAtTimeFieldAdvanced", 1, 2, 1, 2 },
    };
    QelAdvancedSimSetup dialog;
    for (const Cell &cell : cells) {
        auto *grid = dialog.findChild<QGridLayout *>(QLatin1String(cell.grid));
        QVERIFY(grid);
        const int index = grid->indexOf(child<QWidget>(&dialog, cell.name));
        QVERIFY2(index >= 0, cell.name);
        // getItemPosition writes through its pointers. -1 is no row, column or span of a placed
        // item, so a value left unwritten cannot match a cell.
        int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QVERIFY2(row == cell.row && column == cell.column && rowSpan == cell.rowSpan
                     && columnSpan == cell.columnSpan,
                 cell.name);
    }
    // A stray item beyond the listed cells would enlarge the grid and show up in these counts.
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout"))->rowCount(), 3);
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout"))->columnCount(), 3);
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout1"))->rowCount(), 2);
    QCOMPARE(dialog.findChild<QGridLayout *>(QStringLiteral("gridLayout1"))->columnCount(), 4);
}

void TestAdvancedSimSetup::formSizeHintsAndWindow()
{
    using P = QSizePolicy;
    struct Hint
    {
        const char *name;
        P::Policy horizontal, vertical;
        int minimumWidth;
    };
    // A minimum width of 0 means that none is set. The rows are a selection of the form's widgets;
    // queueLabelAdvanced, for one, is not among them.
    static const Hint hints[] = {
        { "widget_3", P::Preferred, P::Fixed, 0 },
        { "widget", P::Expanding, P::Fixed, 0 },
        { "widget_2", P::Expanding, P::Fixed, 0 },
        { "widget_4", P::Preferred, P::Fixed, 0 },
        { "jobNameLabelAdvanced", P::Minimum, P::Preferred, 0 },
        { "tempRemoteDirLabelAdvanced", P::Fixed, P::Preferred, 150 },
        { "eMailNotificationLabelAdvanced", P::Fixed, P::Preferred, 120 },
        { "eMailNotificationCheckBoxAdvanced", P::Minimum, P::Fixed, 0 },
        { "jobNameFieldAdvanced", P::Expanding, P::Fixed, 0 },
        { "queueComboAdvanced", P::Expanding, P::Fixed, 0 },
        { "startLabelAdvanced", P::Preferred, P::Fixed, 50 },
        { "label", P::Expanding, P::Fixed, 0 },
        { "label_3", P::Preferred, P::Fixed, 0 },
        { "startAtTimeFieldAdvanced", P::Expanding, P::Fixed, 0 },
        { "startAfterJobsRadioAdvanced", P::Minimum, P::Fixed, 95 }, // Qt's own policy for radio buttons
        { "expireLabelAdvanced", P::Preferred, P::Fixed, 50 },
        { "expireNeverRadioAdvanced", P::Minimum, P::Fixed, 0 },
        { "expireAtTimeRadioAdvanced", P::Minimum, P::Fixed, 95 },
        { "label_6", P::Expanding, P::Fixed, 0 },
        { "expireAtTimeFieldAdvanced", P::Expanding, P::Fixed, 0 },
        { "shellCmdAtFinishLabelAdvanced", P::Minimum, P::Preferred, 120 },
        { "resourceStringCheckBoxAdvanced", P::Minimum, P::Fixed, 0 },
        { "resourceStringFieldAdvanced", P::Expanding, P::Fixed, 0 },
    };
    QelAdvancedSimSetup dialog;
    for (const Hint &hint : hints) {
        auto *widget = child<QWidget>(&dialog, hint.name);
        QVERIFY2(widget, hint.name);
        QVERIFY2(widget->sizePolicy().horizontalPolicy() == hint.horizontal, hint.name);
        QVERIFY2(widget->sizePolicy().verticalPolicy() == hint.vertical, hint.name);
        QVERIFY2(widget->minimumWidth() == hint.minimumWidth, hint.name);
    }
    // Stands outside the table because of its stretch factor, for which Hint has no column;
    // comparing the policies alone would not show that the 23 was lost.
    const QSizePolicy resourceLabel = child<QLabel>(&dialog, "resourceStringLabelAdvanced")->sizePolicy();
    QCOMPARE(resourceLabel.horizontalPolicy(), P::Minimum);
    QCOMPARE(resourceLabel.horizontalStretch(), 23);
    QCOMPARE(resourceLabel.verticalStretch(), 0);

    // The dialog is not shown in this test, so this is the size it was given at construction and
    // not one adjusted by the window system.
    QCOMPARE(dialog.size(), QSize(567, 557));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("QelAdvancedSimSetup"));
    QCOMPARE(dialog.minimumSize(), QSize(0, 0));
    QCOMPARE(child<QGroupBox>(&dialog, "groupBox")->windowModality(), Qt::NonModal);
    // QString treats a null and an empty string as equal, so either passes.
    QCOMPARE(child<QGroupBox>(&dialog, "groupBox")->title(), QString());
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttonBox");
    QCOMPARE(buttons->standardButtons(),
             QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QCOMPARE(buttons->orientation(), Qt::Horizontal);
    QVERIFY(!buttons->centerButtons());
}

void TestAdvancedSimSetup::formTexts_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");

    // The row name, such as "startLabelAdvanced text", identifies the failing property in the
    // report. The calls below make 48 rows: 24 texts, then a tool tip and a what's-this text for
    // each of 12 objects.
    auto row = [](const char *object, const char *property, const QString &expected) {
        QTest::addRow("%s %s", object, property) << QString::fromLatin1(object) << QByteArray(property) << expected;
    };
    row("jobNameLabelAdvanced", "text", QStringLiteral("Job name"));
    row("simulationTypeLabelAdvanced", "text", QStringLiteral("Simulation type"));
    row("tempLocalDirLabelAdvanced", "text", QStringLiteral("Local netlist directory"));
    row("tempRemoteDirLabelAdvanced", "text", QStringLiteral("Remote simulation directory"));
    row("queueLabelAdvanced", "text", QStringLiteral("Queue"));
    row("submitUserLabelAdvanced", "text", QStringLiteral("Submit user"));
    row("eMailNotificationLabelAdvanced", "text", QStringLiteral("E-mail notification"));
    // Texts are compared exactly, trailing blanks included: "Start" without its blank would fail.
    row("startLabelAdvanced", "text", QStringLiteral("Start "));
    row("startNowRadioAdvanced", "text", QStringLiteral("Now"));
    row("startAtTimeRadioAdvanced", "text", QStringLiteral("At time"));
    row("startAfterJobsRadioAdvanced", "text", QStringLiteral("After job(s)    "));
    row("expireLabelAdvanced", "text", QStringLiteral("Expire"));
    row("expireNeverRadioAdvanced", "text", QStringLiteral("Never         "));
    row("expireAtTimeRadioAdvanced", "text", QStringLiteral("At / After           "));
    row("shellCmdAtFinishLabelAdvanced", "text", QStringLiteral("Shell command at finish"));
    row("resourceStringLabelAdvanced", "text", QStringLiteral("Resource string  "));
    // An empty expectation is a check as well: these labels fill grid cells and must not show any
    // text.
    for (const char *empty : { "label", "label_3", "label_4", "label_5", "label_6" })
        row(empty, "text", QString());
    for (const char *box : { "eMailNotificationCheckBoxAdvanced", "shellCmdAtFinishCheckBoxAdvanced",
                             "resourceStringCheckBoxAdvanced" })
        row(box, "text", QString());

    // Tool tip and what's-this text, the same but for the expiry time.
    auto help = [&](const char *object, const QString &toolTip, const QString &whatsThis) {
        row(object, "toolTip", toolTip);
        row(object, "whatsThis", whatsThis);
    };
    // Adds two rows per call, one for each property, so a tool tip changed without its what's-this
    // text fails in just one of them.
    auto same = [&](const char *object, const QString &text) { help(object, text, text); };
    same("jobNameFieldAdvanced", QStringLiteral("name of the job on the queue"));
    same("tempLocalDirFieldAdvanced", QStringLiteral("directory where the platforms puts the projects files"));
    same("tempRemoteDirFieldAdvanced", QStringLiteral("simualtion directory on the queue submit host"));
    same("submitUserFieldAdvanced", QStringLiteral("user name on the queue system"));
    same("eMailNotificationFieldAdvanced", QStringLiteral("email address to send queue notification messages"));
    same("startAtTimeFieldAdvanced", QStringLiteral("the start time for the job"));
    same("startAfterJobsFieldAdvanced", QStringLiteral("list of jobs to wait for\nFormat ['j1','j2']"));
    // The two texts differ in a single character: after "system," the tool tip has a blank where
    // the what's-this text has a line break.
    help("expireAtTimeFieldAdvanced",
         QStringLiteral("depending on the queue system, specifies the end time or the max duration"),
         QStringLiteral("depending on the queue system,\nspecifies the end time or the max duration"));
    same("resourceStringFieldAdvanced", QStringLiteral("resource string for queuing system, in its native format"));
    same("shellCmdAtFinishFieldAdvanced", QString());
    same("simulationTypeComboAdvanced", QString());
    same("queueComboAdvanced", QString());
}

void TestAdvancedSimSetup::formTexts()
{
    QFETCH(QString, object);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);

    // A dialog that is never loaded, so the texts are those of the form itself.
    QelAdvancedSimSetup dialog;
    QWidget *widget = dialog.findChild<QWidget *>(object);
    QVERIFY(widget);
    const QVariant value = widget->property(property.constData());
    // property() returns an invalid value for a name the widget does not have, and its toString()
    // is empty. Without this check the rows that expect an empty text would pass for a missing
    // property.
    QVERIFY(value.isValid());
    QCOMPARE(value.toString(), expected);
}

void TestAdvancedSimSetup::formKeepsAnObjectNameGivenBefore()
{
    // A plain QDialog is enough to run setupUi on. The form names its dialog
    // QelAdvancedSimSetupClass elsewhere, but a name set beforehand by the owner has to stay.
    QDialog named;
    named.setObjectName(QStringLiteral("hostDialog"));
    Ui::QelAdvancedSimSetupClass form;
    form.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("hostDialog"));
    // buttonBox sits in the layout installed on groupBox, and a layout's widgets are children of
    // the widget the layout belongs to. The parent is therefore the group box, not the dialog.
    QCOMPARE(form.buttonBox->parent(), form.groupBox);
}

void TestAdvancedSimSetup::freshDialogIsEmptyEnabledAndTraced()
{
    // Outlives the inner block, so that the line written when the dialog is destroyed is still
    // caught.
    TraceLines trace;
    {
        QelAdvancedSimSetup dialog;
        // Equality and not contains: construction has to write this one debug line and no other.
        QCOMPARE(trace.lines, QStringList{ QStringLiteral("qeladvancedsimsetup dialog create\n") });
        for (QComboBox *combo : dialog.findChildren<QComboBox *>())
            QCOMPARE(combo->count(), 0);
        // Ten matches the number of QLineEdit rows in the placement table. An editable combo box
        // would bring a line edit of its own and raise the count.
        const QList<QLineEdit *> fields = dialog.findChildren<QLineEdit *>();
        QCOMPARE(fields.size(), 10);
        for (QLineEdit *field : fields) {
            QVERIFY2(field->text().isEmpty() && field->isEnabled() && !field->isReadOnly(),
                     qPrintable(field->objectName()));
        }
        for (QAbstractButton *button : dialog.findChildren<QAbstractButton *>()) {
            // Leaves out the push buttons of the button box, which are not checkable; radio
            // buttons and check boxes remain.
            if (button->isCheckable())
                QVERIFY2(!button->isChecked(), qPrintable(button->objectName()));
        }
        // isHidden() reports an explicit hide, whereas isVisible() would be false for any child of
        // a dialog that is not shown. The shell command row starts out unhidden;
        // shellCommandRowHiddenYetSentBack finds it hidden after a load.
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

    // The rows that pass show what the check allows: one or more quoted, non-empty names with
    // commas between them, and white space around brackets, names and commas. A wholly empty field
    // is not listed here; okWithStartMode shows that it passes too, unlike the row with only
    // blanks.
    QTest::newRow("two names as in the tool tip") << QStringLiteral("['j1','j2']") << true;
    QTest::newRow("one name") << QStringLiteral("['j1']") << true;
    QTest::newRow("three names") << QStringLiteral("['a','b','c']") << true;
    QTest::newRow("names with blanks") << QStringLiteral("['job one','job two']") << true;
    QTest::newRow("blanks around brackets, names, commas") << QStringLiteral("  [ 'j1' , 'j2' ]  ") << true;
    QTest::newRow("tabs and line breaks as white space") << QStringLiteral("[\t'j1',\n'j2'\t]\n") << true;
    // U+00A0 and U+3000 lie outside ASCII, so a check that knows only blanks, tabs and line breaks
    // would refuse this row.
    QTest::newRow("no-break and ideographic spaces as white space")
        << QStringLiteral("\u00a0['j1',\u3000'j2']\u00a0") << true;
    // Between its single quotes a name may hold brackets and double quotes; the row "comma inside
    // a name" shows a character it may not hold.
    QTest::newRow("brackets and double quotes inside a name") << QStringLiteral("['[a]\"b\"']") << true;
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
    // A looser check would take ['j1,j2'] for one name with a comma in it, and ['j1' 'j2'] in the
    // next row for one name with quotes in it. Both have to fail.
    QTest::newRow("comma inside a name") << QStringLiteral("['j1,j2']") << false;
    QTest::newRow("names without a comma") << QStringLiteral("['j1' 'j2']") << false;
    // The list has to fill the whole field, apart from white space: words after it, words before
    // it or a second list are refused.
    QTest::newRow("text after the list") << QStringLiteral("['j1'] now") << false;
    QTest::newRow("text before the list") << QStringLiteral("after ['j1']") << false;
    QTest::newRow("two lists") << QStringLiteral("['j1'],['j2']") << false;
    QTest::newRow("only blanks") << QStringLiteral("   ") << false;
}

// The list typed under "After job(s)" is checked on Ok: a list that passes
// reaches the host, one that fails gets the warning and nothing is sent.
void TestAdvancedSimSetup::jobListPattern()
{
    QFETCH(QString, jobs);
    QFETCH(bool, passes);

    SetupList list = jobList();
    list.startAfterJobs = jobs;
    // Meant for the refused rows, where the warning box would otherwise wait for a click. Rows
    // that pass open no box.
    host.pressInNextBox(QMessageBox::Ok);
    bool openAfterOk = false;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        press(dialog, QDialogButtonBox::Ok);
        // press returns after the warning has been closed, so visibility tells at once whether Ok
        // was refused. A refused dialog is then cancelled, which gives the result 0 expected
        // below.
        openAfterOk = dialog->isVisible();
        if (openAfterOk)
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    if (passes) {
        QCOMPARE(run.result, 1);
        QVERIFY(host.boxes.isEmpty());
        QCOMPARE(host.saved().size(), 1);
        // Compared with the input itself, so tabs, line breaks and no-break spaces have to reach
        // the host unchanged.
        QCOMPARE(host.saved().front().startAfterJobs, jobs);
    } else {
        QCOMPARE(run.result, 0);
        QVERIFY(openAfterOk);
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(host.boxes.front().text, badListMessage);
        // Read after the Cancel, so it covers both presses: neither of them has called the host.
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
    // Three buttons are combined with three texts: valid, invalid and empty. Only mode 3 with j1
    // brings the warning; mode 3 with an empty field goes through and saves the empty text.
    QTest::newRow("now, valid list") << now << QStringLiteral("['j1','j2']") << 1 << false;
    QTest::newRow("now, invalid list is saved as typed") << now << QStringLiteral("j1") << 1 << false;
    QTest::newRow("now, empty list") << now << QString() << 1 << false;
    QTest::newRow("at time, valid list") << atTime << QStringLiteral("['j1','j2']") << 2 << false;
    QTest::newRow("at time, invalid list is saved as typed") << atTime << QStringLiteral("j1") << 2 << false;
    QTest::newRow("at time, empty list") << atTime << QString() << 2 << false;
    QTest::newRow("after jobs, valid list") << after << QStringLiteral("['j1','j2']") << 3 << false;
    QTest::newRow("after jobs, invalid list is refused") << after << QStringLiteral("j1") << 3 << true;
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
    list.startMode = 2; // the host's choice, changed by the user below
    list.startAfterJobs = jobs;
    host.pressInNextBox(QMessageBox::Ok);
    bool atTimeEnabled = false, afterJobsEnabled = false, openAfterOk = false;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        // In the at-time rows this button is already checked by the list's mode 2, and a click
        // leaves it so.
        clickRadio(dialog->findChild<QRadioButton *>(button));
        // Read before Ok, because the click alone has to enable the field beside the chosen button
        // and disable the other. For "Now" both are expected to be disabled, since startMode is
        // neither 2 nor 3.
        atTimeEnabled = child<QLineEdit>(dialog, "startAtTimeFieldAdvanced")->isEnabled();
        afterJobsEnabled = child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced")->isEnabled();
        press(dialog, QDialogButtonBox::Ok);
        openAfterOk = dialog->isVisible();
        if (openAfterOk)
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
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
        // A refused list ends here, as the checks below expect a saved one.
        return;
    }
    QCOMPARE(run.result, 1);
    QVERIFY(host.boxes.isEmpty());
    QCOMPARE(host.calls.size(), 1);
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front().startMode, startMode);
    QCOMPARE(saved.front().startAfterJobs, jobs);
    // The start time goes back in modes 1 and 3 too, although its field is disabled then.
    QCOMPARE(saved.front().startAtTime, QStringLiteral("12:00"));
}

void TestAdvancedSimSetup::badJobListKeepsDialogOpenWithEntries()
{
    SetupList list = jobList();
    list.startAfterJobs = QStringLiteral("j1, j2");
    host.pressInNextBox(QMessageBox::Ok);
    QString jobsAfterWarning, nameAfterWarning;
    bool openAfterWarning = false;
    // -1 until the driver has run, so the 0 expected below means that the calls were counted and
    // there were none.
    int callsAfterWarning = -1;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        // The keys are added to the loaded name and give tran_sweep_2. This edit would be lost if
        // the warning made the dialog load its list again.
        QTest::keyClicks(child<QLineEdit>(dialog, "jobNameFieldAdvanced"), QStringLiteral("_2"));
        press(dialog, QDialogButtonBox::Ok);
        openAfterWarning = dialog->isVisible();
        callsAfterWarning = int(host.calls.size());
        jobsAfterWarning = fieldText(dialog, "startAfterJobsFieldAdvanced");
        nameAfterWarning = fieldText(dialog, "jobNameFieldAdvanced");
        // The user mends the list and tries again.
        auto *jobs = child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced");
        // Typing replaces a selection. Without it the keys would be added to the old text j1, j2,
        // and the check would fail again.
        jobs->selectAll();
        QTest::keyClicks(jobs, QStringLiteral("['j1', 'j2']"));
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QVERIFY(openAfterWarning);
    QCOMPARE(callsAfterWarning, 0);
    QCOMPARE(jobsAfterWarning, QStringLiteral("j1, j2"));
    QCOMPARE(nameAfterWarning, QStringLiteral("tran_sweep_2"));
    // Still one box after two presses of Ok: the mended list, with a blank after its comma,
    // passes.
    QCOMPARE(host.boxes.size(), 1);
    QCOMPARE(run.result, 1);
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front().startAfterJobs, QStringLiteral("['j1', 'j2']"));
    QCOMPARE(saved.front().jobName, QStringLiteral("tran_sweep_2"));
}

void TestAdvancedSimSetup::okTracesEachStep()
{
    SetupList list = jobList();
    list.startAfterJobs = QStringLiteral("j1");
    host.pressInNextBox(QMessageBox::Ok);
    // Created before the command is called, to catch the loaddialog line. No create line is
    // expected, because initTestCase had the dialog made earlier.
    TraceLines trace;
    QStringList duringSave;
    // Copies the lines at the moment the host is called. Since the copy and the full trace both
    // have to equal expected, nothing may be traced after the call.
    host.answerDuring(saveCallback, [&](const std::vector<RYXValue> &) { duringSave = trace.lines; });
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        // The first Ok is refused because of j1 and the second goes through with the corrected
        // field. That gives two controlButtonPressed lines with the warning between them.
        press(dialog, QDialogButtonBox::Ok);
        child<QLineEdit>(dialog, "startAfterJobsFieldAdvanced")->setText(QStringLiteral("['j1']"));
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(run.result, 1);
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
    // Three ways to leave the dialog without Ok, which have to end alike: result 0, a rejected
    // line and no call to the host.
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
            // The key goes where a user's would, to the widget with the focus, and has to travel
            // from there up to the dialog. With no focus widget it is sent to the dialog itself.
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : dialog, Qt::Key_Escape);
        } else {
            // QDialog turns the closing of its visible window into reject(), so this path ends
            // like the Cancel button.
            dialog->close();
        }
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QCOMPARE(run.result, 0);
    QVERIFY(host.calls.isEmpty());
    QVERIFY(host.boxes.isEmpty());
    // Looks for single lines and not for the full list, because a button press may trace something
    // that Escape or a closed window does not.
    QVERIFY(trace.lines.contains(QStringLiteral("qeladvancedsimsetup dialog rejected\n")));
    QVERIFY(!trace.lines.contains(QStringLiteral("qeladvancedsimsetup savedialog\n")));
}

void TestAdvancedSimSetup::helpOnlyTraces()
{
    TraceLines trace;
    QStringList afterHelp;
    bool openAfterHelp = false;
    const Run run = runDialog(jobList(), [&](QelAdvancedSimSetup *dialog) {
        // Drops the lines traced while loading, so the copy taken after the press holds just what
        // Help wrote.
        trace.lines.clear();
        press(dialog, QDialogButtonBox::Help);
        afterHelp = trace.lines;
        openAfterHelp = dialog->isVisible();
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QVERIFY(openAfterHelp);
    // The first message ends in a line break and the second does not; the collector keeps both as
    // written.
    QCOMPARE(afterHelp, (QStringList{ QStringLiteral("qeladvancedsimsetup controlButtonPressed 4\n"),
                                      QStringLiteral("Help not implemented") }));
    QVERIFY(host.boxes.isEmpty());
    QCOMPARE(run.result, 1);
    QCOMPARE(host.saved().size(), 1); // from the Ok, not from Help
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
    // 0 counts as the first mode and goes back as 1, so a list with 0 does not return unchanged.
    QTest::newRow("0 is read as 1") << 0 << 0 << now << never << 1 << 1;
    // The modes sent back come from the checked buttons and not from the list: start 4 leaves
    // "After job(s)" checked, so 3 goes back, and expire 3 leaves "At / After" checked, so 2 goes
    // back.
    QTest::newRow("start 4 and expire 3 leave the buttons") << 4 << 3 << after << atAfter << 3 << 2;
    QTest::newRow("negative modes leave the buttons") << -1 << -7 << after << atAfter << 3 << 2;
    // The two modes are judged separately: 9 leaves the start button as it was, while 1 still
    // moves the expiry to "Never".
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

    // Brings the shared dialog to modes 3 and 2, for the rows that leave the buttons alone. Cancel
    // resets no widget, so the checked buttons carry over into the second call.
    SetupList before = jobList();
    before.startMode = 3;
    before.expireMode = 2;
    const Run first = runDialog(before, [](QelAdvancedSimSetup *dialog) {
        press(dialog, QDialogButtonBox::Cancel);
    });
    QCOMPARE(first.result, 0);

    SetupList list = jobList();
    list.startMode = startMode;
    list.expireMode = expireMode;
    QStringList checked;
    QStringList enabled;
    const Run run = runDialog(list, [&](QelAdvancedSimSetup *dialog) {
        // Collects from both groups at once. Exactly two names are expected, so a start button and
        // an expire button can be checked together, but not two of the same group.
        for (QRadioButton *button : dialog->findChildren<QRadioButton *>()) {
            if (button->isChecked())
                checked << button->objectName();
        }
        // Each of these fields is enabled by one radio button. They are collected in this order,
        // which expectedEnabled has to repeat for the two lists to be equal.
        for (const char *field : { "startAtTimeFieldAdvanced", "startAfterJobsFieldAdvanced",
                                   "expireAtTimeFieldAdvanced" }) {
            if (child<QLineEdit>(dialog, field)->isEnabled())
                enabled << QString::fromLatin1(field);
        }
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    // Sorting makes the comparison independent of the order in which findChildren returns the
    // buttons. The expire name then comes first, as e sorts before s.
    checked.sort();
    QCOMPARE(checked, (QStringList{ expireChecked, startChecked }));
    QStringList expectedEnabled;
    if (startChecked == QLatin1String("startAtTimeRadioAdvanced"))
        expectedEnabled << QStringLiteral("startAtTimeFieldAdvanced");
    if (startChecked == QLatin1String("startAfterJobsRadioAdvanced"))
        expectedEnabled << QStringLiteral("startAfterJobsFieldAdvanced");
    if (expireChecked == QLatin1String("expireAtTimeRadioAdvanced"))
        expectedEnabled << QStringLiteral("expireAtTimeFieldAdvanced");
    QCOMPARE(enabled, expectedEnabled);
    QCOMPARE(run.result, 1);
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.front().startMode, savedStartMode);
    QCOMPARE(saved.front().expireMode, savedExpireMode);
}

// A dialog on which no start or expire button was ever checked sends the
// host's modes back as they came.
void TestAdvancedSimSetup::modesStayWhenNoButtonIsChecked()
{
    // A local dialog, because earlier calls have left buttons checked in the shared one.
    QelAdvancedSimSetup dialog;
    SetupList list = jobList();
    // 7 and 9 lie outside the modes that have a button, 1 to 3 for start and 1 to 2 for expire, so
    // the load checks nothing.
    list.startMode = 7;
    list.expireMode = 9;
    dialog.loadFromRyxInvokeArgs(list.toRyx());
    for (QRadioButton *button : dialog.findChildren<QRadioButton *>())
        QVERIFY(!button->isChecked());
    // Loading disables the fields whose button is not checked, whereas
    // freshDialogIsEmptyEnabledAndTraced finds them enabled before a load.
    QVERIFY(!child<QLineEdit>(&dialog, "startAfterJobsFieldAdvanced")->isEnabled());
    QVERIFY(!child<QLineEdit>(&dialog, "startAtTimeFieldAdvanced")->isEnabled());
    QVERIFY(!child<QLineEdit>(&dialog, "expireAtTimeFieldAdvanced")->isEnabled());
    // click() works on a dialog that is not shown, so this test needs neither runDialog nor a
    // driver.
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    // With no checked button to take a mode from, saving keeps what the record already holds.
    QCOMPARE(saved.front().startMode, 7);
    QCOMPARE(saved.front().expireMode, 9);
}

void TestAdvancedSimSetup::queueCombo_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<QString>("current");

    const QStringList three = { QStringLiteral("short"), QStringLiteral("long"), QStringLiteral("gpu") };
    QTest::newRow("present") << QStringLiteral("long") << three << QStringLiteral("long");
    QTest::newRow("last entry") << QStringLiteral("gpu") << three << QStringLiteral("gpu");
    // An unknown queue falls back to entry 0, and Ok then sends short, although the host had named
    // batch.
    QTest::newRow("missing: the first") << QStringLiteral("batch") << three << QStringLiteral("short");
    // The search respects letter case: LONG does not find long.
    QTest::newRow("other letter case: the first") << QStringLiteral("LONG") << three << QStringLiteral("short");
    QTest::newRow("empty selection: the first") << QString() << three << QStringLiteral("short");
    // With nothing to choose from, the combo's text is empty and so is the queue sent back; the
    // host's long is not kept.
    QTest::newRow("empty list") << QStringLiteral("long") << QStringList() << QString();
    QTest::newRow("empty list and selection") << QString() << QStringList() << QString();
    // An empty string is looked up like any other. Here it is entry 1 and gets selected, whereas
    // in the row "empty selection: the first" the list does not hold it and short is taken.
    QTest::newRow("empty entry selected")
        << QString() << QStringList{ QStringLiteral("short"), QString(), QStringLiteral("gpu") } << QString();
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
        // The combo belongs to the shared dialog, so comparing its full contents also shows that
        // the entries of an earlier call are gone.
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        shown = combo->currentText();
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QCOMPARE(items, queues);
    QCOMPARE(shown, current);
    QCOMPARE(run.result, 1);
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    // The selection comes back from the combo, while the list of queues has to return just as the
    // host sent it.
    QCOMPARE(saved.front().queue, current);
    QCOMPARE(saved.front().queueList, queues);
}

void TestAdvancedSimSetup::queueComboReloadSignals_data()
{
    QTest::addColumn<QStringList>("queues");
    QTest::addColumn<QString>("queue");
    // Signals in order of arrival. For the same list, clearing gives index -1 with an empty text,
    // the first entry added becomes current by itself (index 0, short), and selecting long moves
    // on to index 1.
    QTest::addColumn<QStringList>("expected");

    // Each case reloads a dialog that shows short, long, gpu with long selected.
    QTest::newRow("same list")
        << QStringList{ "short", "long", "gpu" } << "long"
        << QStringList{ "index -1", "text ", "index 0", "text short", "index 1", "text long" };
    // gpu is already current once it has been added as entry 0, so selecting it changes nothing
    // and emits no further pair.
    QTest::newRow("selection first") << QStringList{ "gpu", "short" } << "gpu"
                                     << QStringList{ "index -1", "text ", "index 0", "text gpu" };
    // long is not in the new list, so night stays current as entry 0.
    QTest::newRow("selection missing") << QStringList{ "night" } << "long"
                                       << QStringList{ "index -1", "text ", "index 0", "text night" };
    QTest::newRow("empty list") << QStringList() << "long" << QStringList{ "index -1", "text " };
    // The last text is empty because entry 1 is an empty string; the index 1 before it tells this
    // apart from a combo with nothing selected.
    QTest::newRow("empty entry selected")
        << QStringList{ "day", "" } << ""
        << QStringList{ "index -1", "text ", "index 0", "text day", "index 1", "text " };
}

void TestAdvancedSimSetup::queueComboReloadSignals()
{
    QFETCH(QStringList, queues);
    QFETCH(QString, queue);
    QFETCH(QStringList, expected);

    const auto close = [](QelAdvancedSimSetup *dialog) { press(dialog, QDialogButtonBox::Cancel); };
    // The first call only brings the combo to the state the rows start from, whatever an earlier
    // row left in it.
    QVERIFY(runDialog(jobList(), close).driven);
    // This is the same object that the command runs, so a recorder attached to its combo hears the
    // load of the next call.
    QelAdvancedSimSetup *dialog = qelSimDlgsPlugin->advancedSimSetupDialog();
    auto *combo = child<QComboBox>(dialog, "queueComboAdvanced");
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("long"));

    SetupList list = jobList();
    list.queueList = queues;
    list.queue = queue;
    // Attached after the first call, so that the signals of that load are not recorded.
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
    // The check box is set for any of the nonzero states tried here but sends back only 0 or 2, so
    // 5 returns as 2, the value of Qt::Checked.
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
        // Read while the dialog is on screen, so a false isVisible() cannot come from a dialog
        // that is not shown.
        for (const char *name : { "shellCmdAtFinishLabelAdvanced", "shellCmdAtFinishCheckBoxAdvanced",
                                  "shellCmdAtFinishFieldAdvanced" })
            visible << child<QWidget>(dialog, name)->isVisible();
        // A hidden widget can still be enabled: the field has to follow its check box although
        // neither can be seen.
        fieldEnabled = child<QLineEdit>(dialog, "shellCmdAtFinishFieldAdvanced")->isEnabled();
        press(dialog, QDialogButtonBox::Ok);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QCOMPARE(visible, (QList<bool>{ false, false, false }));
    QCOMPARE(fieldEnabled, savedState == 2);
    QCOMPARE(run.result, 1);
    const QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    // The hidden row still carries the host's state and command to the save. If the load skipped
    // it because it is out of sight, the command would not come back.
    QCOMPARE(saved.front().shellCmdAtFinishState, savedState);
    QCOMPARE(saved.front().shellCmdAtFinish, QStringLiteral("mail -s done anna"));
}

// Ok without a change sends back what the host sent, the start time, the
// jobs to wait for and the expiry time included, call after call.
void TestAdvancedSimSetup::unchangedOkSendsBackWhatCame()
{
    // Differs from jobList in modes, times, check states and names, with some non-ASCII text, so
    // that a value left over from the first call shows up.
    SetupList second = jobList();
    second.jobName = QStringLiteral("dc_op");
    second.startMode = 2;
    second.startAtTime = QStringLiteral("08:30");
    second.startAfterJobs = QStringLiteral("['build']");
    second.expireMode = 1;
    second.expireAtTime = QStringLiteral("30m");
    second.emailNotificationState = 0;
    second.resourceStringState = 0;
    second.submitUser = QStringLiteral("björn");
    second.tempRemoteDirDistributed = QStringLiteral("/cluster/björn/sim");

    // Copied from second before texts are cleared, so an empty text has to replace one that the
    // dialog already shows.
    SetupList third = second;
    third.jobName.clear();
    third.startAtTime.clear();
    third.startAfterJobs.clear();
    third.expireAtTime.clear();

    for (const SetupList &sent : { jobList(), second, third }) {
        // cleanup runs only after the whole test function, so the records are emptied here to keep
        // saved.size() at 1 in each pass.
        host.clear();
        QMap<QString, bool> enabled;
        const Run run = runDialog(sent, [&](QelAdvancedSimSetup *dialog) {
            for (QLineEdit *field : dialog->findChildren<QLineEdit *>())
                enabled.insert(field->objectName(), field->isEnabled());
            press(dialog, QDialogButtonBox::Ok);
        });
        QVERIFY(run.driven);
        QVERIFY(!run.leftOpen);
        QCOMPARE(run.result, 1);
        const QList<SetupList> saved = host.saved();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.front(), sent);
        // The default true makes a missing field name fail, since false is expected. The local
        // directory field has to be disabled for each of the three lists.
        QCOMPARE(enabled.value(QStringLiteral("tempLocalDirFieldAdvanced"), true), false);
        // Here a state of 2 means the field is enabled and 0 that it is disabled, which second and
        // third cover.
        QCOMPARE(enabled.value(QStringLiteral("eMailNotificationFieldAdvanced")), sent.emailNotificationState == 2);
        QCOMPARE(enabled.value(QStringLiteral("resourceStringFieldAdvanced")), sent.resourceStringState == 2);
        QCOMPARE(enabled.value(QStringLiteral("jobNameFieldAdvanced")), true);
    }

    // The simulation type offered is always "Single Job", and its index goes
    // back as the dialog's, whatever the host sent.
    SetupList typed = jobList();
    // The dialog offers one simulation type, so an index of 3 has no entry to select.
    typed.simulationTypeIndex = 3;
    QStringList types;
    const Run run = runDialog(typed, [&](QelAdvancedSimSetup *dialog) {
        auto *combo = child<QComboBox>(dialog, "simulationTypeComboAdvanced");
        for (int i = 0; i < combo->count(); ++i)
            types << combo->itemText(i);
        press(dialog, QDialogButtonBox::Ok);
    });
    QCOMPARE(run.result, 1);
    QCOMPARE(types, QStringList{ QStringLiteral("Single Job") });
    // Takes the last record, because the save of the third list is still there: the host was not
    // cleared between the loop and this call.
    QCOMPARE(host.saved().last().simulationTypeIndex, 0);
}

// ---------------------------------------------------------------- records and re-entrant calls

// Ok on a dialog that was never loaded saves into a fresh record and sends it.
void TestAdvancedSimSetup::okWithoutRecordSendsFreshRecord()
{
    QelAdvancedSimSetup dialog;
    child<QLineEdit>(&dialog, "jobNameFieldAdvanced")->setText(QStringLiteral("first"));
    // The dialog is never shown here; its Ok button is clicked in code, once for each of the two
    // saves.
    auto *ok = child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Ok);
    ok->click();
    QList<SetupList> saved = host.saved();
    QCOMPARE(saved.size(), 1);
    // What a record holds before anything is read into it; the simulation
    // type combo is empty, so its index is -1.
    SetupList expected;
    // SetupList's defaults describe a filled list, so its fields are reset here to 0, an empty
    // string or an empty list, apart from the combo's -1 and the name typed above.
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
    // With no start or expire button checked, saving leaves both modes at the record's 0.
    expected.startMode = expected.expireMode = expected.shellCmdAtFinishState = 0;
    expected.startAtTime = expected.startAfterJobs = expected.expireAtTime = QString();
    expected.shellCmdAtFinish = QString();
    QCOMPARE(saved.front(), expected);

    // The fresh record is the dialog's from then on.
    child<QRadioButton>(&dialog, "startNowRadioAdvanced")->setChecked(true);
    ok->click();
    saved = host.saved();
    QCOMPARE(saved.size(), 2);
    // Only the start mode differs from the first save: the name is still in its field, and the
    // other values are unchanged.
    expected.startMode = 1;
    QCOMPARE(saved.back(), expected);
}

void TestAdvancedSimSetup::secondCallWhileRunningIsRefused_data()
{
    // The command can be called again from two places: during the save, after Ok has been
    // accepted, or during the warning, when Ok has been refused.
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
    // An invalid list makes Ok open the warning box, from whose event loop the second call is
    // made.
    if (fromWarning)
        first.startAfterJobs = QStringLiteral("j1");
    SetupList other = jobList();
    // A name and a job list that first does not have: if the open dialog were reloaded, the fields
    // read below would show them.
    other.jobName = QStringLiteral("intruder");
    other.startAfterJobs = QStringLiteral("['x']");

    // -1000 would mean that the second call was never made, so it cannot be confused with the 0 of
    // a refusal.
    int nested = -1000;
    QString nameDuringNested;
    // Null until the driver starts, and again if the dialog is destroyed, so callAgain can test it
    // before reading a field.
    QPointer<QelAdvancedSimSetup> running;
    // Uses the bare command instead of runDialog: no driver is wanted, because the refused call
    // runs no dialog of its own.
    auto callAgain = [&] {
        nested = FakeHost::intResult(FakeHost::command(callDialog, { other.toRyx() }));
        if (running)
            nameDuringNested = fieldText(running, "jobNameFieldAdvanced");
    };
    // Here the second call comes from inside the first: Ok saves, the save calls the host, and the
    // host calls the command while the dialog is still in exec().
    if (!fromWarning)
        host.answerDuring(saveCallback, [&](const std::vector<RYXValue> &) { callAgain(); });

    QString nameAfter, jobsAfter;
    const Run run = runDialog(first, [&](QelAdvancedSimSetup *dialog) {
        running = dialog;
        // Waits for the warning box, then calls from inside its loop.
        QTimer inBox;
        // Polls for the box, because it opens only after the press below has started and then
        // blocks that press. The slot runs in the box's own event loop.
        QObject::connect(&inBox, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                // Stopped first, so that no event loop run by the call below can fire it again.
                inBox.stop();
                callAgain();
                // This test arranges no answer with pressInNextBox, so the box is closed here;
                // until then the press of the dialog's Ok does not return.
                box->button(QMessageBox::Ok)->click();
            }
        });
        // The timer is local to the driver. That is long enough, since press returns only after
        // the box has been closed.
        if (fromWarning)
            inBox.start(5);
        press(dialog, QDialogButtonBox::Ok);
        nameAfter = fieldText(dialog, "jobNameFieldAdvanced");
        jobsAfter = fieldText(dialog, "startAfterJobsFieldAdvanced");
        // Still open in the warning case, where j1 was refused; in the callback case Ok has closed
        // the dialog.
        if (dialog->isVisible())
            press(dialog, QDialogButtonBox::Cancel);
    });
    QVERIFY(run.driven);
    QVERIFY(!run.leftOpen);
    QCOMPARE(nested, 0);
    // Read right after the second call, so it shows that the call had not touched the fields even
    // for a moment before they could be put back.
    QCOMPARE(nameDuringNested, first.jobName);
    QCOMPARE(nameAfter, first.jobName);
    QCOMPARE(jobsAfter, first.startAfterJobs);
    if (fromWarning) {
        QCOMPARE(host.boxes.size(), 1);
        QCOMPARE(run.result, 0);
        // Neither the refused command nor the Cancel has sent anything.
        QVERIFY(host.calls.isEmpty());
    } else {
        QCOMPARE(run.result, 1);
        const QList<SetupList> saved = host.saved();
        QCOMPARE(saved.size(), 1);
        // The refused call comes in the middle of this save, and still first is what reaches the
        // host, not other.
        QCOMPARE(saved.front(), first);
    }
}

// A host whose save callback loads the next list into the dialog (possible
// when the dialog is not running modally) must not free the record that is
// being sent.
void TestAdvancedSimSetup::recordSurvivesReloadDuringSave()
{
    // Not run through the command, whose refusal of a second call would keep the reload from
    // happening.
    QelAdvancedSimSetup dialog;
    const SetupList first = jobList();
    SetupList next = jobList();
    next.jobName = QStringLiteral("next_job");
    dialog.loadFromRyxInvokeArgs(first.toRyx());
    // Runs in the middle of accept() and gives the dialog a new record while the old one is still
    // being sent.
    host.answerDuring(saveCallback, [&](const std::vector<RYXValue> &) {
        dialog.loadFromRyxInvokeArgs(next.toRyx());
    });
    // Called directly instead of through the Ok button, so the test covers just the save and the
    // host's reply to it.
    dialog.accept();
    QCOMPARE(host.saved().size(), 1);
    // The host has to get the record as it was when the save began, while the field checked next
    // already shows the name from the reload.
    QCOMPARE(host.saved().front(), first);
    QCOMPARE(fieldText(&dialog, "jobNameFieldAdvanced"), QStringLiteral("next_job"));

    // And the next Ok sends the reloaded record.
    host.answerDuring(saveCallback, nullptr);
    // The empty function has taken the hook away, so this save runs without a reload in the
    // middle.
    dialog.accept();
    QCOMPARE(host.saved().size(), 2);
    QCOMPARE(host.saved().back(), next);
}

// Supplies main(), which builds the QApplication that widgets need and runs the slots of the
// class. The include after it brings in the meta-object code, needed here because a class with
// Q_OBJECT is defined in a .cpp file and not in a header.
QTEST_MAIN(TestAdvancedSimSetup)
#include "tst_advanced.moc"
