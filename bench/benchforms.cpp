// SPDX-License-Identifier: BSD-3-Clause
#include "benchforms.h"

#include <QStringList>

namespace {

QStringList names(const char *prefix, int count)
{
    QStringList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(QLatin1String(prefix) + QString::number(i));
    return entries;
}

void fillCombo(QComboBox *combo, const QStringList &entries, const QString &selection)
{
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(combo->findText(selection));
}

} // namespace

SimSetupData BenchForms::record(int hosts, int queues)
{
    SimSetupData r;
    r.setSimulationMode(2);
    r.setProcessMode(1);
    r.setTempLocalDir(QStringLiteral("/home/anna/qel_tmp/local"));
    r.setTempRemoteDir(QStringLiteral("/scratch/anna/remote"));
    r.setRemoteHostList(names("node", hosts));
    r.setRemoteHost(QStringLiteral("node1"));
    r.setSimulationTypeList({ QStringLiteral("Single Job") });
    r.setTempLocalDirDistributed(QStringLiteral("/home/anna/netlists"));
    r.setTempRemoteDirDistributed(QStringLiteral("/cluster/anna/sim"));
    r.setSubmitUser(QStringLiteral("anna"));
    r.setEmailNotificationState(2);
    r.setEmailAddress(QStringLiteral("anna@example.org"));
    r.setSubmitMode(1);
    r.setSubmitHostPort(QStringLiteral("submit01"));
    r.setQueueList(names("queue", queues));
    r.setQueue(QStringLiteral("queue1"));
    r.setResourceStringState(0);
    r.setResourceString(QStringLiteral("mem=4G"));
    r.setJobName(QStringLiteral("tran_sweep"));
    r.setStartMode(1);
    r.setStartAtTime(QStringLiteral("12:00"));
    r.setStartAfterJobs(QStringLiteral("['j1']"));
    r.setExpireMode(1);
    r.setExpireAtTime(QStringLiteral("2h"));
    r.setShellCmdAtFinishState(0);
    r.setShellCmdAtFinish(QString());
    return r;
}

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
    ui.stackedWidget->setCurrentIndex(1);
    ui.zellWidget->hide();
    ui.simulationTypeCombo->hide();
    ui.simulationTypeLabel->hide();
    ui.checkSetupButtonPvm->hide();
    ui.tempLocalDirField->setEnabled(false);
    ui.tempLocalDirFieldDistributed->setEnabled(false);
    ui.defaultEmailFieldDistributed->setEnabled(ui.defaultEmailCheckBoxDistributed->isChecked());
    ui.defaultResourceStringFieldDistributed->setEnabled(
            ui.defaultResourceStringCheckBoxDistributed->isChecked());
}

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
    ui.startNowRadioAdvanced->setChecked(r.startMode() == 1);
    ui.startAtTimeFieldAdvanced->setText(r.startAtTime());
    ui.startAfterJobsFieldAdvanced->setText(r.startAfterJobs());
    ui.expireNeverRadioAdvanced->setChecked(r.expireMode() == 1);
    ui.expireAtTimeFieldAdvanced->setText(r.expireAtTime());
    ui.shellCmdAtFinishCheckBoxAdvanced->setCheckState(Qt::CheckState(r.shellCmdAtFinishState()));
    ui.shellCmdAtFinishFieldAdvanced->setText(r.shellCmdAtFinish());
    ui.resourceStringCheckBoxAdvanced->setCheckState(Qt::CheckState(r.resourceStringState()));
    ui.resourceStringFieldAdvanced->setText(r.resourceString());
    ui.shellCmdAtFinishLabelAdvanced->hide();
    ui.shellCmdAtFinishCheckBoxAdvanced->hide();
    ui.shellCmdAtFinishFieldAdvanced->hide();
    ui.tempLocalDirFieldAdvanced->setEnabled(false);
    ui.eMailNotificationFieldAdvanced->setEnabled(
            ui.eMailNotificationCheckBoxAdvanced->isChecked());
    ui.startAtTimeFieldAdvanced->setEnabled(ui.startAtTimeRadioAdvanced->isChecked());
    ui.startAfterJobsFieldAdvanced->setEnabled(ui.startAfterJobsRadioAdvanced->isChecked());
    ui.expireAtTimeFieldAdvanced->setEnabled(ui.expireAtTimeRadioAdvanced->isChecked());
    ui.resourceStringFieldAdvanced->setEnabled(ui.resourceStringCheckBoxAdvanced->isChecked());
}
