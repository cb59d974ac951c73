// SPDX-License-Identifier: BSD-3-Clause
#include "setuplist.h"

#include "ryxhost.h"

#include <QByteArray>
#include <QtTest>

namespace {

void addText(ListRYXValue &list, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    ryxhost::addBytes(list, bytes.toStdString());
}

bool readText(const ListRYXValue &list, int i, QString *out)
{
    std::string bytes;
    if (!ryxhost::toBytes(list.get_nth(i), &bytes))
        return false;
    *out = QString::fromUtf8(bytes.data(), int(bytes.size()));
    return true;
}

bool readTexts(const ListRYXValue &list, int i, QStringList *out)
{
    ListRYXValue inner;
    if (!list.get_nth_list(i, &inner))
        return false;
    out->clear();
    for (int k = 0; k < inner.get_length(); ++k) {
        QString text;
        if (!readText(inner, k, &text))
            return false;
        out->append(text);
    }
    return true;
}

} // namespace

ListRYXValue textList(const QStringList &entries)
{
    ListRYXValue list;
    for (const QString &entry : entries)
        addText(list, entry);
    return list;
}

ListRYXValue SetupList::toRyx() const
{
    ListRYXValue top;
    top.add_int(simulationMode);
    ListRYXValue process;
    process.add_int(processMode);
    top.add_value(process);

    ListRYXValue remote;
    addText(remote, tempLocalDir);
    addText(remote, tempRemoteDir);
    addText(remote, remoteHost);
    remote.add_value(textList(remoteHostList));
    top.add_value(remote);

    ListRYXValue distributed;
    distributed.add_int(simulationTypeIndex);
    addText(distributed, tempLocalDirDistributed);
    addText(distributed, tempRemoteDirDistributed);
    addText(distributed, submitUser);
    distributed.add_int(emailNotificationState);
    addText(distributed, emailAddress);
    distributed.add_int(submitMode);
    addText(distributed, submitHostPort);
    addText(distributed, queue);
    distributed.add_value(textList(queueList));
    distributed.add_int(resourceStringState);
    addText(distributed, resourceString);
    top.add_value(distributed);

    ListRYXValue job;
    addText(job, jobName);
    job.add_int(startMode);
    addText(job, startAtTime);
    addText(job, startAfterJobs);
    job.add_int(expireMode);
    addText(job, expireAtTime);
    job.add_int(shellCmdAtFinishState);
    addText(job, shellCmdAtFinish);
    top.add_value(job);
    return top;
}

bool SetupList::fromRyx(const RYXValue &value, SetupList *out)
{
    ListRYXValue top, process, remote, distributed, job;
    if (!ryxhost::toList(value, &top) || top.get_length() != 5)
        return false;
    SetupList &s = *out;
    return top.get_nth_int(0, &s.simulationMode) && top.get_nth_list(1, &process)
            && process.get_length() == 1 && process.get_nth_int(0, &s.processMode)
            && top.get_nth_list(2, &remote) && remote.get_length() == 4
            && readText(remote, 0, &s.tempLocalDir) && readText(remote, 1, &s.tempRemoteDir)
            && readText(remote, 2, &s.remoteHost) && readTexts(remote, 3, &s.remoteHostList)
            && top.get_nth_list(3, &distributed) && distributed.get_length() == 12
            && distributed.get_nth_int(0, &s.simulationTypeIndex)
            && readText(distributed, 1, &s.tempLocalDirDistributed)
            && readText(distributed, 2, &s.tempRemoteDirDistributed)
            && readText(distributed, 3, &s.submitUser)
            && distributed.get_nth_int(4, &s.emailNotificationState)
            && readText(distributed, 5, &s.emailAddress)
            && distributed.get_nth_int(6, &s.submitMode)
            && readText(distributed, 7, &s.submitHostPort) && readText(distributed, 8, &s.queue)
            && readTexts(distributed, 9, &s.queueList)
            && distributed.get_nth_int(10, &s.resourceStringState)
            && readText(distributed, 11, &s.resourceString) && top.get_nth_list(4, &job)
            && job.get_length() == 8 && readText(job, 0, &s.jobName)
            && job.get_nth_int(1, &s.startMode) && readText(job, 2, &s.startAtTime)
            && readText(job, 3, &s.startAfterJobs) && job.get_nth_int(4, &s.expireMode)
            && readText(job, 5, &s.expireAtTime) && job.get_nth_int(6, &s.shellCmdAtFinishState)
            && readText(job, 7, &s.shellCmdAtFinish);
}

bool SetupList::operator==(const SetupList &o) const
{
    return simulationMode == o.simulationMode && processMode == o.processMode
            && tempLocalDir == o.tempLocalDir && tempRemoteDir == o.tempRemoteDir
            && remoteHost == o.remoteHost && remoteHostList == o.remoteHostList
            && simulationTypeIndex == o.simulationTypeIndex
            && tempLocalDirDistributed == o.tempLocalDirDistributed
            && tempRemoteDirDistributed == o.tempRemoteDirDistributed && submitUser == o.submitUser
            && emailNotificationState == o.emailNotificationState && emailAddress == o.emailAddress
            && submitMode == o.submitMode && submitHostPort == o.submitHostPort && queue == o.queue
            && queueList == o.queueList && resourceStringState == o.resourceStringState
            && resourceString == o.resourceString && jobName == o.jobName
            && startMode == o.startMode && startAtTime == o.startAtTime
            && startAfterJobs == o.startAfterJobs && expireMode == o.expireMode
            && expireAtTime == o.expireAtTime && shellCmdAtFinishState == o.shellCmdAtFinishState
            && shellCmdAtFinish == o.shellCmdAtFinish;
}

char *toString(const SetupList &s)
{
    auto quoted = [](const QString &t) { return QLatin1Char('"') + t + QLatin1Char('"'); };
    auto texts = [&](const QStringList &l) {
        QStringList q;
        for (const QString &t : l)
            q << quoted(t);
        return QLatin1Char('[') + q.join(QLatin1String(", ")) + QLatin1Char(']');
    };
    auto n = [](int v) { return QString::number(v); };
    const QStringList parts = {
        n(s.simulationMode),
        QLatin1Char('[') + n(s.processMode) + QLatin1Char(']'),
        QStringList{ quoted(s.tempLocalDir), quoted(s.tempRemoteDir), quoted(s.remoteHost),
                     texts(s.remoteHostList) }
                .join(QLatin1String(", ")),
        QStringList{ n(s.simulationTypeIndex), quoted(s.tempLocalDirDistributed),
                     quoted(s.tempRemoteDirDistributed), quoted(s.submitUser),
                     n(s.emailNotificationState), quoted(s.emailAddress), n(s.submitMode),
                     quoted(s.submitHostPort), quoted(s.queue), texts(s.queueList),
                     n(s.resourceStringState), quoted(s.resourceString) }
                .join(QLatin1String(", ")),
        QStringList{ quoted(s.jobName), n(s.startMode), quoted(s.startAtTime),
                     quoted(s.startAfterJobs), n(s.expireMode), quoted(s.expireAtTime),
                     n(s.shellCmdAtFinishState), quoted(s.shellCmdAtFinish) }
                .join(QLatin1String(", ")),
    };
    return QTest::toString(QLatin1Char('[') + parts.join(QLatin1String(" | ")) + QLatin1Char(']'));
}
