// SPDX-License-Identifier: BSD-3-Clause
#include "qelsimsetup.h"
#include "ui_qelsimsetup.h"

#include "accessible.h"
#include "clusterrequest.h"
#include "dialogcommon.h"
#include "pluginlog.h"
#include "settingmodes.h"
#include "simsetupdata.h"
#include "textfit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QShowEvent>

#include <utility>

using namespace DialogCommon;
namespace SimulationModes = SettingsList::SimulationModes;

namespace {

// Shown in a remote-directory field whose record text is empty; saved back as
// the empty text, translated or not, so the host never sees the translation.
const char *const useLocalDirSetting =
        QT_TRANSLATE_NOOP("QelSimSetup", "<use setting of local directory>");
// The local directories are chosen by the host at run time; the dialog only
// says so.
const char *const autoTmpDirText = QT_TRANSLATE_NOOP("QelSimSetup", "$HOME/qel_tmp/<autoTmpName>");

} // namespace

// The order of the steps matters: setupUi makes the widgets that the later steps use, and
// setUpChoices makes modeMapper, which the first connect needs. No record exists yet; setupData
// comes with loadFromRyxInvokeArgs, or with saveDialog when nothing was loaded. The placeholder is
// translated once here, so the text put into a field and the text saveDialog compares with are the
// same string.
QelSimSetup::QelSimSetup(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      ui(std::make_unique<Ui::QelSimSetupClass>()),
      useLocalDirText(tr(useLocalDirSetting))
{
    QEL_TRACE("qelsimsetup dialog create\n");
    ui->setupUi(this);
    // The form places the process-mode buttons by geometry, sized for the
    // font it was drawn with; where the platform's font is wider, the box
    // grows so that their texts are not cut off.
    ui->layoutWidget->resize(ui->layoutWidget->size().expandedTo(ui->layoutWidget->sizeHint()));
    ui->localRadioButton->setChecked(true);
    setUpChoices();
    fitToTexts();
    setUpAccessibility();

    // Only a click switches the page: checking a button from code does not.
    // The local, remote and distributed modes show pages 0 to 2.
    connect(modeMapper, &QButtonGroup::idClicked, ui->stackedWidget, [this](int mode) {
        ui->stackedWidget->setCurrentIndex(mode - SimulationModes::Local);
    });

    // One slot takes every button of the box and tells them apart by role, so Apply and Help need
    // no connections of their own.
    connect(ui->buttonBox, &QDialogButtonBox::clicked, this, &QelSimSetup::controlButtonPressed);
    connect(ui->getQueueListButtonDistributed, &QPushButton::clicked, this,
            &QelSimSetup::getSimClusterQueuesAction);
    connect(ui->startButtonPvm, &QPushButton::clicked, this, &QelSimSetup::startPvmClusterAction);
    connect(ui->stopButtonPvm, &QPushButton::clicked, this, &QelSimSetup::stopPvmClusterAction);
    connect(ui->getHostListButtonPvm, &QPushButton::clicked, this,
            &QelSimSetup::getPvmClusterSetupAction);
    connect(ui->submitHostCheckSetupButtonDistributed, &QPushButton::clicked, this,
            &QelSimSetup::checkDistributedSetupAction);
    // toggled, unlike clicked, also fires when code changes the box, so the field follows the box
    // during a load as well as under the user's hand.
    connect(ui->defaultEmailCheckBoxDistributed, &QCheckBox::toggled, this,
            &QelSimSetup::ui_setEmailNotificationEditMode);
    connect(ui->defaultResourceStringCheckBoxDistributed, &QCheckBox::toggled, this,
            &QelSimSetup::ui_setResourceStringEditMode);
}

// The groups turn radio buttons into the numbers the record stores, and back. No ids are passed
// here, so reordering a list can change which number a button stands for.
void QelSimSetup::setUpChoices()
{
    translateStandardButtons(ui->buttonBox, "QelSimSetupClass");
    modeMapper = choiceGroup(
            this, { ui->localRadioButton, ui->remoteRadioButton, ui->distributedRadioButton });
    processModeChoice = choiceGroup(
            this, { ui->foregroundRadioButton, ui->backgroundRadioButton, ui->queuedRadioButton });
    submitModeChoice = choiceGroup(this,
                                   { ui->submitImmediatelyRadioDistributed,
                                     ui->submitAfterAdvancedSetupRadioDistributed });
}

// Runs before any record is loaded: the hosts, types and queues enter these combos later, in
// loadDialog, so nothing here may depend on them.
void QelSimSetup::fitToTexts()
{
    keepTextsWhole(this);
    for (QComboBox *combo :
         { ui->defaultRemoteHostCombo, ui->simulationTypeCombo, ui->defaultQueueComboDistributed })
        elideLongEntries(combo);
}

// The mode row is named by a text of its own, while the other two rows take theirs from a widget
// already in the form. The page names stand in page order: local 0, remote 1, distributed 2.
void QelSimSetup::setUpAccessibility()
{
    Accessible::adopt(this);
    Accessible::nameRow(
            tr("Simulation mode"),
            { ui->localRadioButton, ui->remoteRadioButton, ui->distributedRadioButton });
    Accessible::labelRow(
            ui->groupBox_2,
            { ui->foregroundRadioButton, ui->backgroundRadioButton, ui->queuedRadioButton });
    Accessible::labelRow(ui->submitLabelDistributed,
                         { ui->submitImmediatelyRadioDistributed,
                           ui->submitAfterAdvancedSetupRadioDistributed });
    Accessible::namePages(
            ui->stackedWidget,
            { tr("Local settings"), tr("Remote settings"), tr("Distributed settings") });
}

// The body runs before the members are destroyed, so ui is still there while these go. Deleting a
// QObject takes it out of its parent's children, so the group is not deleted a second time by the
// base class. Dropping the request here keeps its watchdog from reaching a dialog that is half
// gone.
QelSimSetup::~QelSimSetup()
{
    QEL_TRACE("qelsimsetup dialog delete\n");
    delete modeMapper;
    modeMapper = nullptr;
    setupData.reset();
    request.reset();
}

// Each load starts from a new record, so a number missing from the list falls back to the record's
// default and not to the value of the previous load. The reader has already reconciled both
// selections when loadDialog asks for their places.
void QelSimSetup::loadFromRyxInvokeArgs(const ListRYXValue &list)
{
    QEL_TRACE("loadFromRyxInvokeArgs\n");
    setupData = std::make_shared<SimSetupData>();
    // The reader's outcome is not looked at: whatever it stored is shown.
    setupData->readFromRyxList(list);
    loadDialog(setupData.get());
    // Has to follow loadDialog, because QLineEdit::setText leaves the cursor at the end of the new
    // text.
    showBeginnings(this);
}

// A spontaneous show comes from the window system, as when a minimized window is restored; the
// focus then stays where the user left it.
void QelSimSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        focusCurrentPage();
}

