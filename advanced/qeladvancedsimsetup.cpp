// SPDX-License-Identifier: BSD-3-Clause
#include "qeladvancedsimsetup.h"
#include "ui_qeladvancedsimsetup.h"

#include "accessible.h"
#include "dialogcommon.h"
#include "joblist.h"
#include "pluginlog.h"
#include "simsetupdata.h"
#include "textfit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPointer>
#include <QShowEvent>

using namespace DialogCommon;

namespace {

// QT_TRANSLATE_NOOP only marks the literal for the translation catalogue and leaves it in the
// source language; validateStartAfterJobs() translates it with tr(). The context given here has to
// equal the class name, because tr() looks the text up under that name. Changing the wording also
// changes the lookup key, so the catalogues must change with it.
const char startAfterJobsFormatMessage[] = QT_TRANSLATE_NOOP(
        "QelAdvancedSimSetup",
        "The start after jobs field does not\nhave the correct ['j1','j2'] format\n");

} // namespace

// Only the form is built here: setupData stays null until loadFromRyxInvokeArgs() or a
// saveDialog() without a record makes one. The toggled connections exist before any record is
// loaded, so they also react to the states loadDialog() sets.
QelAdvancedSimSetup::QelAdvancedSimSetup(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), ui(std::make_unique<Ui::QelAdvancedSimSetupClass>())
{
    QEL_TRACE("qeladvancedsimsetup dialog create\n");
    ui->setupUi(this);

    connect(ui->eMailNotificationCheckBoxAdvanced, &QCheckBox::toggled, this,
            &QelAdvancedSimSetup::ui_setEmailNotificationEditMode);
    // No connection is needed on the "start now" button: the radio buttons of a row exclude each
    // other, so checking another one unchecks this one, and toggled(false) disables the time
    // field.
    connect(ui->startAtTimeRadioAdvanced, &QRadioButton::toggled, this,
            &QelAdvancedSimSetup::ui_setStartAtTimeEditmode);
    connect(ui->startAfterJobsRadioAdvanced, &QRadioButton::toggled, this,
            &QelAdvancedSimSetup::ui_setStartAfterJobEditMode);
    connect(ui->expireAtTimeRadioAdvanced, &QRadioButton::toggled, this,
            &QelAdvancedSimSetup::ui_setEndAtTimeEditMode);
    connect(ui->shellCmdAtFinishCheckBoxAdvanced, &QCheckBox::toggled, this,
            &QelAdvancedSimSetup::ui_setShellCommandEditMode);
    connect(ui->resourceStringCheckBoxAdvanced, &QCheckBox::toggled, this,
            &QelAdvancedSimSetup::ui_setResourceStringEditMode);
    // The slot receives the button itself and decides by its role, which lets the job list be
    // checked before anything is saved or sent.
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this,
            &QelAdvancedSimSetup::ui_controlButtonPressed);
    setUpChoices();
    fitToTexts();
    setUpAccessibility();
}

void QelAdvancedSimSetup::fitToTexts()
{
    keepTextsWhole(this);
    for (QComboBox *combo : { ui->simulationTypeComboAdvanced, ui->queueComboAdvanced })
        elideLongEntries(combo);
}

void QelAdvancedSimSetup::setUpChoices()
{
    translateStandardButtons(ui->buttonBox, "QelAdvancedSimSetupClass");
    // The order of this list fixes the numbers exchanged with the record: 1 is start now, 2 at a
    // time, 3 after jobs. Reordering the buttons would change the meaning of the start mode that
    // loadDialog() reads and saveDialog() writes.
    startModeChoice = choiceGroup(this,
                                  { ui->startNowRadioAdvanced, ui->startAtTimeRadioAdvanced,
                                    ui->startAfterJobsRadioAdvanced });
    // Numbered the same way: 1 is never, 2 is at a time.
    expireModeChoice =
            choiceGroup(this, { ui->expireNeverRadioAdvanced, ui->expireAtTimeRadioAdvanced });
}

void QelAdvancedSimSetup::setUpAccessibility()
{
    Accessible::adopt(this);
    Accessible::labelRow(ui->startLabelAdvanced,
                         { ui->startNowRadioAdvanced, ui->startAtTimeRadioAdvanced,
                           ui->startAfterJobsRadioAdvanced });
    Accessible::labelRow(ui->expireLabelAdvanced,
                         { ui->expireNeverRadioAdvanced, ui->expireAtTimeRadioAdvanced });
}

// Defined here and not in the header, because the unique_ptr can delete the form only where
// Ui::QelAdvancedSimSetupClass is a complete type.
QelAdvancedSimSetup::~QelAdvancedSimSetup()
{
    QEL_TRACE("qeladvancedsimsetup dialog delete\n");
    // Gives up the dialog's share only; a record that a running accept() still holds lives on
    // until that call returns.
    setupData.reset();
}

