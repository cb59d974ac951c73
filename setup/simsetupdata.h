// SPDX-License-Identifier: BSD-3-Clause
#ifndef SIMSETUPDATA_H
#define SIMSETUPDATA_H

#include "hosttext.h"
#include "selection.h"

#include <QString>
#include <QStringList>

#include <utility>

class ListRYXValue;

// The settings record shared by both dialogs, read from and written to the
// host's settings list (settingslist.h, which knows the list's places). Each
// text keeps the bytes it came with (HostText), so that every text nobody
// changed goes back to the host exactly as it came; the getters and setters
// speak in decoded texts.
class SimSetupData
{
public:
    SimSetupData();

    int simulationMode() const { return m_simulationMode; }
    void setSimulationMode(int value) { m_simulationMode = value; }
    int processMode() const { return m_processMode; }
    void setProcessMode(int value) { m_processMode = value; }
    QString tempLocalDir() const { return m_tempLocalDir.text(); }
    void setTempLocalDir(QString value) { m_tempLocalDir.setText(value); }
    QString tempRemoteDir() const { return m_tempRemoteDir.text(); }
    void setTempRemoteDir(QString value) { m_tempRemoteDir.setText(value); }
    QStringList remoteHostList() const { return m_remoteHosts.texts(); }
    // Entries that were in the list keep their bytes.
    void setRemoteHostList(QStringList value) { m_remoteHosts.setTexts(std::move(value)); }
    QString remoteHost() const { return m_remoteHosts.selected().text(); }
    // A selection set to an entry of its list takes that entry's bytes.
    void setRemoteHost(QString value) { m_remoteHosts.select(value); }
    QStringList simulationTypeList() const { return m_simulationTypeList; }
    void setSimulationTypeList(QStringList value) { m_simulationTypeList = std::move(value); }
    // The simulation types as the dialogs show them, translated in the
    // context "SimSetupData"; the record and the host keep them untranslated.
    static QStringList translatedSimulationTypes(const QStringList &types);
    // The index has no getter: only the record's own writer reads it.
    void setSimulationTypeIndex(int value) { m_simulationTypeIndex = value; }
    QString tempLocalDirDistributed() const { return m_tempLocalDirDistributed.text(); }
    void setTempLocalDirDistributed(QString value) { m_tempLocalDirDistributed.setText(value); }
    QString tempRemoteDirDistributed() const { return m_tempRemoteDirDistributed.text(); }
    void setTempRemoteDirDistributed(QString value) { m_tempRemoteDirDistributed.setText(value); }
    QString submitUser() const { return m_submitUser.text(); }
    void setSubmitUser(QString value) { m_submitUser.setText(value); }
    int emailNotificationState() const { return m_emailNotificationState; }
    void setEmailNotificationState(int value) { m_emailNotificationState = value; }
    QString emailAddress() const { return m_emailAddress.text(); }
    void setEmailAddress(QString value) { m_emailAddress.setText(value); }
    int submitMode() const { return m_submitMode; }
    void setSubmitMode(int value) { m_submitMode = value; }
    QString submitHostPort() const { return m_submitHostPort.text(); }
    void setSubmitHostPort(QString value) { m_submitHostPort.setText(value); }
    // The bytes of a submit host text shown in a field: those it came with
    // while it is the text held, else its encoding. For requests that name it.
    QByteArray submitHostPortBytes(const QString &shown) const;
    QStringList queueList() const { return m_queues.texts(); }
    // Entries that were in the list keep their bytes.
    void setQueueList(QStringList value) { m_queues.setTexts(std::move(value)); }
    QString queue() const { return m_queues.selected().text(); }
    // A selection set to an entry of its list takes that entry's bytes.
    void setQueue(QString value) { m_queues.select(value); }
    int resourceStringState() const { return m_resourceStringState; }
    void setResourceStringState(int value) { m_resourceStringState = value; }
    QString resourceString() const { return m_resourceString.text(); }
    void setResourceString(QString value) { m_resourceString.setText(value); }
    QString jobName() const { return m_jobName.text(); }
    void setJobName(QString value) { m_jobName.setText(value); }
    int startMode() const { return m_startMode; }
    void setStartMode(int value) { m_startMode = value; }
    QString startAtTime() const { return m_startAtTime.text(); }
    void setStartAtTime(QString value) { m_startAtTime.setText(value); }
    QString startAfterJobs() const { return m_startAfterJobs.text(); }
    void setStartAfterJobs(QString value) { m_startAfterJobs.setText(value); }
    int expireMode() const { return m_expireMode; }
    void setExpireMode(int value) { m_expireMode = value; }
    QString expireAtTime() const { return m_expireAtTime.text(); }
    void setExpireAtTime(QString value) { m_expireAtTime.setText(value); }
    int shellCmdAtFinishState() const { return m_shellCmdAtFinishState; }
    void setShellCmdAtFinishState(int value) { m_shellCmdAtFinishState = value; }
    QString shellCmdAtFinish() const { return m_shellCmdAtFinish.text(); }
    void setShellCmdAtFinish(QString value) { m_shellCmdAtFinish.setText(value); }

    // One entry per element of the script list, in order; an element without
    // text (a list) gives an empty entry.
    static QStringList toStringList(const ListRYXValue &list);

    // A list replaced by the host's reply: one entry per element.
    void setRemoteHostListFromRyx(const ListRYXValue &list) { m_remoteHosts.setEntries(list); }
    void setQueueListFromRyx(const ListRYXValue &list) { m_queues.setEntries(list); }

    // Keep a selection a member of its list: it stays when listed, otherwise
    // becomes the list's first entry, or empty for an empty list.
    void reconcileRemoteHost() { m_remoteHosts.reconcile(); }
    void reconcileQueue() { m_queues.reconcile(); }
    // The place in its list of the first entry showing the selection's text,
    // or -1 when none does; right after a reconcile, what the reconcile found.
    int remoteHostIndex() const { return m_remoteHosts.index(); }
    int queueIndex() const { return m_queues.index(); }

    // Fills the record from the host's settings list. Returns 0.
    int readFromRyxList(const ListRYXValue &list);
    // The record as a settings list, in the host's shape.
    ListRYXValue toRyxList() const;
    // Calls the host's save callback with toRyxList(). Returns 0.
    int sendToHost() const;

private:
    int m_simulationMode = 0;
    int m_processMode = 0;
    HostText m_tempLocalDir;
    HostText m_tempRemoteDir;
    Selection m_remoteHosts;
    QStringList m_simulationTypeList;
    int m_simulationTypeIndex = 0;
    HostText m_tempLocalDirDistributed;
    HostText m_tempRemoteDirDistributed;
    HostText m_submitUser;
    int m_emailNotificationState = 0;
    HostText m_emailAddress;
    int m_submitMode = 0;
    HostText m_submitHostPort;
    Selection m_queues;
    int m_resourceStringState = 0;
    HostText m_resourceString;
    HostText m_jobName;
    int m_startMode = 0;
    HostText m_startAtTime;
    HostText m_startAfterJobs;
    int m_expireMode = 0;
    HostText m_expireAtTime;
    int m_shellCmdAtFinishState = 0;
    HostText m_shellCmdAtFinish;
};

#endif // SIMSETUPDATA_H
