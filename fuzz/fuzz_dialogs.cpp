// SPDX-License-Identifier: BSD-3-Clause
// Both dialogs through the plug-in's command table, as the host drives them:
// each loads a list built from the input and is accepted with Ok; what it
// sends has the host's shape, and loading that and accepting again sends
// the same list (for a list that lacks elements, from the next round on, as
// in fuzz_setuplist). A load cancelled sends nothing. Cluster replies of any
// value may come in between. No value handle outlives the round.

#include "exports.h"
#include "fuzzinput.h"
#include "listryxvalue.h"
#include "ryxhost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <vector>

namespace {

const char *const target = "fuzz_dialogs";

// Answers 1 to each registration and keeps no record of it.
class Registry final : public RyxRegistry
{
public:
    int addCommandKind(const char *) override { return 1; }
    int addLanguage(const char *) override { return 1; }
};

// Filled by the save callback and read by the checks, so it has to be emptied before each dialog
// run whose lists are counted. The values in it hold handles, which is why the round also empties
// it before comparing handle counts.
std::vector<RYXValue> sent;

// Compares the exact class name, so a subclass does not match. Hidden windows are found too; the
// caller has to test isVisible() itself.
QDialog *dialogOfClass(const char *className)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (qstrcmp(window->metaObject()->className(), className) == 0)
            return qobject_cast<QDialog *>(window);
    }
    return nullptr;
}

// Clicks the button in the first button box that has it. click() runs the connected slots before
// it returns, so a caller can look at `sent` and at the dialog's visibility straight after.
void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
{
    for (QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        if (QPushButton *button = box->button(which)) {
            button->click();
            return;
        }
    }
    FuzzChecks::fail(target,
                     QStringLiteral("%1 has no button %2")
                             .arg(dialog->metaObject()->className())
                             .arg(int(which)));
}

// Answers every message box at once, with its escape button where it has one.
void answerBoxes()
{
    // The cast also gives null when no window is modal or the modal one is a dialog of another
    // kind, which is then left alone.
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        QAbstractButton *button = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().constFirst();
        if (button)
            button->click();
        else
            box->reject();
    }
}

// Passes `param` as the single argument. A refused command ends the process in fail(), so callers
// use the result without a check.
RYXValue call(const char *command, const RYXValue &param)
{
    RYXValue result;
    if (!ryxhost::callCommand(command, { param }, &result))
        FuzzChecks::fail(target,
                         QStringLiteral("the runtime refused %1").arg(QLatin1String(command)));
    return result;
}

// The simulation setup dialog: load, Ok; then what was sent, Ok again.
void simulationSetup(FuzzInput &input, const RYXValue &list)
{
    // A warning box raised by Ok would block press() in its own event loop. This timer fires
    // inside that loop and closes the box, so control comes back here.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, &answerBoxes);
    boxes.start(0);
    sent.clear();
    call("zedazo_deSetup_call_dialog", list);
    QDialog *dialog = dialogOfClass("QelSimSetup");
    if (!dialog || !dialog->isVisible())
        FuzzChecks::fail(target, QStringLiteral("the simulation setup dialog did not open"));
    // Bits 1 and 2 each bring a cluster reply and bit 4 chooses Cancel: 5 sends the host data and
    // then cancels. Input that has run out reads as 0, which means no replies and Ok.
    const std::uint8_t replies = input.byte();
    if (replies & 1)
        call("zedazo_deSetup_provideClusterHostData", input.anyValue(2));
    if (replies & 2)
        call("zedazo_deSetup_provideSimClusterQueuesData", input.anyValue(2));
    if (replies & 4) {
        press(dialog, QDialogButtonBox::Cancel);
        if (!sent.empty() || dialog->isVisible())
            FuzzChecks::fail(target, QStringLiteral("Cancel sent a list or left the dialog open"));
        return;
    }
    press(dialog, QDialogButtonBox::Ok);
    if (sent.size() != 1 || dialog->isVisible())
        FuzzChecks::fail(target, QStringLiteral("Ok sent %1 lists").arg(sent.size()));
    RYXValue first = sent.front();
    const QString shape = FuzzChecks::setupShapeError(first);
    if (!shape.isEmpty())
        FuzzChecks::fail(target, QStringLiteral("simulation setup: ") + shape);
    // The test is on the list from the input, not on what was sent. Only a misshapen input gets
    // this extra round, and its result becomes the list to compare with.
    if (!FuzzChecks::setupShapeError(list).isEmpty()) {
        sent.clear();
        call("zedazo_deSetup_call_dialog", first);
        press(dialog, QDialogButtonBox::Ok);
        if (sent.size() != 1)
            FuzzChecks::fail(target,
                             QStringLiteral("simulation setup: Ok sent %1 lists").arg(sent.size()));
        first = sent.front();
    }
    // `dialog` is still the pointer found after the first call, so the command must open the same
    // dialog object each time.
    sent.clear();
    call("zedazo_deSetup_call_dialog", first);
    press(dialog, QDialogButtonBox::Ok);
    // The size is tested first, so front() is not reached on an empty vector; the message makes
    // the same distinction.
    if (sent.size() != 1 || !FuzzChecks::same(sent.front(), first))
        FuzzChecks::fail(target,
                         QStringLiteral("simulation setup: a second round trip changed the list: ")
                                 + (sent.empty() ? QStringLiteral("nothing sent")
                                                 : FuzzChecks::difference(first, sent.front())));
}

