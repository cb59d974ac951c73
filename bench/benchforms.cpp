// SPDX-License-Identifier: BSD-3-Clause
#include "benchforms.h"

#include "benchlists.h"

#include <QStringList>

namespace {

// Selects by text, not by index. addItems on an emptied combo makes the first entry current, so
// the index has to be set afterwards; findText gives -1 when no entry matches, and that leaves
// nothing selected. Without clear() the new entries would be appended to the old ones.
void fillCombo(QComboBox *combo, const QStringList &entries, const QString &selection)
{
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(combo->findText(selection));
}

} // namespace

// Lets the record read a ready-made list, so the bare forms get their values through the same
// parsing as any other list. The name set is left at its default, "ascii".
SimSetupData BenchForms::record(int hosts, int queues)
{
    SimSetupData r;
    r.readFromRyxList(BenchLists::setupList(hosts, queues));
    return r;
}

// Needs a form whose setupUi has already run. The values go in first; the page, the hidden widgets
// and the enabled states follow, since some of these are derived from the check boxes set before.
void BenchForms::fillSetup(Ui::QelSimSetupClass &ui, const SimSetupData &r)
{
    ui.foregroundRadioButton->setChecked(r.processMode() == 1);
    ui.tempLocalDirField->setText(r.tempLocalDir());
    ui.tempRemoteDirField->setText(r.tempRemoteDir());
    fillCombo(ui.defaultRemoteHostCombo, r.remoteHostList(), r.remoteHost());
    fillCombo(ui.simulationTypeCombo, r.simulationTypeList(), QString());
    ui.tempLocalDirFieldDistributed->setText(r.tempLocalDirDistributed());
    ui.tempRemoteDirFieldDistributed->setText(r.tempRemoteDirDistributed());
    ui.defaultSubmitUserFieldDistributed->setText(r.submitUser());
    // The record keeps the state as a number that is cast straight to Qt::CheckState: 0 is
    // unchecked, 1 partially checked, 2 checked. The benchmark list has 2 here and 0 for the
    // resource string.
    ui.defaultEmailCheckBoxDistributed->setCheckState(Qt::CheckState(r.emailNotificationState()));
    ui.defaultEmailFieldDistributed->setText(r.emailAddress());
    ui.submitImmediatelyRadioDistributed->setChecked(r.submitMode() == 1);
    ui.submitHostPortFieldDistributed->setText(r.submitHostPort());
    fillCombo(ui.defaultQueueComboDistributed, r.queueList(), r.queue());
    ui.defaultResourceStringCheckBoxDistributed->setCheckState(
            Qt::CheckState(r.resourceStringState()));
    ui.defaultResourceStringFieldDistributed->setText(r.resourceString());
    ui.zellRemoteHost->setText(r.remoteHost());
    ui.remoteRadioButton->setChecked(true);
    // Indexes count from 0, so this shows the second page. It is set directly and not left to a
    // reaction to the radio button.
    ui.stackedWidget->setCurrentIndex(1);
    ui.zellWidget->hide();
    ui.simulationTypeCombo->hide();
    ui.simulationTypeLabel->hide();
    ui.checkSetupButtonPvm->hide();
    ui.tempLocalDirField->setEnabled(false);
    ui.tempLocalDirFieldDistributed->setEnabled(false);
    // Must follow the setCheckState calls above, as it reads their result. isChecked() is true for
    // a partially checked box too, so only state 0 disables the field; with the benchmark list the
    // e-mail field is enabled and the resource string field disabled.
    ui.defaultEmailFieldDistributed->setEnabled(ui.defaultEmailCheckBoxDistributed->isChecked());
    ui.defaultResourceStringFieldDistributed->setEnabled(
            ui.defaultResourceStringCheckBoxDistributed->isChecked());
}

// Takes the directories, queue, user, e-mail and resource string from the same distributed
// settings as fillSetup and adds the job's own values. As there, setupUi must have run, and the
// enabled states come last because they read the buttons.
void BenchForms::fillAdvanced(Ui::QelAdvancedSimSetupClass &ui, const SimSetupData &r)
{
    ui.jobNameFieldAdvanced->setText(r.jobName());
    fillCombo(ui.simulationTypeComboAdvanced, r.simulationTypeList(), QString());
    ui.tempLocalDirFieldAdvanced->setText(r.tempLocalDirDistributed());
    ui.tempRemoteDirFieldAdvanced->setText(r.tempRemoteDirDistributed());
    fillCombo(ui.queueComboAdvanced, r.queueList(), r.queue());
    ui.submitUserFieldAdvanced->setText(r.submitUser());
    ui.eMailNotificationCheckBoxAdvanced->setCheckState(Qt::CheckState(r.emailNotificationState()));
    ui.eMailNotificationFieldAdvanced->setText(r.emailAddress());
    // Only mode 1 checks this button. For another mode no other start button is checked in its
    // place; the expire mode below works the same way.
    ui.startNowRadioAdvanced->setChecked(r.startMode() == 1);
    ui.startAtTimeFieldAdvanced->setText(r.startAtTime());
    ui.startAfterJobsFieldAdvanced->setText(r.startAfterJobs());
    ui.expireNeverRadioAdvanced->setChecked(r.expireMode() == 1);
    ui.expireAtTimeFieldAdvanced->setText(r.expireAtTime());
    ui.shellCmdAtFinishCheckBoxAdvanced->setCheckState(Qt::CheckState(r.shellCmdAtFinishState()));
    ui.shellCmdAtFinishFieldAdvanced->setText(r.shellCmdAtFinish());
    ui.resourceStringCheckBoxAdvanced->setCheckState(Qt::CheckState(r.resourceStringState()));
    ui.resourceStringFieldAdvanced->setText(r.resourceString());
    // The three widgets are filled before they are hidden, so setting their values is still part
    // of the work.
    ui.shellCmdAtFinishLabelAdvanced->hide();
    ui.shellCmdAtFinishCheckBoxAdvanced->hide();
    ui.shellCmdAtFinishFieldAdvanced->hide();
    ui.tempLocalDirFieldAdvanced->setEnabled(false);
    ui.eMailNotificationFieldAdvanced->setEnabled(
            ui.eMailNotificationCheckBoxAdvanced->isChecked());
    // The radio buttons read here and in the next two lines are not set directly in this function.
    // Each field follows the state its button has after the start and expire modes were applied
    // above.
    ui.startAtTimeFieldAdvanced->setEnabled(ui.startAtTimeRadioAdvanced->isChecked());
    ui.startAfterJobsFieldAdvanced->setEnabled(ui.startAfterJobsRadioAdvanced->isChecked());
    ui.expireAtTimeFieldAdvanced->setEnabled(ui.expireAtTimeRadioAdvanced->isChecked());
    ui.resourceStringFieldAdvanced->setEnabled(ui.resourceStringCheckBoxAdvanced->isChecked());
}
