// SPDX-License-Identifier: BSD-3-Clause
#ifndef SIMSETUPDATA_H
#define SIMSETUPDATA_H

#include <QString>
#include <QStringList>

class ListRYXValue;
class RYXValue;

// The settings record shared by both dialogs, read from and written to the
// host's setup parameter list. Texts are decoded and encoded with the local
// 8-bit encoding, so that a text goes back to the host exactly as it came.
class SimSetupData
{
public:
    SimSetupData();

    int simulationMode() const { return m_simulationMode; }
    void setSimulationMode(int value) { m_simulationMode = value; }
    int processMode() const { return m_processMode; }
    void setProcessMode(int value) { m_processMode = value; }
    QString tempLocalDir() const { return m_tempLocalDir; }
    void setTempLocalDir(QString value) { m_tempLocalDir = std::move(value); }
    QString tempRemoteDir() const { return m_tempRemoteDir; }
    void setTempRemoteDir(QString value) { m_tempRemoteDir = std::move(value); }
    QStringList remoteHostList() const { return m_remoteHostList; }
    void setRemoteHostList(QStringList value) { m_remoteHostList = std::move(value); }
    QString remoteHost() const { return m_remoteHost; }
    void setRemoteHost(QString value) { m_remoteHost = std::move(value); }
    QStringList simulationTypeList() const { return m_simulationTypeList; }
    void setSimulationTypeList(QStringList value) { m_simulationTypeList = std::move(value); }
    // The simulation types as the dialogs show them, translated in the
    // context "SimSetupData"; the record and the host keep them untranslated.
    static QStringList translatedSimulationTypes(const QStringList &types);
    // The index has no getter: only the record's own writer reads it.
    void setSimulationTypeIndex(int value) { m_simulationTypeIndex = value; }
    QString tempLocalDirDistributed() const { return m_tempLocalDirDistributed; }
    void setTempLocalDirDistributed(QString value) { m_tempLocalDirDistributed = std::move(value); }
    QString tempRemoteDirDistributed() const { return m_tempRemoteDirDistributed; }
    void setTempRemoteDirDistributed(QString value) { m_tempRemoteDirDistributed = std::move(value); }
    QString submitUser() const { return m_submitUser; }
    void setSubmitUser(QString value) { m_submitUser = std::move(value); }
    int emailNotificationState() const { return m_emailNotificationState; }
    void setEmailNotificationState(int value) { m_emailNotificationState = value; }
    QString emailAddress() const { return m_emailAddress; }
    void setEmailAddress(QString value) { m_emailAddress = std::move(value); }
    int submitMode() const { return m_submitMode; }
    void setSubmitMode(int value) { m_submitMode = value; }
    QString submitHostPort() const { return m_submitHostPort; }
    void setSubmitHostPort(QString value) { m_submitHostPort = std::move(value); }
    QStringList queueList() const { return m_queueList; }
    void setQueueList(QStringList value) { m_queueList = std::move(value); }
    QString queue() const { return m_queue; }
    void setQueue(QString value) { m_queue = std::move(value); }
    int resourceStringState() const { return m_resourceStringState; }
    void setResourceStringState(int value) { m_resourceStringState = value; }
    QString resourceString() const { return m_resourceString; }
    void setResourceString(QString value) { m_resourceString = std::move(value); }
    QString jobName() const { return m_jobName; }
    void setJobName(QString value) { m_jobName = std::move(value); }
    int startMode() const { return m_startMode; }
    void setStartMode(int value) { m_startMode = value; }
    QString startAtTime() const { return m_startAtTime; }
    void setStartAtTime(QString value) { m_startAtTime = std::move(value); }
    QString startAfterJobs() const { return m_startAfterJobs; }
    void setStartAfterJobs(QString value) { m_startAfterJobs = std::move(value); }
    int expireMode() const { return m_expireMode; }
    void setExpireMode(int value) { m_expireMode = value; }
    QString expireAtTime() const { return m_expireAtTime; }
    void setExpireAtTime(QString value) { m_expireAtTime = std::move(value); }
    int shellCmdAtFinishState() const { return m_shellCmdAtFinishState; }
    void setShellCmdAtFinishState(int value) { m_shellCmdAtFinishState = value; }
    QString shellCmdAtFinish() const { return m_shellCmdAtFinish; }
    void setShellCmdAtFinish(QString value) { m_shellCmdAtFinish = std::move(value); }

    // One entry per element of the script list, in order; an element without
    // text (a list) gives an empty entry.
    static QStringList toStringList(const ListRYXValue &list);
    // The text of a script value, however long; empty for a value without text.
    static QString textOf(const RYXValue &value);

    void setRemoteHostListFromRyx(const ListRYXValue &list);
    void setQueueListFromRyx(const ListRYXValue &list);

    // Keep a selection a member of its list: it stays when listed, otherwise
    // becomes the list's first entry, or empty for an empty list.
    void reconcileRemoteHost();
    void reconcileQueue();

    // Fills the record from the host's setup parameter list. Returns 0.
    int readFromRyxList(const ListRYXValue &list);
    // The record as a setup parameter list, in the host's shape.
    ListRYXValue toRyxList() const;
    // Calls the host's save callback with toRyxList(). Returns 0.
    int sendToHost() const;

private:
    int m_simulationMode = 0;
    int m_processMode = 0;
    QString m_tempLocalDir;
    QString m_tempRemoteDir;
    QStringList m_remoteHostList;
    QString m_remoteHost;
    QStringList m_simulationTypeList;
    int m_simulationTypeIndex = 0;
    QString m_tempLocalDirDistributed;
    QString m_tempRemoteDirDistributed;
    QString m_submitUser;
    int m_emailNotificationState = 0;
    QString m_emailAddress;
    int m_submitMode = 0;
    QString m_submitHostPort;
    QStringList m_queueList;
    QString m_queue;
    int m_resourceStringState = 0;
    QString m_resourceString;
    QString m_jobName;
    int m_startMode = 0;
    QString m_startAtTime;
    QString m_startAfterJobs;
    int m_expireMode = 0;
    QString m_expireAtTime;
    int m_shellCmdAtFinishState = 0;
    QString m_shellCmdAtFinish;
};

#endif // SIMSETUPDATA_H
