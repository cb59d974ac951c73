#include "qeladvancedsimsetup.h"

#include "simsetupdata.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtDebug>

namespace {

const char startAfterJobsFormatMessage[] = QT_TRANSLATE_NOOP(
        "QelAdvancedSimSetup", "The start after jobs field does not\nhave the correct ['j1','j2'] format\n");

// A bracketed, comma-separated list of one or more job names in single
// quotes, white space allowed around every bracket, name and comma. It must
// match the whole text. Unicode white space (no-break space and the like)
// counts as white space, as it always has for this field.
const QRegularExpression &jobListPattern()
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(
            QStringLiteral(R"re(^\s*\[(\s*'[^',]+'\s*,)*\s*'[^',]+'\s*\]\s*$)re")),
        QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Check states travel as 0 or 2; any other nonzero value reads as checked,
// as the setup list reader has it.
Qt::CheckState checkStateOf(int state)
{
    return state ? Qt::Checked : Qt::Unchecked;
}

// The start and expire modes count their buttons from 1. A mode without a
// button leaves the buttons as they are; with no button checked the mode
// stays as it was.
void checkModeButton(const QList<QRadioButton *> &buttons, int mode)
{
    if (mode >= 1 && mode <= buttons.size())
        buttons.at(mode - 1)->setChecked(true);
}

int checkedMode(const QList<QRadioButton *> &buttons, int mode)
{
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            mode = i + 1;
    }
    return mode;
}

} // namespace

QelAdvancedSimSetup::QelAdvancedSimSetup(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    qDebug("qeladvancedsimsetup dialog create\n");
    ui.setupUi(this);

    connect(ui.eMailNotificationCheckBoxAdvanced, &QCheckBox::toggled,
            this, &QelAdvancedSimSetup::ui_setEmailNotificationEditMode);
    connect(ui.startAtTimeRadioAdvanced, &QRadioButton::toggled,
            this, &QelAdvancedSimSetup::ui_setStartAtTimeEditmode);
    connect(ui.startAfterJobsRadioAdvanced, &QRadioButton::toggled,
            this, &QelAdvancedSimSetup::ui_setStartAfterJobEditMode);
    connect(ui.expireAtTimeRadioAdvanced, &QRadioButton::toggled,
            this, &QelAdvancedSimSetup::ui_setEndAtTimeEditMode);
    connect(ui.shellCmdAtFinishCheckBoxAdvanced, &QCheckBox::toggled,
            this, &QelAdvancedSimSetup::ui_setShellCommandEditMode);
    connect(ui.resourceStringCheckBoxAdvanced, &QCheckBox::toggled,
            this, &QelAdvancedSimSetup::ui_setResourceStringEditMode);
    connect(ui.buttonBox, &QDialogButtonBox::clicked,
            this, &QelAdvancedSimSetup::ui_controlButtonPressed);
}

QelAdvancedSimSetup::~QelAdvancedSimSetup()
{
    qDebug("qeladvancedsimsetup dialog delete\n");
    setupData.reset();
}

void QelAdvancedSimSetup::loadFromRyxInvokeArgs(const ListRYXValue &list)
{
    auto record = std::make_shared<SimSetupData>();
    setupData = record;
    record->readFromRyxList(list);
    loadDialog(record.get());
}

QList<QRadioButton *> QelAdvancedSimSetup::startModeButtons() const
{
    return { ui.startNowRadioAdvanced, ui.startAtTimeRadioAdvanced, ui.startAfterJobsRadioAdvanced };
}

QList<QRadioButton *> QelAdvancedSimSetup::expireModeButtons() const
{
    return { ui.expireNeverRadioAdvanced, ui.expireAtTimeRadioAdvanced };
}

