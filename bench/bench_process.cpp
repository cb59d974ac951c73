// SPDX-License-Identifier: BSD-3-Clause
// The whole process: qelsimhost loading the plug-in, opening the simulation
// setup dialog with a setup list and ending, against bench_bareform showing
// the same form. The two programs run in turns, pair by pair; each figure is
// the median wall time and the median peak resident memory of its runs.
// Rows are "process <ours|floor>" (wall time) and "memory <ours|floor>"
// (peak resident set, in bytes); scripts/bench.sh pairs them.

#include "benchrun.h"

#include <QtTest>

#include <vector>

using BenchRun::median;
using BenchRun::run;
using BenchRun::Sample;

class BenchProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void process_data();
    void process();

private:
    std::vector<double> m_wall[2];
    std::vector<double> m_peak[2];
};

void BenchProcess::initTestCase()
{
    const int runs = qEnvironmentVariableIntValue("QELSIM_BENCH_RUNS") > 0
            ? qEnvironmentVariableIntValue("QELSIM_BENCH_RUNS")
            : 15;
    const std::vector<const char *> ours = { QELSIM_HOST,
                                             "--plugin",
                                             QELSIM_PLUGIN,
                                             "--setup",
                                             QELSIM_BENCH_DIR "/setup-list.json",
                                             QELSIM_BENCH_DIR "/end.json" };
    const std::vector<const char *> floor = { QELSIM_BAREFORM };
    // One run of each first, so that both find their libraries in the cache.
    QVERIFY2(run(ours).ok(), "qelsimhost did not end with 0");
    QVERIFY2(run(floor).ok(), "bench_bareform did not end with 0");
    for (int i = 0; i < runs; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Sample sample = run(side == 0 ? ours : floor);
            QVERIFY(sample.ok());
            m_wall[side].push_back(sample.milliseconds);
            m_peak[side].push_back(sample.peakBytes);
        }
    }
}

void BenchProcess::process_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<bool>("memory");
    QTest::newRow("process ours") << 0 << false;
    QTest::newRow("process floor") << 1 << false;
    QTest::newRow("memory ours") << 0 << true;
    QTest::newRow("memory floor") << 1 << true;
}

void BenchProcess::process()
{
    QFETCH(int, side);
    QFETCH(bool, memory);
    if (memory)
        QTest::setBenchmarkResult(median(m_peak[side]), QTest::BytesAllocated);
    else
        QTest::setBenchmarkResult(median(m_wall[side]), QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchProcess)
#include "bench_process.moc"