void QelAdvancedSimSetup::loadFromRyxInvokeArgs(const ListRYXValue &list)
{
    // A new record for each list, so that no value of an earlier load remains where the new list
    // sets none.
    setupData = std::make_shared<SimSetupData>();
    // The reader's outcome is not looked at: whatever it stored is shown.
    setupData->readFromRyxList(list);
    loadDialog(setupData.get());
    showBeginnings(this);
}

void QelAdvancedSimSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; the focus then stays where the user left it.
    if (!event->spontaneous())
        focusField(firstField(this));
}

void QelAdvancedSimSetup::focusStartAfterJobs()
{
    focusField(ui->startAfterJobsFieldAdvanced);
    ui->startAfterJobsFieldAdvanced->selectAll();
}

// Copies the record into the widgets without keeping the pointer: accept() later writes to
// setupData, whichever record was shown here. A null record leaves the widgets as they are.
void QelAdvancedSimSetup::loadDialog(SimSetupData *record)
{
    QEL_TRACE("qeladvancedsimsetup loaddialog\n");
    if (!record)
        return;

    ui->jobNameFieldAdvanced->setText(record->jobName());

    // The simulation type is always the first entry; the index the host sent
    // is not applied.
    fillCombo(ui->simulationTypeComboAdvanced,
              SimSetupData::translatedSimulationTypes(record->simulationTypeList()));

    ui->tempLocalDirFieldAdvanced->setText(record->tempLocalDirDistributed());
    ui->tempRemoteDirFieldAdvanced->setText(record->tempRemoteDirDistributed());

    fillCombo(ui->queueComboAdvanced, record->queueList(), record->queueIndex());

    ui->submitUserFieldAdvanced->setText(record->submitUser());
    setCheckState(ui->eMailNotificationCheckBoxAdvanced, record->emailNotificationState());
    ui->eMailNotificationFieldAdvanced->setText(record->emailAddress());

    checkChoice(startModeChoice, record->startMode());
    // The time and job fields come from the record like every other field,
    // so that Ok without a change sends back what the host sent.
    ui->startAtTimeFieldAdvanced->setText(record->startAtTime());
    ui->startAfterJobsFieldAdvanced->setText(record->startAfterJobs());
    checkChoice(expireModeChoice, record->expireMode());
    ui->expireAtTimeFieldAdvanced->setText(record->expireAtTime());

    setCheckState(ui->shellCmdAtFinishCheckBoxAdvanced, record->shellCmdAtFinishState());
    ui->shellCmdAtFinishFieldAdvanced->setText(record->shellCmdAtFinish());
    setCheckState(ui->resourceStringCheckBoxAdvanced, record->resourceStringState());
    ui->resourceStringFieldAdvanced->setText(record->resourceString());

    // The shell command is not offered to the user, yet its values travel.
    ui->shellCmdAtFinishLabelAdvanced->hide();
    ui->shellCmdAtFinishCheckBoxAdvanced->hide();
    ui->shellCmdAtFinishFieldAdvanced->hide();

    // The local netlist directory is the host's to choose: the field shows it
    // disabled (not merely read-only), and nothing enables it again.
    ui->tempLocalDirFieldAdvanced->setEnabled(false);

    // A button whose state did not change emitted no toggled signal, so the
    // dependent fields are set from the buttons here once more.
    ui->eMailNotificationFieldAdvanced->setEnabled(
            ui->eMailNotificationCheckBoxAdvanced->isChecked());
    // Example: if "start now" is already checked and the record's mode is 1, no button changes and
    // no slot runs; this line and the next still disable both start fields.
    ui->startAtTimeFieldAdvanced->setEnabled(ui->startAtTimeRadioAdvanced->isChecked());
    ui->startAfterJobsFieldAdvanced->setEnabled(ui->startAfterJobsRadioAdvanced->isChecked());
    ui->expireAtTimeFieldAdvanced->setEnabled(ui->expireAtTimeRadioAdvanced->isChecked());
    ui->shellCmdAtFinishFieldAdvanced->setEnabled(
            ui->shellCmdAtFinishCheckBoxAdvanced->isChecked());
    ui->resourceStringFieldAdvanced->setEnabled(ui->resourceStringCheckBoxAdvanced->isChecked());
}