// The advanced dialog runs its own loop: Ok is pressed inside it, and when a
// warning keeps it open (a bad list of jobs), Cancel.
int runAdvanced(const RYXValue &list, bool ok)
{
    int presses = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        answerBoxes();
        // Asked for after the boxes were answered, since closing one changes which window is
        // modal. A QMessageBox is a QDialog too and has to be excluded, or its buttons would be
        // pressed as the dialog's.
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QDialog *>(modal);
            dialog && !qobject_cast<QMessageBox *>(modal))
            press(dialog, ok && presses++ == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });
    // Must run before the call below, which does not return until the dialog has closed.
    driver.start(0);
    int result = -1;
    if (!ryxhost::toInteger(call("zedazo_deAdvancedSetup_call_dialog", list), &result))
        FuzzChecks::fail(target, QStringLiteral("the advanced dialog returned no integer"));
    return result;
}

// Ties the returned integer to the callback: 0 must come with no list and 1 with exactly one.
void advancedSetup(FuzzInput &input, const RYXValue &list)
{
    sent.clear();
    // The same bit as in simulationSetup() chooses Cancel; exhausted input means Ok.
    const bool ok = (input.byte() & 4) == 0;
    const int result = runAdvanced(list, ok);
    if (result != 0 && result != 1)
        FuzzChecks::fail(target, QStringLiteral("the advanced dialog returned %1").arg(result));
    if (sent.size() != std::size_t(result))
        FuzzChecks::fail(target,
                         QStringLiteral("the advanced dialog returned %1 and sent %2 lists")
                                 .arg(result)
                                 .arg(sent.size()));
    if (!ok && result != 0)
        FuzzChecks::fail(target, QStringLiteral("Cancel accepted the advanced dialog"));
    // Also reached after Ok, when a warning kept the dialog open and the driver then cancelled it.
    // Nothing was sent, so there is nothing to compare.
    if (result == 0)
        return;
    RYXValue first = sent.front();
    const QString shape = FuzzChecks::setupShapeError(first);
    if (!shape.isEmpty())
        FuzzChecks::fail(target, QStringLiteral("advanced: ") + shape);
    // As in simulationSetup(), a misshapen input gets one more round first. From here on a result
    // of 0 is a failure, because the dialog is given its own output.
    if (!FuzzChecks::setupShapeError(list).isEmpty()) {
        sent.clear();
        if (runAdvanced(first, true) != 1 || sent.size() != 1)
            FuzzChecks::fail(target, QStringLiteral("advanced: Ok refused what it sent itself"));
        first = sent.front();
    }
    sent.clear();
    if (runAdvanced(first, true) != 1 || sent.size() != 1 || !FuzzChecks::same(sent.front(), first))
        FuzzChecks::fail(target, QStringLiteral("advanced: a second round trip changed the list"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Comes first because no widget may be created before the application object.
    FuzzChecks::startApplication();
    ryxhost::setFunction(
            "zedazoDeSetup_save_from_dialog_cb", [](const std::vector<RYXValue> &args) {
                if (args.size() != 1)
                    FuzzChecks::fail(
                            target,
                            QStringLiteral("the save callback got %1 arguments").arg(args.size()));
                sent.push_back(args.front());
                return RYXValue();
            });
    // Static, so that its address stays valid after this function returns.
    static Registry registry;
    RegisterLibraryContents(&registry);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Counted before the round makes any value. The inner block then destroys the input reader and
    // the list before the second count.
    const int handles = ryxhost::liveHandles();
    {
        FuzzInput input(data, size);
        // The lowest bit of the first byte picks the dialog. The list is read next, so the choices
        // inside the two functions come from the bytes after it.
        const bool advanced = input.byte() & 1;
        const RYXValue list = input.setupList();
        if (advanced)
            advancedSetup(input, list);
        else
            simulationSetup(input, list);
        sent.clear();
    }
    if (QApplication::activeModalWidget())
        FuzzChecks::fail(target, QStringLiteral("a modal window is left open"));
    if (ryxhost::liveHandles() != handles)
        FuzzChecks::fail(target,
                         QStringLiteral("%1 value handles outlive the round")
                                 .arg(ryxhost::liveHandles() - handles));
    return 0;
}