void QelSimSetup::focusCurrentPage()
{
    QWidget *field = firstField(ui->stackedWidget->currentWidget());
    focusField(field ? field : firstField(ui->groupBox));
}

// Fills the widgets from a record, which must not be null and is not changed, then picks the page
// and one of two layouts. It can run again on the same dialog, so each layout sets the visibility
// the other one changed.
void QelSimSetup::loadDialog(SimSetupData *record)
{
    QEL_TRACE("qelsimsetup loaddialog\n");
    checkChoice(processModeChoice, record->processMode());
    ui->tempLocalDirField->setText(tr(autoTmpDirText));
    ui->tempRemoteDirField->setText(record->tempRemoteDir());
    loadDialog_remoteHostList(record);

    // The first simulation type is current, whatever index the host sent.
    fillCombo(ui->simulationTypeCombo,
              SimSetupData::translatedSimulationTypes(record->simulationTypeList()));
    ui->tempLocalDirFieldDistributed->setText(tr(autoTmpDirText));
    ui->tempRemoteDirFieldDistributed->setText(record->tempRemoteDirDistributed());
    ui->defaultSubmitUserFieldDistributed->setText(record->submitUser());
    setCheckState(ui->defaultEmailCheckBoxDistributed, record->emailNotificationState());
    ui->defaultEmailFieldDistributed->setText(record->emailAddress());
    checkChoice(submitModeChoice, record->submitMode());
    ui->submitHostPortFieldDistributed->setText(record->submitHostPort());
    loadDialog_queueList(record);
    setCheckState(ui->defaultResourceStringCheckBoxDistributed, record->resourceStringState());
    ui->defaultResourceStringFieldDistributed->setText(record->resourceString());
    ui->zellRemoteHost->setText(record->remoteHost());

    // On the remote daemon's host, which the host's configuration fixes, the
    // simulation runs remotely: only the remote choice is offered.
    const int mode = record->simulationMode();
    // The daemon-host mode has no button of its own and borrows the remote one. Checking it from
    // code emits no idClicked, so the page is set separately below.
    checkChoice(modeMapper,
                mode == SimulationModes::RemoteOnDaemonHost ? SimulationModes::Remote : mode);
    // The record keeps whatever mode number the host sent, so the range is tested before the table
    // is indexed; an unknown mode leaves the page as it is. The daemon-host mode gives index 3 and
    // so page 1, the remote page.
    constexpr int modePages[] = { 0, 1, 2, 1 };
    if (mode >= SimulationModes::Local && mode <= SimulationModes::RemoteOnDaemonHost)
        ui->stackedWidget->setCurrentIndex(modePages[mode - SimulationModes::Local]);

    // Showing zellWidget is also what saveDialog later reads to tell this mode from plain remote.
    if (mode == SimulationModes::RemoteOnDaemonHost) {
        ui->localRadioButton->hide();
        ui->distributedRadioButton->hide();
        ui->zellWidget->show();
        ui->remoteTmpDirGroupBox->hide();
        ui->pvmClusterGroupBox->hide();
        ui->zellRemoteHost->setEnabled(false);
        return;
    }

    ui->localRadioButton->show();
    ui->distributedRadioButton->show();
    ui->zellWidget->hide();
    ui->remoteTmpDirGroupBox->show();
    ui->pvmClusterGroupBox->show();
    // Hidden but still in use: saveDialog sends this combo's current index to the host.
    ui->simulationTypeCombo->hide();
    ui->simulationTypeLabel->hide();
    ui->checkSetupButtonPvm->hide();
    ui->tempLocalDirField->setEnabled(false);
    ui->tempLocalDirFieldDistributed->setEnabled(false);
    // Set directly because toggled fires only on a change: a box that was unchecked before the
    // load and stays so emits nothing, and its field would keep its old state.
    ui->defaultEmailFieldDistributed->setEnabled(ui->defaultEmailCheckBoxDistributed->isChecked());
    ui->defaultResourceStringFieldDistributed->setEnabled(
            ui->defaultResourceStringCheckBoxDistributed->isChecked());
    // Comes last, once both remote-directory fields hold the record's texts; earlier, the setText
    // calls would overwrite the placeholder.
    ui_resetEmptyFieldEntries();
}