void QelAdvancedSimSetup::loadDialog(SimSetupData *record)
{
    qDebug("qeladvancedsimsetup loaddialog\n");
    if (!record)
        return;

    ui.jobNameFieldAdvanced->setText(record->jobName());

    // The simulation type is always the first entry; the index the host sent
    // is not applied.
    ui.simulationTypeComboAdvanced->clear();
    ui.simulationTypeComboAdvanced->insertItems(
            0, SimSetupData::translatedSimulationTypes(record->simulationTypeList()));

    ui.tempLocalDirFieldAdvanced->setText(record->tempLocalDirDistributed());
    ui.tempRemoteDirFieldAdvanced->setText(record->tempRemoteDirDistributed());

    ui.queueComboAdvanced->clear();
    ui.queueComboAdvanced->insertItems(0, record->queueList());
    const int queueIndex = ui.queueComboAdvanced->findText(
        record->queue(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (queueIndex >= 0)
        ui.queueComboAdvanced->setCurrentIndex(queueIndex);

    ui.submitUserFieldAdvanced->setText(record->submitUser());
    ui.eMailNotificationCheckBoxAdvanced->setCheckState(checkStateOf(record->emailNotificationState()));
    ui.eMailNotificationFieldAdvanced->setText(record->emailAddress());

    checkModeButton(startModeButtons(), record->startMode());
    // The time and job fields come from the record like every other field,
    // so that Ok without a change sends back what the host sent.
    ui.startAtTimeFieldAdvanced->setText(record->startAtTime());
    ui.startAfterJobsFieldAdvanced->setText(record->startAfterJobs());
    checkModeButton(expireModeButtons(), record->expireMode());
    ui.expireAtTimeFieldAdvanced->setText(record->expireAtTime());

    ui.shellCmdAtFinishCheckBoxAdvanced->setCheckState(checkStateOf(record->shellCmdAtFinishState()));
    ui.shellCmdAtFinishFieldAdvanced->setText(record->shellCmdAtFinish());
    ui.resourceStringCheckBoxAdvanced->setCheckState(checkStateOf(record->resourceStringState()));
    ui.resourceStringFieldAdvanced->setText(record->resourceString());

    // The shell command is not offered to the user, yet its values travel.
    ui.shellCmdAtFinishLabelAdvanced->hide();
    ui.shellCmdAtFinishCheckBoxAdvanced->hide();
    ui.shellCmdAtFinishFieldAdvanced->hide();

    // The local netlist directory is shown read-only.
    ui.tempLocalDirFieldAdvanced->setEnabled(false);

    // A button whose state did not change emitted no toggled signal, so the
    // dependent fields are set from the buttons here once more.
    ui.eMailNotificationFieldAdvanced->setEnabled(ui.eMailNotificationCheckBoxAdvanced->isChecked());
    ui.startAtTimeFieldAdvanced->setEnabled(ui.startAtTimeRadioAdvanced->isChecked());
    ui.startAfterJobsFieldAdvanced->setEnabled(ui.startAfterJobsRadioAdvanced->isChecked());
    ui.expireAtTimeFieldAdvanced->setEnabled(ui.expireAtTimeRadioAdvanced->isChecked());
    ui.shellCmdAtFinishFieldAdvanced->setEnabled(ui.shellCmdAtFinishCheckBoxAdvanced->isChecked());
    ui.resourceStringFieldAdvanced->setEnabled(ui.resourceStringCheckBoxAdvanced->isChecked());
}

SimSetupData *QelAdvancedSimSetup::saveDialog(SimSetupData *record)
{
    qDebug("qeladvancedsimsetup savedialog\n");
    if (!record) {
        setupData = std::make_shared<SimSetupData>();
        record = setupData.get();
    }

    record->setJobName(ui.jobNameFieldAdvanced->text());
    record->setSimulationTypeIndex(ui.simulationTypeComboAdvanced->currentIndex());
    record->setTempLocalDirDistributed(ui.tempLocalDirFieldAdvanced->text());
    record->setTempRemoteDirDistributed(ui.tempRemoteDirFieldAdvanced->text());
    record->setQueue(ui.queueComboAdvanced->currentText());
    record->setSubmitUser(ui.submitUserFieldAdvanced->text());
    record->setEmailNotificationState(ui.eMailNotificationCheckBoxAdvanced->checkState());
    record->setEmailAddress(ui.eMailNotificationFieldAdvanced->text());

    record->setStartMode(checkedMode(startModeButtons(), record->startMode()));
    record->setStartAtTime(ui.startAtTimeFieldAdvanced->text());
    record->setStartAfterJobs(ui.startAfterJobsFieldAdvanced->text());
    record->setExpireMode(checkedMode(expireModeButtons(), record->expireMode()));
    record->setExpireAtTime(ui.expireAtTimeFieldAdvanced->text());

    record->setShellCmdAtFinishState(ui.shellCmdAtFinishCheckBoxAdvanced->checkState());
    record->setShellCmdAtFinish(ui.shellCmdAtFinishFieldAdvanced->text());
    record->setResourceStringState(ui.resourceStringCheckBoxAdvanced->checkState());
    record->setResourceString(ui.resourceStringFieldAdvanced->text());
    return record;
}

QString QelAdvancedSimSetup::validateStartAfterJobs() const
{
    QString message;
    const QString jobs = ui.startAfterJobsFieldAdvanced->text();
    if (ui.startAfterJobsRadioAdvanced->isChecked() && !jobs.isEmpty()
        && !jobListPattern().match(jobs).hasMatch())
        message.append(tr(startAfterJobsFormatMessage));
    return message;
}

void QelAdvancedSimSetup::displayWarning(const QString &text)
{
    qDebug("QelAdvancedSimSetup::displayWarning\n");
    QMessageBox::warning(this, tr("ZedAzo"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void QelAdvancedSimSetup::accept()
{
    qDebug("qeladvancedsimsetup dialog accepted\n");
    saveDialog(setupData.get());
    // The host's save callback may load the next record into this dialog;
    // the copy keeps the one being sent alive until the call is over.
    const std::shared_ptr<SimSetupData> record = setupData;
    record->sendToHost();
}

void QelAdvancedSimSetup::reject()
{
    qDebug("qeladvancedsimsetup dialog rejected\n");
    done(Rejected);
}

void QelAdvancedSimSetup::ui_controlButtonPressed(QAbstractButton *button)
{
    const QDialogButtonBox::ButtonRole role = ui.buttonBox->buttonRole(button);
    qDebug("qeladvancedsimsetup controlButtonPressed %d\n", int(role));
    switch (role) {
    case QDialogButtonBox::AcceptRole: {
        const QString message = validateStartAfterJobs();
        if (message.isEmpty()) {
            accept();
            done(Accepted);
        } else {
            displayWarning(message);
        }
        break;
    }
    case QDialogButtonBox::RejectRole:
        reject();
        break;
    case QDialogButtonBox::HelpRole:
        qDebug("Help not implemented");
        break;
    default:
        break;
    }
}

void QelAdvancedSimSetup::ui_setEmailNotificationEditMode(bool state)
{
    ui.eMailNotificationFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setStartAtTimeEditmode(bool state)
{
    ui.startAtTimeFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setStartAfterJobEditMode(bool state)
{
    ui.startAfterJobsFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setEndAtTimeEditMode(bool state)
{
    ui.expireAtTimeFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setShellCommandEditMode(bool state)
{
    ui.shellCmdAtFinishFieldAdvanced->setEnabled(state);
}

void QelAdvancedSimSetup::ui_setResourceStringEditMode(bool state)
{
    ui.resourceStringFieldAdvanced->setEnabled(state);
}
