// SPDX-License-Identifier: BSD-3-Clause
#include "simsetupdata.h"

#include "hostcalls.h"
#include "pluginlog.h"
#include "settingmodes.h"
#include "settingslist.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>

using namespace SettingsList;

namespace {

const char *const wrongLengthMessage = "Wrong number of Qelion Sim Setup parameters.";
// QT_TRANSLATE_NOOP only marks the text for extraction and leaves it as it is;
// translatedSimulationTypes looks it up later, so the context named here and the one used there
// must match.
const char *const singleJobType = QT_TRANSLATE_NOOP("SimSetupData", "Single Job");

// Check states arrive as any number and are kept as Qt check states.
int checkState(int value)
{
    return value != 0 ? CheckStates::Checked : CheckStates::Unchecked;
}

// A start or expire mode of 0 is the first: starting now, never expiring.
int modeOrFirst(int value, int first)
{
    return value == 0 ? first : value;
}

} // namespace

SimSetupData::SimSetupData() = default;

QStringList SimSetupData::toStringList(const ListRYXValue &list)
{
    KeptBytes kept;
    return readTexts(list, &kept);
}

QByteArray SimSetupData::submitHostPortBytes(const QString &shown) const
{
    // Works on a copy, so that asking for the bytes of a text still being edited leaves the
    // record's own submit host as it was.
    HostText text = m_submitHostPort;
    text.setText(shown);
    return text.bytes();
}

int SimSetupData::readFromRyxList(const ListRYXValue &list)
{
    const Reader in(list);
    if (in.length() != topLength && lcQelSimDlgsList().isWarningEnabled()) {
        std::fputs(wrongLengthMessage, stderr);
        std::fflush(stderr);
    }

    // A number whose element is missing or of another kind keeps the value it
    // has; a text or list whose element is missing or holds no text becomes
    // empty.
    int number = 0;
    if (in.number(SimulationMode, &number))
        m_simulationMode = number;
    if (in.number(ProcessMode, &number))
        m_processMode = number;

    m_tempLocalDir = in.text(TempLocalDir);
    m_tempRemoteDir = in.text(TempRemoteDir);
    m_remoteHosts.setSelected(in.text(RemoteHost));
    m_remoteHosts.setEntries(in, RemoteHostList);

    // The simulation type index travels to the host only; the types
    // themselves are fixed.
    m_simulationTypeList = QStringList{ QString::fromLatin1(singleJobType) };
    m_tempLocalDirDistributed = in.text(TempLocalDirDistributed);
    m_tempRemoteDirDistributed = in.text(TempRemoteDirDistributed);
    m_submitUser = in.text(SubmitUser);
    if (in.number(EmailNotificationState, &number))
        m_emailNotificationState = checkState(number);
    m_emailAddress = in.text(EmailAddress);
    if (in.number(SubmitMode, &number))
        m_submitMode = number;
    m_submitHostPort = in.text(SubmitHostPort);
    m_queues.setSelected(in.text(Queue));
    m_queues.setEntries(in, QueueList);
    if (in.number(ResourceStringState, &number))
        m_resourceStringState = checkState(number);
    m_resourceString = in.text(ResourceString);

    m_jobName = in.text(JobName);
    if (in.number(StartMode, &number))
        m_startMode = modeOrFirst(number, StartModes::Now);
    m_startAtTime = in.text(StartAtTime);
    m_startAfterJobs = in.text(StartAfterJobs);
    if (in.number(ExpireMode, &number))
        m_expireMode = modeOrFirst(number, ExpireModes::Never);
    m_expireAtTime = in.text(ExpireAtTime);
    if (in.number(ShellCmdAtFinishState, &number))
        m_shellCmdAtFinishState = checkState(number);
    m_shellCmdAtFinish = in.text(ShellCmdAtFinish);

    reconcileRemoteHost();
    reconcileQueue();
    return 0;
}

ListRYXValue SimSetupData::toRyxList() const
{
    Writer out;
    out.number(SimulationMode, m_simulationMode);
    out.number(ProcessMode, m_processMode);

    out.text(TempLocalDir, m_tempLocalDir);
    out.text(TempRemoteDir, m_tempRemoteDir);
    out.text(RemoteHost, m_remoteHosts.selected());
    out.texts(RemoteHostList, m_remoteHosts.size(),
              [this](qsizetype i) { return m_remoteHosts.bytesAt(i); });

    out.number(SimulationTypeIndex, m_simulationTypeIndex);
    out.text(TempLocalDirDistributed, m_tempLocalDirDistributed);
    out.text(TempRemoteDirDistributed, m_tempRemoteDirDistributed);
    out.text(SubmitUser, m_submitUser);
    out.number(EmailNotificationState, m_emailNotificationState);
    out.text(EmailAddress, m_emailAddress);
    out.number(SubmitMode, m_submitMode);
    out.text(SubmitHostPort, m_submitHostPort);
    out.text(Queue, m_queues.selected());
    out.texts(QueueList, m_queues.size(), [this](qsizetype i) { return m_queues.bytesAt(i); });
    out.number(ResourceStringState, m_resourceStringState);
    out.text(ResourceString, m_resourceString);

    out.text(JobName, m_jobName);
    out.number(StartMode, m_startMode);
    out.text(StartAtTime, m_startAtTime);
    out.text(StartAfterJobs, m_startAfterJobs);
    out.number(ExpireMode, m_expireMode);
    out.text(ExpireAtTime, m_expireAtTime);
    out.number(ShellCmdAtFinishState, m_shellCmdAtFinishState);
    out.text(ShellCmdAtFinish, m_shellCmdAtFinish);
    return out.list();
}

int SimSetupData::sendToHost() const
{
    // The host's callback may load a new record into the dialog, which
    // destroys this one: nothing of `this` is touched once the call runs.
    const ListRYXValue list = toRyxList();
    HostCalls::save(list);
    return 0;
}

QStringList SimSetupData::translatedSimulationTypes(const QStringList &types)
{
    QStringList shown;
    shown.reserve(types.size());
    // The order is kept, so a row in the combo is also the index of the type; a type without a
    // translation shows its own text.
    for (const QString &type : types)
        shown.append(QCoreApplication::translate("SimSetupData", type.toUtf8().constData()));
    return shown;
}