// The place is looked up by text, so among entries that look alike the first is shown; it is -1
// when no entry matches.
void QelSimSetup::loadDialog_remoteHostList(SimSetupData *record)
{
    QEL_TRACE("loadDialog_remoteHostList\n");
    fillCombo(ui->defaultRemoteHostCombo, record->remoteHostList(), record->remoteHostIndex());
}

// For a record just read, a queue missing from its list has already given way to the first entry:
// "night" with the list "day", "week" arrives here as "day" at place 0.
void QelSimSetup::loadDialog_queueList(SimSetupData *record)
{
    QEL_TRACE("loadDialog_queueList\n");
    fillCombo(ui->defaultQueueComboDistributed, record->queueList(), record->queueIndex());
}

// Copies the widgets into the record and returns it; for a null record it makes one and keeps it
// in setupData, which accept relies on. The host and queue lists, the job name and the start and
// expire settings have no widget here and keep their values. Texts the user left alone keep their
// original bytes through the setters.
SimSetupData *QelSimSetup::saveDialog(SimSetupData *record)
{
    QEL_TRACE("qelsimsetup savedialog\n");
    if (!record) {
        setupData = std::make_shared<SimSetupData>();
        record = setupData.get();
    }

    // With none of the three buttons checked, the record keeps the mode it had.
    if (ui->localRadioButton->isChecked())
        record->setSimulationMode(SimulationModes::Local);
    else if (ui->remoteRadioButton->isChecked())
        // The daemon-host layout is the one that shows zellWidget. Asked of
        // the dialog, not of the screen, so a hidden dialog saves the same.
        record->setSimulationMode(ui->zellWidget->isVisibleTo(this)
                                          ? SimulationModes::RemoteOnDaemonHost
                                          : SimulationModes::Remote);
    else if (ui->distributedRadioButton->isChecked())
        record->setSimulationMode(SimulationModes::Distributed);

    // The whole text has to match: a placeholder with one character added is saved as a directory
    // name.
    const auto remoteDir = [this](const QLineEdit *field) {
        const QString text = field->text();
        return text == useLocalDirText || text == QLatin1String(useLocalDirSetting) ? QString()
                                                                                    : text;
    };
    record->setTempRemoteDir(remoteDir(ui->tempRemoteDirField));
    record->setTempRemoteDirDistributed(remoteDir(ui->tempRemoteDirFieldDistributed));
    record->setProcessMode(checkedChoice(processModeChoice, record->processMode()));
    // Chosen by text, not by place: an unchanged text keeps the selection's bytes, another listed
    // text takes those of the first entry showing it.
    record->setRemoteHost(ui->defaultRemoteHostCombo->currentText());
    record->setSimulationTypeIndex(ui->simulationTypeCombo->currentIndex());
    record->setSubmitUser(ui->defaultSubmitUserFieldDistributed->text());
    record->setEmailNotificationState(checkStateOf(ui->defaultEmailCheckBoxDistributed));
    // Saved even while the field is disabled, so unchecking the box does not lose the address.
    record->setEmailAddress(ui->defaultEmailFieldDistributed->text());
    record->setSubmitMode(checkedChoice(submitModeChoice, record->submitMode()));
    record->setSubmitHostPort(ui->submitHostPortFieldDistributed->text());
    record->setQueue(ui->defaultQueueComboDistributed->currentText());
    record->setResourceStringState(checkStateOf(ui->defaultResourceStringCheckBoxDistributed));
    record->setResourceString(ui->defaultResourceStringFieldDistributed->text());
    return record;
}

