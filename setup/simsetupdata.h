// SPDX-License-Identifier: BSD-3-Clause
#ifndef SIMSETUPDATA_H
#define SIMSETUPDATA_H

#include "hosttext.h"
#include "ryx_global.h"

#include <QList>
#include <QString>
#include <QStringList>

class ListRYXValue;
class RYXValue;

// The settings record shared by both dialogs, read from and written to the
// host's setup parameter list. Each text keeps the bytes it came with
// (HostText), so that every text nobody changed goes back to the host exactly
// as it came; the getters and setters speak in decoded texts.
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
    QStringList remoteHostList() const;
    // Entries that were in the list keep their bytes.
    void setRemoteHostList(QStringList value);
    QString remoteHost() const { return m_remoteHost.text(); }
    // A selection set to an entry of its list takes that entry's bytes.
    void setRemoteHost(QString value);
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
    QStringList queueList() const;
    // Entries that were in the list keep their bytes.
    void setQueueList(QStringList value);
    QString queue() const { return m_queue.text(); }
    // A selection set to an entry of its list takes that entry's bytes.
    void setQueue(QString value);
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
    // The bytes of a script value's text, however long; empty for a value
    // without text, and for a text longer than maxTextBytes (refused with a
    // message on the standard error stream).
    static QByteArray bytesOf(const RYXValue &value);
    // The same for a handle, such as a command's parameter.
    static QByteArray bytesOf(RyxRawValue value);
    // bytesOf, decoded.
    static QString textOf(const RYXValue &value);
    static QString textOf(RyxRawValue value);
    // The longest text a setting holds; far more than any setting needs, and
    // less than a QString can hold in every Qt the plug-in builds with.
    static constexpr qsizetype maxTextBytes = qsizetype(512) * 1024 * 1024;

    void setRemoteHostListFromRyx(const ListRYXValue &list);
    void setQueueListFromRyx(const ListRYXValue &list);

    // Keep a selection a member of its list: it stays when listed, otherwise
    // becomes the list's first entry, or empty for an empty list.
    void reconcileRemoteHost();
    void reconcileQueue();
    // The place in its list of the first entry showing the selection's text,
    // or -1 when none does. Right after a reconcile this is what the
    // reconcile found, so a dialog loading its combo need not search again.
    int remoteHostIndex() const;
    int queueIndex() const;

    // Fills the record from the host's setup parameter list. Returns 0.
    int readFromRyxList(const ListRYXValue &list);
    // The record as a setup parameter list, in the host's shape.
    ListRYXValue toRyxList() const;
    // Calls the host's save callback with toRyxList(). Returns 0.
    int sendToHost() const;

private:
    int m_simulationMode = 0;
    int m_processMode = 0;
    HostText m_tempLocalDir;
    HostText m_tempRemoteDir;
    QList<HostText> m_remoteHostList;
    // The texts of m_remoteHostList, kept beside it so that the getter hands
    // out a shared copy instead of building a list on every call.
    QStringList m_remoteHostTexts;
    HostText m_remoteHost;
    // A selection's place that has to be looked up afresh.
    static constexpr int unknownIndex = -2;
    int m_remoteHostIndex = unknownIndex;
    QStringList m_simulationTypeList;
    int m_simulationTypeIndex = 0;
    HostText m_tempLocalDirDistributed;
    HostText m_tempRemoteDirDistributed;
    HostText m_submitUser;
    int m_emailNotificationState = 0;
    HostText m_emailAddress;
    int m_submitMode = 0;
    HostText m_submitHostPort;
    QList<HostText> m_queueList;
    QStringList m_queueTexts; // the texts of m_queueList
    HostText m_queue;
    int m_queueIndex = unknownIndex;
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
