// How long reading and writing a setup parameter list takes, and how a host
// or queue reply scales with its length. Prints one line per case.

#include "simsetupdata.h"

#include "ryx.h"
#include "ryxhost.h"

#include <QByteArray>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// Numbers the entries from 0 and puts the prefix in front: names("node", 3) gives node0, node1 and
// node2. A count of 0 gives an empty list.
ListRYXValue names(const char *prefix, int count)
{
    ListRYXValue list;
    for (int i = 0; i < count; ++i) {
        const QByteArray name = QByteArray(prefix) + QByteArray::number(i);
        ryxhost::addBytes(list, name.toStdString());
    }
    return list;
}

// Lays the values out by position, with no keys: a leading 2, then the process, remote,
// distributed and job sublists. Adding or dropping a value shifts all that follow it in the same
// sublist.
ListRYXValue setupList(int hosts, int queues)
{
    ListRYXValue top;
    top.add_int(2);
    ListRYXValue process;
    process.add_int(1);
    top.add_value(process);
    ListRYXValue remote;
    remote.add_string("/home/anna/qel_tmp/local");
    remote.add_string("/scratch/anna/remote");
    // This is the second generated name, so the host list holds it only from 2 hosts up; the same
    // goes for queue1 and the queues. The smallest case in main has 3 of each.
    remote.add_string("node1");
    remote.add_value(names("node", hosts));
    top.add_value(remote);
    ListRYXValue distributed;
    distributed.add_int(0);
    for (const char *text : { "/home/anna/netlists", "/cluster/anna/sim", "anna" })
        distributed.add_string(text);
    distributed.add_int(2);
    distributed.add_string("anna@example.org");
    distributed.add_int(1);
    distributed.add_string("submit01");
    distributed.add_string("queue1");
    distributed.add_value(names("queue", queues));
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

// Times the whole loop with one clock and returns the mean, so the cost of reading the timer is
// spread over the runs: 5 runs in 10,000,000 ns give 2000 us each. The number of runs must be
// above 0.
template <typename F>
double microsecondsPerRun(int runs, F &&work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(timer.nsecsElapsed()) / 1000.0 / runs;
}

} // namespace

int main()
{
    // Set before the first timed call, so that a call by this name finds a function that ignores
    // its arguments and returns a default value.
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [](const std::vector<RYXValue> &) { return RYXValue(); });
    std::printf("%-32s %10s %14s %14s\n", "case", "entries", "us per run", "live handles");
    for (int entries : { 3, 100, 10000, 100000 }) {
        const int runs = entries >= 10000 ? 5 : 500;
        const ListRYXValue list = setupList(entries, entries);
        SimSetupData record;
        // The read comes first because it fills the record that the next case sends.
        const double read = microsecondsPerRun(runs, [&] { record.readFromRyxList(list); });
        const double write = microsecondsPerRun(runs, [&] { record.sendToHost(); });
        const ListRYXValue reply = names("node", entries);
        // One figure covers both calls. The reply has the same names as the host list read above,
        // so its length grows with the case.
        const double replyTime = microsecondsPerRun(runs, [&] {
            record.setRemoteHostListFromRyx(reply);
            record.reconcileRemoteHost();
        });
        // The handle count is taken while printing, after all three cases have run and while list,
        // record and reply still exist; it does not belong to one case alone.
        std::printf("%-32s %10d %14.1f %14d\n", "read setup list", entries, read, ryxhost::liveHandles());
        std::printf("%-32s %10d %14.1f %14d\n", "send setup list", entries, write, ryxhost::liveHandles());
        std::printf("%-32s %10d %14.1f %14d\n", "host reply and reconcile", entries, replyTime,
                    ryxhost::liveHandles());
    }
    return 0;
}
