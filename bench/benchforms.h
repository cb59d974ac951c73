// SPDX-License-Identifier: BSD-3-Clause
#ifndef BENCHFORMS_H
#define BENCHFORMS_H

// The floors of opening a dialog: the same Designer forms on a bare QDialog,
// filled by plain widget calls with the values of the same settings list,
// read from it as any reader through the runtime interface reads it.

#include "listryxvalue.h"
#include "ui_qeladvancedsimsetup.h"
#include "ui_qelsimsetup.h"

#include <QString>
#include <QStringList>

class BenchForms
{
public:
    // What both forms show, as plain values.
    struct Values
    {
        int processMode = 0;
        QString tempLocalDir;
        QString tempRemoteDir;
        QString remoteHost;
        QStringList remoteHostList;
        QString tempLocalDirDistributed;
        QString tempRemoteDirDistributed;
        QString submitUser;
        int emailNotificationState = 0;
        QString emailAddress;
        int submitMode = 0;
        QString submitHostPort;
        QString queue;
        QStringList queueList;
        int resourceStringState = 0;
        QString resourceString;
        QString jobName;
        int startMode = 0;
        QString startAtTime;
        QString startAfterJobs;
        int expireMode = 0;
        QString expireAtTime;
        int shellCmdAtFinishState = 0;
        QString shellCmdAtFinish;
    };

    // The values of a settings list of ASCII texts (BenchLists::setupList),
    // read element by element through the runtime interface: each group
    // list, each number, each text through the 2048-byte buffer, decoded
    // with fromLatin1, and both lists of names.
    static Values read(const ListRYXValue &list);
    static void fillSetup(Ui::QelSimSetupClass &ui, const Values &values);
    static void fillAdvanced(Ui::QelAdvancedSimSetupClass &ui, const Values &values);
};

#endif // BENCHFORMS_H
