// SPDX-License-Identifier: BSD-3-Clause
// The host's reader of list files: qelsimhost reading a settings list
// of 1 MiB up to the size limit it reads (256 MiB), against bench_readfloor
// reading the same file with QJsonDocument::fromJson and walking every value.
// Two shapes of list: a host list of names ("node0000001", 15 bytes an
// entry) and one of numbers ("0", 2 bytes an entry, the most values a file
// can hold), and a list of a few hundred bytes ("baseline") for what the
// program takes without the file.
// The host is given the list with --setup and a scenario file that does not
// exist: it reads and converts the whole list, then ends with 2 on the
// missing scenario, before loading the plug-in; the floor starts the same
// QApplication first. Each figure is the median of its runs.
//
// Every run is held under a cap of its address space (RLIMIT_AS, as prlimit
// --as sets it): QELSIM_BENCH_MEMORY_CAP in MiB, 4096 unless set. A reader
// that would need more fails to allocate, ends with its "not enough memory"
// message, and its row says so (-1) instead of the machine's memory being
// taken; a program ended by another signal gives -2, and a host that
// refuses the file (its reader allows a file's values only so much memory)
// -3. A shape whose run went over the cap, crashed or was refused is not run
// at larger sizes.
// Rows: "reader <ours|floor> <shape> <MiB>" (wall time, ms) and
// "reader memory <ours|floor> <shape> <MiB>" (peak resident set, bytes; -1
// when over the cap, -2 when it crashed, -3 when refused), and
// "reader memory <ours|floor> baseline". With
// QELSIM_BENCH_SHORT set only the 1 MiB files are read.

#include "benchrun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <map>
#include <vector>

namespace {

constexpr qint64 mebibyte = 1024 * 1024;

// A settings list of exactly `size` bytes (at least the few hundred
// of its other settings): the host list, of names or of numbers, takes what
// the rest leaves, and blanks fill the last bytes.
bool writeList(const QString &fileName, qint64 size, bool numbers)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray head = "[2, [1], [\"/home/anna/qel_tmp/local\", \"/scratch/anna/remote\", "
                            "\"node0000001\", [";
    const QByteArray tail =
            "0]], [0, \"/home/anna/netlists\", \"/cluster/anna/sim\", "
            "\"anna\", 2, \"anna@example.org\", 1, \"submit01\", \"queue1\", "
            "[\"queue0\", \"queue1\", \"queue2\"], 0, \"mem=4G\"], [\"tran_sweep\", "
            "1, \"12:00\", \"['j1']\", 1, \"2h\", 0, \"\"]]\n";
    qint64 written = file.write(head);
    QByteArray chunk;
    int name = 1;
    while (written + chunk.size() + tail.size() + 16 <= size) {
        if (numbers) {
            chunk.append("0,");
        } else {
            chunk.append("\"node");
            chunk.append(QByteArray::number(name++).rightJustified(7, '0'));
            chunk.append("\", ");
        }
        if (chunk.size() >= 1 << 20 || written + chunk.size() + tail.size() + 16 > size) {
            written += file.write(chunk);
            chunk.clear();
        }
    }
    written += file.write(chunk);
    written += file.write(tail);
    if (written < size && size > 0)
        written += file.write(QByteArray(int(size - written), ' '));
    return file.flush() && (written == size || size == 0);
}

} // namespace

class BenchReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reader_data();
    void reader();

private:
    struct Figures
    {
        double milliseconds = 0;
        double peakBytes = 0; // -1: over the cap, -2: crashed, -3: refused
    };
    static QList<int> sizes();
    static const char *const shapes[2];
    static Figures measure(const std::vector<const char *> &argv, int exitCode,
                           const QByteArray &message, const QByteArray &refusal, int runs,
                           long long cap, QString *failure);

    QTemporaryDir m_folder;
    // [0 ours, 1 floor][shape, size in MiB]; the baseline as shape "baseline"
    std::map<std::pair<QByteArray, int>, Figures> m_figures[2];
};

const char *const BenchReader::shapes[2] = { "names", "numbers" };

QList<int> BenchReader::sizes()
{
    if (qEnvironmentVariableIsSet("QELSIM_BENCH_SHORT"))
        return { 1 };
    return { 1, 4, 16, 64, 256 };
}

