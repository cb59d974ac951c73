// SPDX-License-Identifier: BSD-3-Clause
// One round of the host's job watch: the JobWatch of qelsimhost --cluster
// local follows the jobs named, asks the controller once and writes the
// first report of each. Prints the milliseconds from following them to the
// last job's event written (the watch reports every job it hears of the
// first time). The controller is the one SLURM_CONF names, in the cluster
// folder QELSIM_CLUSTER_DIR, which the watch checks before each question as
// the host does; the jobs must be this user's and held by it.
//
//   bench_jobwatch ID[,ID...]
//
// Exits with 1 when not every job was reported within 30 s.

#include "clusterfolder.h"
#include "clusterreport.h"
#include "jobwatch.h"
#include "transcript.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

struct Counter
{
    QElapsedTimer timer;
    int expected = 0;
    int lines = 0;
    double ms = -1;
};

// The transcript's stream: counts the events (one line each) as they are
// written and notes the time of the last one expected.
ssize_t countLines(void *cookie, const char *data, size_t size)
{
    auto *counter = static_cast<Counter *>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n' && ++counter->lines == counter->expected) {
            counter->ms = double(counter->timer.nsecsElapsed()) / 1e6;
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
    }
    return ssize_t(size);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 1 || arguments.first().isEmpty()) {
        std::fprintf(stderr, "usage: bench_jobwatch ID[,ID...]\n");
        return 2;
    }
    const QStringList ids = arguments.first().split(QLatin1Char(','));
    Counter counter;
    counter.expected = ids.size();
    cookie_io_functions_t functions{};
    functions.write = countLines;
    std::FILE *out = fopencookie(&counter, "w", functions);
    if (!out)
        return 1;
    {
        Transcript transcript(out);
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        ClusterFolder folder(environment.value(QStringLiteral("QELSIM_CLUSTER_DIR")),
                             [](const QString &, const QString &message) {
                                 std::fprintf(stderr, "bench_jobwatch: %s\n", qPrintable(message));
                             });
        ClusterReport report(transcript);
        JobWatch watch(report, environment, uint(::getuid()), folder);
        QTimer::singleShot(30000, &app, &QCoreApplication::quit);
        QTimer::singleShot(0, &app, [&] {
            counter.timer.start();
            for (const QString &id : ids)
                watch.follow(id, 0); // submitted before the watch began
        });
        app.exec();
        watch.stop();
    }
    std::fclose(out);
    if (counter.ms < 0) {
        std::fprintf(stderr, "bench_jobwatch: %d of %d jobs reported\n", counter.lines,
                     counter.expected);
        return 1;
    }
    std::printf("%.2f\n", counter.ms);
    return 0;
}
