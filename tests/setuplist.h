// SPDX-License-Identifier: BSD-3-Clause
#ifndef SETUPLIST_H
#define SETUPLIST_H

#include "listryxvalue.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

// A settings list as the host writes it, field by field, with realistic
// values; toRyx() builds the list at the places settingslist.h gives, and
// fromRyx() reads one back (for instance the list that reached the host's
// save callback).
struct SetupList
{
    int simulationMode = 2;
    int processMode = 1;
    QString tempLocalDir = QStringLiteral("/home/anna/qel_tmp/local");
    QString tempRemoteDir = QStringLiteral("/scratch/anna/remote");
    QString remoteHost = QStringLiteral("node02");
    QStringList remoteHostList = { QStringLiteral("node01"), QStringLiteral("node02"),
                                   QStringLiteral("node03") };
    int simulationTypeIndex = 0;
    QString tempLocalDirDistributed = QStringLiteral("/home/anna/qel_tmp/netlists");
    QString tempRemoteDirDistributed = QStringLiteral("/cluster/anna/sim");
    QString submitUser = QStringLiteral("anna");
    int emailNotificationState = 2;
    QString emailAddress = QStringLiteral("anna@example.org");
    int submitMode = 1;
    QString submitHostPort = QStringLiteral("submit01");
    QString queue = QStringLiteral("long");
    QStringList queueList = { QStringLiteral("short"), QStringLiteral("long"),
                              QStringLiteral("gpu") };
    int resourceStringState = 0;
    QString resourceString = QStringLiteral("mem=4G");
    QString jobName = QStringLiteral("tran_sweep");
    int startMode = 1;
    QString startAtTime = QStringLiteral("12:00");
    QString startAfterJobs = QStringLiteral("['j1','j2']");
    int expireMode = 1;
    QString expireAtTime = QStringLiteral("2h");
    int shellCmdAtFinishState = 0;
    QString shellCmdAtFinish = QStringLiteral("notify-send done");

    ListRYXValue toRyx() const;
    // False when the list is not of the host's shape: not five elements, a
    // group of another length, or an element of another kind than its place
    // wants (the fields read before that element stay).
    static bool fromRyx(const RYXValue &value, SetupList *out);

    bool operator==(const SetupList &other) const;
    bool operator!=(const SetupList &other) const { return !(*this == other); }
};

// Lists of texts, for host and queue replies.
ListRYXValue textList(const QStringList &entries);

// For QCOMPARE failure messages.
char *toString(const SetupList &list);

// For test tables (QFETCH); Qt 5 wants it declared.
Q_DECLARE_METATYPE(SetupList)

#endif // SETUPLIST_H