// Runs the program `runs` times; a run that read the file ends with
// `exitCode` and writes `message` to standard error. A run that ends with 2
// and names `refusal` (the list file), not `message`, refused the file.
BenchReader::Figures BenchReader::measure(const std::vector<const char *> &argv, int exitCode,
                                          const QByteArray &message, const QByteArray &refusal,
                                          int runs, long long cap, QString *failure)
{
    std::vector<double> wall, peak;
    for (int i = 0; i < runs; ++i) {
        const BenchRun::Sample sample = BenchRun::run(argv, cap);
        // Where an allocation fails inside Qt where it cannot throw, Qt ends
        // the program (SIGABRT): under the cap, that is running out too.
        if (sample.errors.contains("not enough memory") || sample.signal == SIGABRT)
            return { sample.milliseconds, -1 };
        // Any other signal: it could not read the file at all (QJsonDocument
        // crashes on a list of 128 million numbers, under the cap).
        if (sample.signal != 0)
            return { sample.milliseconds, -2 };
        // The host refuses a list whose values would take more memory than
        // it allows a file of that size.
        if (!refusal.isEmpty() && sample.exitCode == 2 && !sample.errors.contains(message)
            && sample.errors.contains(refusal))
            return { sample.milliseconds, -3 };
        if (sample.exitCode != exitCode || !sample.errors.contains(message)) {
            *failure =
                    QStringLiteral("%1 %2 ended with %3 (signal %4): %5")
                            .arg(QString::fromLocal8Bit(argv[0]), QString::fromLocal8Bit(argv[1]))
                            .arg(sample.exitCode)
                            .arg(sample.signal)
                            .arg(QString::fromLocal8Bit(sample.errors));
            return {};
        }
        wall.push_back(sample.milliseconds);
        peak.push_back(sample.peakBytes);
    }
    return { BenchRun::median(wall), BenchRun::median(peak) };
}

void BenchReader::initTestCase()
{
    QVERIFY(m_folder.isValid());
    const long long cap = (qEnvironmentVariableIntValue("QELSIM_BENCH_MEMORY_CAP") > 0
                                   ? qEnvironmentVariableIntValue("QELSIM_BENCH_MEMORY_CAP")
                                   : 4096)
            * mebibyte;
    const QByteArray scenario = QFile::encodeName(m_folder.filePath(QStringLiteral("none.json")));
    // The baseline first, then each shape from the smallest size up.
    QList<std::pair<QByteArray, int>> files = { { "baseline", 0 } };
    for (const char *shape : shapes) {
        for (int size : sizes())
            files.append({ shape, size });
    }
    // What the first run over the cap or crashed gave, for the larger sizes.
    std::map<QByteArray, double> over[2];
    for (const auto &[shape, size] : files) {
        const QByteArray list = QFile::encodeName(m_folder.filePath(
                QStringLiteral("list-%1-%2.json").arg(QString::fromLatin1(shape)).arg(size)));
        QVERIFY2(writeList(QFile::decodeName(list), size * mebibyte, shape == "numbers"),
                 "cannot write a list file");
        // Large files take seconds a run: fewer runs of them.
        const int most = qEnvironmentVariableIntValue("QELSIM_BENCH_RUNS");
        const int runs = std::min(size <= 4 ? 5 : size <= 16 ? 3 : 1, most > 0 ? most : 5);
        const std::vector<const char *> argv[2] = {
            { QELSIM_HOST, "--setup", list.constData(), scenario.constData() },
            { QELSIM_READFLOOR, list.constData() },
        };
        for (int side = 0; side < 2; ++side) {
            if (over[side][shape]) {
                m_figures[side][{ shape, size }] = { 0, over[side][shape] };
                continue;
            }
            QString failure;
            // The host ends on the missing scenario, which it names; the
            // floor ends with 0.
            const Figures figures = side == 0
                    ? measure(argv[side], 2, scenario, list, runs, cap, &failure)
                    : measure(argv[side], 0, QByteArray(), QByteArray(), runs, cap, &failure);
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            m_figures[side][{ shape, size }] = figures;
            over[side][shape] = figures.peakBytes < 0 ? figures.peakBytes : 0;
        }
        QFile::remove(QFile::decodeName(list));
    }
}

void BenchReader::reader_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<QByteArray>("shape");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("memory");
    const char *const sides[2] = { "ours", "floor" };
    for (int side = 0; side < 2; ++side)
        QTest::addRow("reader memory %s baseline", sides[side])
                << side << QByteArray("baseline") << 0 << true;
    for (const char *shape : shapes) {
        for (int size : sizes()) {
            for (int side = 0; side < 2; ++side) {
                QTest::addRow("reader %s %s %d", sides[side], shape, size)
                        << side << QByteArray(shape) << size << false;
                QTest::addRow("reader memory %s %s %d", sides[side], shape, size)
                        << side << QByteArray(shape) << size << true;
            }
        }
    }
}

void BenchReader::reader()
{
    QFETCH(int, side);
    QFETCH(QByteArray, shape);
    QFETCH(int, size);
    QFETCH(bool, memory);
    const Figures figures = m_figures[side][{ shape, size }];
    if (memory)
        QTest::setBenchmarkResult(figures.peakBytes, QTest::BytesAllocated);
    else
        QTest::setBenchmarkResult(figures.peakBytes < 0 ? figures.peakBytes : figures.milliseconds,
                                  QTest::WalltimeMilliseconds);
}

QTEST_MAIN(BenchReader)
#include "bench_reader.moc"
