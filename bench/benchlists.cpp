// SPDX-License-Identifier: BSD-3-Clause
#include "benchlists.h"

#include "exports.h"
#include "qelsimdlgsplugin.h"
#include "settingslist.h"
#include "ryxhost.h"

#include <QtGlobal>

#include <cstdio>

// Each entry is before, the index and after joined: set "cjk" with kind "node" starts with
// 计算节点0.集群. In the three special sets a kind other than "node" counts as a queue; with another set
// name the kind itself is the prefix and nothing follows the number.
QByteArrayList BenchLists::names(const QByteArray &set, const char *kind, int count)
{
    const bool node = qstrcmp(kind, "node") == 0;
    QByteArray before = kind;
    QByteArray after;
    if (set == "latin") {
        before = node ? "nödé" : "queüe";
        after = node ? ".clüster.exämple.org" : ".prïorité";
    } else if (set == "cjk") {
        before = node ? "计算节点" : "队列";
        after = node ? ".集群" : ".优先";
    } else if (set == "long") {
        before = node ? "nödé" : "queüe";
        // In UTF-8 ä and ö take 2 bytes each, so the repeats alone are 2200 bytes; with the 6-byte
        // prefix, one digit and the dot, an entry comes to 2208.
        after = "." + QByteArray(node ? "ä" : "ö").repeated(1100);
    }
    QByteArrayList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(before + QByteArray::number(i) + after);
    return entries;
}

// Hands over each entry as a C string, so its bytes go in unconverted and an entry must not
// contain a zero byte.
ListRYXValue BenchLists::ryxList(const QByteArrayList &entries)
{
    ListRYXValue list;
    for (const QByteArray &entry : entries)
        list.add_string(entry.constData());
    return list;
}

ListRYXValue BenchLists::setupList(int hosts, int queues, const QByteArray &set)
{
    using namespace SettingsList;
    const auto text = [](const char *bytes) { return HostText::fromBytes(QByteArray(bytes)); };
    Writer list;
    list.number(SimulationMode, 2);
    list.number(ProcessMode, 1);
    list.text(TempLocalDir, text("/home/anna/qel_tmp/local"));
    list.text(TempRemoteDir, text("/scratch/anna/remote"));
    // The last of two names is the one with index 1, whatever the set. It is found in the host
    // list only if hosts is at least 2, and the queue below likewise needs 2 queues.
    list.text(RemoteHost, HostText::fromBytes(names(set, "node", 2).last()));
    list.value(RemoteHostList, ryxList(names(set, "node", hosts)));
    list.number(SimulationTypeIndex, 0);
    list.text(TempLocalDirDistributed, text("/home/anna/netlists"));
    list.text(TempRemoteDirDistributed, text("/cluster/anna/sim"));
    list.text(SubmitUser, text("anna"));
    list.number(EmailNotificationState, 2);
    list.text(EmailAddress, text("anna@example.org"));
    list.number(SubmitMode, 1);
    list.text(SubmitHostPort, text("submit01"));
    list.text(Queue, HostText::fromBytes(names(set, "queue", 2).last()));
    list.value(QueueList, ryxList(names(set, "queue", queues)));
    list.number(ResourceStringState, 0);
    list.text(ResourceString, text("mem=4G"));
    list.text(JobName, text("tran_sweep"));
    list.number(StartMode, 1);
    list.text(StartAtTime, text("12:00"));
    list.text(StartAfterJobs, text("['j1']"));
    list.number(ExpireMode, 1);
    list.text(ExpireAtTime, text("2h"));
    list.number(ShellCmdAtFinishState, 0);
    list.text(ShellCmdAtFinish, text(""));
    return list.list();
}

// Replaces the message handler of the whole process and does not keep the previous one, so the
// change lasts for the rest of the run.
void BenchLists::silenceDebugLines()
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
}

bool BenchLists::startPlugin()
{
    class Registry : public RyxRegistry
    {
    public:
        // Both overrides keep nothing and answer 1 whatever the name.
        int addCommandKind(const char *) override { return 1; }
        int addLanguage(const char *) override { return 1; }
    };
    // Static, so that the pointer passed to RegisterLibraryContents stays valid after this
    // function returns.
    static Registry registry;
    RegisterLibraryContents(&registry);
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [](const std::vector<RYXValue> &) { return RYXValue(); });
    // Checked only after registration, so the result tells whether the plug-in object exists by
    // then.
    return qelSimDlgsPlugin != nullptr;
}
