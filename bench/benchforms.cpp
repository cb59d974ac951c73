// SPDX-License-Identifier: BSD-3-Clause
#include "benchforms.h"

#include "ryx.h"

#include <QStringList>

namespace {

// Refills the combo from scratch: clear() comes first so that a second call does not append to the
// old entries. findText() gives the first match, or -1 when the selection is not among the
// entries; -1 leaves nothing selected, where addItems() alone would leave the first entry current.
void fillCombo(QComboBox *combo, const QStringList &entries, const QString &selection)
{
    combo->clear();
    combo->addItems(entries);
    combo->setCurrentIndex(combo->findText(selection));
}

// Size in bytes of the buffer in textAt(), its closing NUL included.
constexpr int textBufferSize = 2048;

// The simulation types both dialogs show: the record's one fixed type.
QStringList singleJob()
{
    return { QStringLiteral("Single Job") };
}

// Indexes count from 0 here and in the helpers below.
ListRYXValue listAt(const ListRYXValue &list, int i)
{
    ListRYXValue element;
    list.get_nth_list(i, &element);
    return element;
}

// The value starts at 0, so an entry that get_nth_int() does not write to reads as 0.
int numberAt(const ListRYXValue &list, int i)
{
    int value = 0;
    list.get_nth_int(i, &value);
    return value;
}

// Goes through a fixed buffer that is terminated before and after the call, so a text is at most
// 2047 characters and an untouched buffer gives an empty one. Decoding as Latin-1 makes one
// character of each byte: a two-byte UTF-8 letter would come out as two.
QString textAt(const ListRYXValue &list, int i)
{
    const RYXValue element = list.get_nth(i);
    char buffer[textBufferSize];
    buffer[0] = '\0';
    ryxval_string_value(element.raw(), textBufferSize, buffer);
    buffer[textBufferSize - 1] = '\0';
    return QString::fromLatin1(buffer);
}

QStringList textsAt(const ListRYXValue &list, int i)
{
    const ListRYXValue texts = listAt(list, i);
    const int length = texts.get_length();
    QStringList decoded;
    decoded.reserve(length);
    for (int j = 0; j < length; ++j)
        decoded.append(textAt(texts, j));
    return decoded;
}

// Qt::CheckState has 1 for partially checked, so a flag of 1 must become 2 (checked) before
// fillSetup() and fillAdvanced() cast it.
int checkState(int value)
{
    return value != 0 ? 2 : 0;
}

} // namespace

// The positions are the format: each number must match the order in which the list was written. In
// the list bench_reader writes, entry 0 is the plain number 2, which is not read, and entry 1 is
// [1], giving a processMode of 1.
BenchForms::Values BenchForms::read(const ListRYXValue &list)
{
    Values v;
    const ListRYXValue process = listAt(list, 1);
    v.processMode = numberAt(process, 0);
    const ListRYXValue local = listAt(list, 2);
    v.tempLocalDir = textAt(local, 0);
    v.tempRemoteDir = textAt(local, 1);
    v.remoteHost = textAt(local, 2);
    v.remoteHostList = textsAt(local, 3);
    // Entry 0 of this sub-list is not read, so its texts start at 1. In bench_reader's list, entry
    // 8 is "queue1" and entry 9 the three queues it is looked up in.
    const ListRYXValue distributed = listAt(list, 3);
    v.tempLocalDirDistributed = textAt(distributed, 1);
    v.tempRemoteDirDistributed = textAt(distributed, 2);
    v.submitUser = textAt(distributed, 3);
    v.emailNotificationState = checkState(numberAt(distributed, 4));
    v.emailAddress = textAt(distributed, 5);
    v.submitMode = numberAt(distributed, 6);
    v.submitHostPort = textAt(distributed, 7);
    v.queue = textAt(distributed, 8);
    v.queueList = textsAt(distributed, 9);
    v.resourceStringState = checkState(numberAt(distributed, 10));
    v.resourceString = textAt(distributed, 11);
    const ListRYXValue job = listAt(list, 4);
    v.jobName = textAt(job, 0);
    v.startMode = numberAt(job, 1);
    v.startAtTime = textAt(job, 2);
    v.startAfterJobs = textAt(job, 3);
    v.expireMode = numberAt(job, 4);
    v.expireAtTime = textAt(job, 5);
    v.shellCmdAtFinishState = checkState(numberAt(job, 6));
    v.shellCmdAtFinish = textAt(job, 7);
    return v;
}

