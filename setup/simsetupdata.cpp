// SPDX-License-Identifier: BSD-3-Clause
#include "simsetupdata.h"

#include "ryx.h"

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>

namespace {

const char *const saveCallbackName = "zedazoDeSetup_save_from_dialog_cb";
const char *const wrongLengthMessage = "Wrong number of Qelion Sim Setup parameters.";
const char *const singleJobType = QT_TRANSLATE_NOOP("SimSetupData", "Single Job");
constexpr int topListLength = 5;
constexpr int textBufferSize = 2048;

// Check states arrive as any number and are kept as Qt check states.
int checkState(int value)
{
    return value != 0 ? 2 : 0;
}

int modeOrOne(int value)
{
    return value == 0 ? 1 : value;
}

QString textAt(const ListRYXValue &list, int i)
{
    return SimSetupData::textOf(list.get_nth(i));
}

void addText(ListRYXValue &list, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    list.add_string(bytes.constData(), int(bytes.size()));
}

ListRYXValue textList(const QStringList &entries)
{
    ListRYXValue list;
    for (const QString &entry : entries)
        addText(list, entry);
    return list;
}

void reconcile(const QStringList &list, QString &selection)
{
    if (list.contains(selection))
        return;
    selection = list.isEmpty() ? QString() : list.first();
}

} // namespace

SimSetupData::SimSetupData() = default;

QString SimSetupData::textOf(const RYXValue &value)
{
    // Most texts fit the buffer; a longer one is read again in full, so no
    // text is ever cut short.
    char buffer[textBufferSize];
    const int length = ryxval_string_value(value.raw(), textBufferSize, buffer);
    if (length < 0)
        return QString();
    if (length < textBufferSize)
        return QString::fromLocal8Bit(buffer, length);
    QByteArray whole(length + 1, '\0');
    ryxval_string_value(value.raw(), length + 1, whole.data());
    return QString::fromLocal8Bit(whole.constData(), length);
}

QStringList SimSetupData::toStringList(const ListRYXValue &list)
{
    QStringList entries;
    const int length = list.get_length();
    entries.reserve(length);
    for (int i = 0; i < length; ++i)
        entries.append(textAt(list, i));
    return entries;
}

void SimSetupData::setRemoteHostListFromRyx(const ListRYXValue &list)
{
    m_remoteHostList = toStringList(list);
}

void SimSetupData::setQueueListFromRyx(const ListRYXValue &list)
{
    m_queueList = toStringList(list);
}

void SimSetupData::reconcileRemoteHost()
{
    reconcile(m_remoteHostList, m_remoteHost);
}

void SimSetupData::reconcileQueue()
{
    reconcile(m_queueList, m_queue);
}

int SimSetupData::readFromRyxList(const ListRYXValue &list)
{
    if (list.get_length() != topListLength) {
        std::fputs(wrongLengthMessage, stderr);
        std::fflush(stderr);
    }

    // Elements that are missing or of another kind leave their field as it is.
    int number = 0;
    if (list.get_nth_int(0, &number))
        m_simulationMode = number;

    ListRYXValue process;
    list.get_nth_list(1, &process);
    if (process.get_nth_int(0, &number))
        m_processMode = number;

    ListRYXValue remote;
    list.get_nth_list(2, &remote);
    m_tempLocalDir = textAt(remote, 0);
    m_tempRemoteDir = textAt(remote, 1);
    m_remoteHost = textAt(remote, 2);
    ListRYXValue hosts;
    remote.get_nth_list(3, &hosts);
    setRemoteHostListFromRyx(hosts);

    ListRYXValue distributed;
    list.get_nth_list(3, &distributed);
    // Element 0 carries the simulation type index to the host only; the
    // types themselves are fixed.
    m_simulationTypeList = QStringList{ QString::fromLatin1(singleJobType) };
    m_tempLocalDirDistributed = textAt(distributed, 1);
    m_tempRemoteDirDistributed = textAt(distributed, 2);
    m_submitUser = textAt(distributed, 3);
    if (distributed.get_nth_int(4, &number))
        m_emailNotificationState = checkState(number);
    m_emailAddress = textAt(distributed, 5);
    if (distributed.get_nth_int(6, &number))
        m_submitMode = number;
    m_submitHostPort = textAt(distributed, 7);
    m_queue = textAt(distributed, 8);
    ListRYXValue queues;
    distributed.get_nth_list(9, &queues);
    setQueueListFromRyx(queues);
    if (distributed.get_nth_int(10, &number))
        m_resourceStringState = checkState(number);
    m_resourceString = textAt(distributed, 11);

    ListRYXValue job;
    list.get_nth_list(4, &job);
    m_jobName = textAt(job, 0);
    if (job.get_nth_int(1, &number))
        m_startMode = modeOrOne(number);
    m_startAtTime = textAt(job, 2);
    m_startAfterJobs = textAt(job, 3);
    if (job.get_nth_int(4, &number))
        m_expireMode = modeOrOne(number);
    m_expireAtTime = textAt(job, 5);
    if (job.get_nth_int(6, &number))
        m_shellCmdAtFinishState = checkState(number);
    m_shellCmdAtFinish = textAt(job, 7);

    reconcileRemoteHost();
    reconcileQueue();
    return 0;
}

ListRYXValue SimSetupData::toRyxList() const
{
    ListRYXValue top;
    top.add_int(m_simulationMode);

    ListRYXValue process;
    process.add_int(m_processMode);
    top.add_value(process);

    ListRYXValue remote;
    addText(remote, m_tempLocalDir);
    addText(remote, m_tempRemoteDir);
    addText(remote, m_remoteHost);
    remote.add_value(textList(m_remoteHostList));
    top.add_value(remote);

    ListRYXValue distributed;
    distributed.add_int(m_simulationTypeIndex);
    addText(distributed, m_tempLocalDirDistributed);
    addText(distributed, m_tempRemoteDirDistributed);
    addText(distributed, m_submitUser);
    distributed.add_int(m_emailNotificationState);
    addText(distributed, m_emailAddress);
    distributed.add_int(m_submitMode);
    addText(distributed, m_submitHostPort);
    addText(distributed, m_queue);
    distributed.add_value(textList(m_queueList));
    distributed.add_int(m_resourceStringState);
    addText(distributed, m_resourceString);
    top.add_value(distributed);

    ListRYXValue job;
    addText(job, m_jobName);
    job.add_int(m_startMode);
    addText(job, m_startAtTime);
    addText(job, m_startAfterJobs);
    job.add_int(m_expireMode);
    addText(job, m_expireAtTime);
    job.add_int(m_shellCmdAtFinishState);
    addText(job, m_shellCmdAtFinish);
    top.add_value(job);
    return top;
}

int SimSetupData::sendToHost() const
{
    // The host's callback may load a new record into the dialog, which
    // destroys this one: nothing of `this` is touched once the call runs.
    const ListRYXValue list = toRyxList();
    CallRYX(saveCallbackName).add_arg(list).execute();
    return 0;
}

QStringList SimSetupData::translatedSimulationTypes(const QStringList &types)
{
    QStringList shown;
    shown.reserve(types.size());
    for (const QString &type : types)
        shown.append(QCoreApplication::translate("SimSetupData", type.toUtf8().constData()));
    return shown;
}