// Reads disabled and hidden fields too, so their texts return to the record whatever the chosen
// modes are. A record made here is owned by setupData, so the returned pointer is valid only while
// that shared pointer, or a copy of it, holds the record.
SimSetupData *QelAdvancedSimSetup::saveDialog(SimSetupData *record)
{
    QEL_TRACE("qeladvancedsimsetup savedialog\n");
    if (!record) {
        setupData = std::make_shared<SimSetupData>();
        record = setupData.get();
    }

    record->setJobName(ui->jobNameFieldAdvanced->text());
    record->setSimulationTypeIndex(ui->simulationTypeComboAdvanced->currentIndex());
    record->setTempLocalDirDistributed(ui->tempLocalDirFieldAdvanced->text());
    record->setTempRemoteDirDistributed(ui->tempRemoteDirFieldAdvanced->text());
    // The queue goes back as its text, unlike the simulation type above, which goes back as an
    // index.
    record->setQueue(ui->queueComboAdvanced->currentText());
    record->setSubmitUser(ui->submitUserFieldAdvanced->text());
    record->setEmailNotificationState(checkStateOf(ui->eMailNotificationCheckBoxAdvanced));
    record->setEmailAddress(ui->eMailNotificationFieldAdvanced->text());

    record->setStartMode(checkedChoice(startModeChoice, record->startMode()));
    record->setStartAtTime(ui->startAtTimeFieldAdvanced->text());
    record->setStartAfterJobs(ui->startAfterJobsFieldAdvanced->text());
    record->setExpireMode(checkedChoice(expireModeChoice, record->expireMode()));
    record->setExpireAtTime(ui->expireAtTimeFieldAdvanced->text());

    record->setShellCmdAtFinishState(checkStateOf(ui->shellCmdAtFinishCheckBoxAdvanced));
    record->setShellCmdAtFinish(ui->shellCmdAtFinishFieldAdvanced->text());
    record->setResourceStringState(checkStateOf(ui->resourceStringCheckBoxAdvanced));
    record->setResourceString(ui->resourceStringFieldAdvanced->text());
    return record;
}

QString QelAdvancedSimSetup::validateStartAfterJobs() const
{
    QString message;
    const QString jobs = ui->startAfterJobsFieldAdvanced->text();
    // The list matters only when "after jobs" is chosen: with "start now" checked, a malformed
    // text passes. An empty field passes even when "after jobs" is checked.
    if (ui->startAfterJobsRadioAdvanced->isChecked() && !jobs.isEmpty() && !JobList::isList(jobs))
        message.append(tr(startAfterJobsFormatMessage));
    return message;
}

void QelAdvancedSimSetup::displayWarning(const QString &text)
{
    QEL_TRACE("QelAdvancedSimSetup::displayWarning\n");
    showWarning(this, text);
}

// Saves and sends, but neither checks the job list nor calls QDialog::accept() or done(). Both the
// check and the closing belong to ui_controlButtonPressed(), which goes through acceptThenClose().
void QelAdvancedSimSetup::accept()
{
    QEL_TRACE("qeladvancedsimsetup dialog accepted\n");
    // Must come before the copy below: when nothing was loaded, setupData is null and this call
    // creates the record that is then sent.
    saveDialog(setupData.get());
    // The host's save callback may load a new list into the dialog, which
    // replaces setupData: the record being sent lives until the call returns.
    const std::shared_ptr<SimSetupData> record = setupData;
    record->sendToHost();
}

// Qt also calls this for the Escape key and for closing the window. The widgets' edits never
// reached the record, so it needs no restoring.
void QelAdvancedSimSetup::reject()
{
    QEL_TRACE("qeladvancedsimsetup dialog rejected\n");
    done(Rejected);
}

void QelAdvancedSimSetup::ui_controlButtonPressed(QAbstractButton *button)
{
    const QDialogButtonBox::ButtonRole role = ui->buttonBox->buttonRole(button);
    QEL_TRACE("qeladvancedsimsetup controlButtonPressed %d\n", int(role));
    switch (role) {
    case QDialogButtonBox::AcceptRole: {
        const QString message = validateStartAfterJobs();
        if (message.isEmpty()) {
            acceptThenClose(this);
        } else {
            // A host command may run inside the box's loop.
            const QPointer<QelAdvancedSimSetup> self(this);
            displayWarning(message);
            // The pointer turns null if the dialog was destroyed while the warning was open;
            // touching a member would then use freed memory.
            if (self)
                focusStartAfterJobs();
        }
        break;
    }
    case QDialogButtonBox::RejectRole:
        reject();
        break;
    case QDialogButtonBox::HelpRole:
        QEL_TRACE("Help not implemented");
        break;
    default:
        break;
    }
}

// Disabling keeps the text, so unchecking and checking again brings the address back, and
// saveDialog() sends it either way.
void QelAdvancedSimSetup::ui_setEmailNotificationEditMode(bool state)
{
    ui->eMailNotificationFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setStartAtTimeEditmode(bool state)
{
    ui->startAtTimeFieldAdvanced->setEnabled(state);
}

// Going from "at a time" to "after jobs" runs both start slots, one with false and one with true;
// each touches only its own field, so their order does not matter.
void QelAdvancedSimSetup::ui_setStartAfterJobEditMode(bool state)
{
    ui->startAfterJobsFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setEndAtTimeEditMode(bool state)
{
    ui->expireAtTimeFieldAdvanced->setEnabled(state);
}

// loadDialog() hides the check box, so from then on this slot follows states set by code, not
// clicks.
void QelAdvancedSimSetup::ui_setShellCommandEditMode(bool state)
{
    ui->shellCmdAtFinishFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setResourceStringEditMode(bool state)
{
    ui->resourceStringFieldAdvanced->setEnabled(state);
}