// Only truly empty fields are filled, so repeated calls change nothing more. saveDialog turns the
// placeholder back into an empty text.
void QelSimSetup::ui_resetEmptyFieldEntries()
{
    for (QLineEdit *field : { ui->tempRemoteDirField, ui->tempRemoteDirFieldDistributed }) {
        if (field->text().isEmpty())
            field->setText(useLocalDirText);
    }
}

void QelSimSetup::controlButtonPressed(QAbstractButton *button)
{
    const QDialogButtonBox::ButtonRole role = ui->buttonBox->buttonRole(button);
    QEL_TRACE("qelsimsetup controlButtonPressed %d\n", int(role));
    switch (role) {
    case QDialogButtonBox::AcceptRole:
        acceptThenClose(this);
        break;
    case QDialogButtonBox::RejectRole:
        reject();
        break;
    case QDialogButtonBox::HelpRole:
        QEL_TRACE("Help not implemented");
        break;
    case QDialogButtonBox::ApplyRole:
        // The dialog stays open after Apply, so a field the user emptied shows the placeholder
        // again.
        ui_resetEmptyFieldEntries();
        accept();
        break;
    default:
        break;
    }
}

// Replaces QDialog::accept without calling it, so it sends the record but does not close the
// dialog; that is why Apply can use it as it is.
void QelSimSetup::accept()
{
    QEL_TRACE("qelsimsetup dialog accepted\n");
    // Must precede the copy of setupData below: with no record loaded, this call creates it.
    saveDialog(setupData.get());
    // The host's save callback may load a new list into the dialog, which
    // replaces setupData: the record being sent lives until the call returns.
    const std::shared_ptr<SimSetupData> record = setupData;
    record->sendToHost();
}

// Edits live only in the widgets until saveDialog runs, so closing here leaves the record
// unchanged and sends nothing.
void QelSimSetup::reject()
{
    QEL_TRACE("qelsimsetup dialog rejected\n");
    done(Rejected);
}

// Only the field's enabled state changes; its text stays and comes back into use when the box is
// checked again.
void QelSimSetup::ui_setEmailNotificationEditMode(bool enabled)
{
    ui->defaultEmailFieldDistributed->setEnabled(enabled);
}

void QelSimSetup::ui_setResourceStringEditMode(bool enabled)
{
    ui->defaultResourceStringFieldDistributed->setEnabled(enabled);
}
