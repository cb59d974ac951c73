// SPDX-License-Identifier: BSD-3-Clause
#include "benchlists.h"

#include "exports.h"
#include "qelsimdlgsplugin.h"
#include "ryxhost.h"

#include <QtGlobal>

#include <cstdio>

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
        after = "." + QByteArray(node ? "ä" : "ö").repeated(1100);
    }
    QByteArrayList entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(before + QByteArray::number(i) + after);
    return entries;
}

ListRYXValue BenchLists::ryxList(const QByteArrayList &entries)
{
    ListRYXValue list;
    for (const QByteArray &entry : entries)
        list.add_string(entry.constData());
    return list;
}

ListRYXValue BenchLists::setupList(int hosts, int queues, const QByteArray &set)
{
    const QByteArrayList hostNames = names(set, "node", hosts);
    const QByteArrayList queueNames = names(set, "queue", queues);
    const QByteArray host = names(set, "node", 2).last();
    const QByteArray queue = names(set, "queue", 2).last();
    ListRYXValue top;
    top.add_int(2);
    ListRYXValue process;
    process.add_int(1);
    top.add_value(process);
    ListRYXValue remote;
    remote.add_string("/home/anna/qel_tmp/local");
    remote.add_string("/scratch/anna/remote");
    remote.add_string(host.constData());
    remote.add_value(ryxList(hostNames));
    top.add_value(remote);
    ListRYXValue distributed;
    distributed.add_int(0);
    for (const char *text : { "/home/anna/netlists", "/cluster/anna/sim", "anna" })
        distributed.add_string(text);
    distributed.add_int(2);
    distributed.add_string("anna@example.org");
    distributed.add_int(1);
    distributed.add_string("submit01");
    distributed.add_string(queue.constData());
    distributed.add_value(ryxList(queueNames));
    distributed.add_int(0);
    distributed.add_string("mem=4G");
    top.add_value(distributed);
    ListRYXValue job;
    job.add_string("tran_sweep");
    job.add_int(1);
    job.add_string("12:00");
    job.add_string("['j1']");
    job.add_int(1);
    job.add_string("2h");
    job.add_int(0);
    job.add_string("");
    top.add_value(job);
    return top;
}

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
        int addCommandKind(const char *) override { return 1; }
        int addLanguage(const char *) override { return 1; }
    };
    static Registry registry;
    RegisterLibraryContents(&registry);
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [](const std::vector<RYXValue> &) { return RYXValue(); });
    return qelSimDlgsPlugin != nullptr;
}