// Needs a form whose widgets are already created, as it only sets them.
void BenchForms::fillSetup(Ui::QelSimSetupClass &ui, const Values &r)
{
    ui.foregroundRadioButton->setChecked(r.processMode == 1);
    // The temporary folder on this machine is named by the host: the field
    // shows what it makes of it.
    ui.tempLocalDirField->setText(QStringLiteral("$HOME/qel_tmp/<autoTmpName>"));
    ui.tempRemoteDirField->setText(r.tempRemoteDir);
    fillCombo(ui.defaultRemoteHostCombo, r.remoteHostList, r.remoteHost);
    fillCombo(ui.simulationTypeCombo, singleJob(), QString());
    ui.tempLocalDirFieldDistributed->setText(QStringLiteral("$HOME/qel_tmp/<autoTmpName>"));
    ui.tempRemoteDirFieldDistributed->setText(r.tempRemoteDirDistributed);
    ui.defaultSubmitUserFieldDistributed->setText(r.submitUser);
    ui.defaultEmailCheckBoxDistributed->setCheckState(Qt::CheckState(r.emailNotificationState));
    ui.defaultEmailFieldDistributed->setText(r.emailAddress);
    ui.submitImmediatelyRadioDistributed->setChecked(r.submitMode == 1);
    ui.submitHostPortFieldDistributed->setText(r.submitHostPort);
    fillCombo(ui.defaultQueueComboDistributed, r.queueList, r.queue);
    ui.defaultResourceStringCheckBoxDistributed->setCheckState(
            Qt::CheckState(r.resourceStringState));
    ui.defaultResourceStringFieldDistributed->setText(r.resourceString);
    ui.zellRemoteHost->setText(r.remoteHost);
    // Fixed, whatever the record holds, as is the page below, so the same page is shown on every
    // run.
    ui.remoteRadioButton->setChecked(true);
    ui.stackedWidget->setCurrentIndex(1);
    // A widget hidden explicitly stays hidden when its parent is shown later.
    ui.zellWidget->hide();
    ui.simulationTypeCombo->hide();
    ui.simulationTypeLabel->hide();
    ui.checkSetupButtonPvm->hide();
    ui.tempLocalDirField->setEnabled(false);
    ui.tempLocalDirFieldDistributed->setEnabled(false);
    // Reads the check box back, so it must come after the setCheckState() calls above. A resource
    // flag of 0 with "mem=4G" shows the text in a disabled field.
    ui.defaultEmailFieldDistributed->setEnabled(ui.defaultEmailCheckBoxDistributed->isChecked());
    ui.defaultResourceStringFieldDistributed->setEnabled(
            ui.defaultResourceStringCheckBoxDistributed->isChecked());
    // Where the dialog puts the focus: the first field of the page shown.
    ui.tempRemoteDirField->setFocus();
}

// Takes the same Values as fillSetup(), so one read() serves both forms. Here the local folder is
// shown as the record has it.
void BenchForms::fillAdvanced(Ui::QelAdvancedSimSetupClass &ui, const Values &r)
{
    ui.jobNameFieldAdvanced->setText(r.jobName);
    fillCombo(ui.simulationTypeComboAdvanced, singleJob(), QString());
    ui.tempLocalDirFieldAdvanced->setText(r.tempLocalDirDistributed);
    ui.tempRemoteDirFieldAdvanced->setText(r.tempRemoteDirDistributed);
    fillCombo(ui.queueComboAdvanced, r.queueList, r.queue);
    ui.submitUserFieldAdvanced->setText(r.submitUser);
    ui.eMailNotificationCheckBoxAdvanced->setCheckState(Qt::CheckState(r.emailNotificationState));
    ui.eMailNotificationFieldAdvanced->setText(r.emailAddress);
    ui.startNowRadioAdvanced->setChecked(r.startMode == 1);
    ui.startAtTimeFieldAdvanced->setText(r.startAtTime);
    ui.startAfterJobsFieldAdvanced->setText(r.startAfterJobs);
    ui.expireNeverRadioAdvanced->setChecked(r.expireMode == 1);
    ui.expireAtTimeFieldAdvanced->setText(r.expireAtTime);
    ui.shellCmdAtFinishCheckBoxAdvanced->setCheckState(Qt::CheckState(r.shellCmdAtFinishState));
    ui.shellCmdAtFinishFieldAdvanced->setText(r.shellCmdAtFinish);
    ui.resourceStringCheckBoxAdvanced->setCheckState(Qt::CheckState(r.resourceStringState));
    ui.resourceStringFieldAdvanced->setText(r.resourceString);
    // Filled above all the same, then hidden.
    ui.shellCmdAtFinishLabelAdvanced->hide();
    ui.shellCmdAtFinishCheckBoxAdvanced->hide();
    ui.shellCmdAtFinishFieldAdvanced->hide();
    ui.tempLocalDirFieldAdvanced->setEnabled(false);
    ui.eMailNotificationFieldAdvanced->setEnabled(
            ui.eMailNotificationCheckBoxAdvanced->isChecked());
    // These follow the radio buttons as they stand after the setChecked() calls above. Disabling a
    // field keeps its text, so a start time of "12:00" is still shown when it cannot be edited.
    ui.startAtTimeFieldAdvanced->setEnabled(ui.startAtTimeRadioAdvanced->isChecked());
    ui.startAfterJobsFieldAdvanced->setEnabled(ui.startAfterJobsRadioAdvanced->isChecked());
    ui.expireAtTimeFieldAdvanced->setEnabled(ui.expireAtTimeRadioAdvanced->isChecked());
    ui.resourceStringFieldAdvanced->setEnabled(ui.resourceStringCheckBoxAdvanced->isChecked());
}
