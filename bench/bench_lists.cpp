// SPDX-License-Identifier: BSD-3-Clause
// The list paths beside their floors, in the same binary, for four sets of
// names (BenchLists::names: ASCII, accented Latin, Chinese, and texts longer
// than the 2048-byte buffer):
//   reply: a host list answer through the command table (decode, reconcile,
//          combo refill) in a dialog that holds the previous answer of the
//          same N names, so that the old list is let go inside the measured
//          block, as it is when a person asks again;
//   fresh: the same answer into a dialog just loaded with 3 hosts;
//   read:  the setup list reader with N hosts and N queues;
//   save:  Apply in the setup dialog (widgets back into the record, the list
//          built and handed to the save callback).
// Beside each, floors that produce the same output and start from the same
// state (for reply, a list of N texts already held and let go; for fresh,
// none):
//   interface: what any reader through the runtime interface pays: get each
//          element, read its text into a 2048-byte buffer (a text that fills
//          it whole from the value), decode it into a QStringList; for save,
//          encode each entry and append it to a runtime list;
//   floor: plain decoding of the same bytes into a QStringList (for save,
//          plain encoding of the texts to bytes).
// The floors decode and encode with the fastest functions that give the same
// text: fromLatin1 and toLatin1 for the ASCII names; for the others
// QString::fromUtf8 and toUtf8 where the local 8-bit encoding is UTF-8 (they
// then give what fromLocal8Bit and toLocal8Bit give), fromLocal8Bit and
// toLocal8Bit elsewhere; the first line the program prints says which. The
// reply of ASCII names also has a plain clear() + addItems() refill of a
// combo box ("refill").
// Row tags are "<path> <kind> <set> <N>"; scripts/bench.sh pairs them. For
// every row of a million names the wall-time run prints a line
// "faults: <tag> <minor page faults an iteration>".
// With QELSIM_BENCH_SHORT set, the largest N of each path and set is left
// out, and so are the Chinese names.

#include "benchlists.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "qtcompat.h"
#include "ryx.h"
#include "ryxhost.h"
#include "simsetupdata.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

// QBENCHMARK, or QBENCHMARK_ONCE when not `repeat`: an answer into a fresh
// dialog is fresh in its first iteration only.
#define MEASURED(repeat)                                                                      \
    for (QTest::QBenchmarkIterationController controller(                                     \
                 (repeat) ? QTest::QBenchmarkIterationController::RepeatUntilValidMeasurement \
                          : QTest::QBenchmarkIterationController::RunOnce);                   \
         !controller.isDone(); controller.next())

namespace {

const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const hostReplyCommand = "zedazo_deSetup_provideClusterHostData";
constexpr int textBufferSize = 2048;

// The texts of a set are all ASCII, or not.
enum class Coding { Latin1, Local };

Coding codingOf(const QByteArray &set)
{
    return set == "ascii" ? Coding::Latin1 : Coding::Local;
}

QString decodeText(const char *bytes, qsizetype length, Coding coding)
{
    if (coding == Coding::Latin1)
        return QString::fromLatin1(bytes, int(length));
    if (localEightBitIsUtf8())
        return QString::fromUtf8(bytes, int(length));
    return QString::fromLocal8Bit(bytes, int(length));
}

QByteArray encodeText(const QString &text, Coding coding)
{
    if (coding == Coding::Latin1)
        return text.toLatin1();
    return localEightBitIsUtf8() ? text.toUtf8() : text.toLocal8Bit();
}

QStringList decode(const QByteArrayList &entries, Coding coding)
{
    QStringList decoded;
    decoded.reserve(entries.size());
    for (const QByteArray &entry : entries)
        decoded.append(decodeText(entry.constData(), entry.size(), coding));
    return decoded;
}

long minorFaults()
{
#ifdef Q_OS_LINUX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Counts the minor page faults of the iterations of one measured block.
class FaultCount
{
public:
    explicit FaultCount(int count) : m_print(count >= 1000000) { }
    FaultCount(const FaultCount &) = delete;
    FaultCount &operator=(const FaultCount &) = delete;
    void start() { m_start = minorFaults(); }
    void iteration() { ++m_iterations; }
    ~FaultCount()
    {
        if (m_print && m_iterations > 0) {
            std::printf("faults: %s %ld\n", QTest::currentDataTag(),
                        (minorFaults() - m_start) / m_iterations);
            std::fflush(stdout);
        }
    }

private:
    bool m_print;
    long m_start = 0;
    long m_iterations = 0;
};

// Reads a runtime list as a reader through the runtime interface must: the
// element, its text into the buffer (the call's return value means nothing),
// the value's own bytes when the text fills the buffer, then decoding.
QStringList readThroughInterface(const ListRYXValue &list, Coding coding)
{
    QStringList texts;
    const int length = list.get_length();
    texts.reserve(length);
    for (int i = 0; i < length; ++i) {
        const RYXValue element = list.get_nth(i);
        char buffer[textBufferSize];
        buffer[0] = '\0';
        ryxval_string_value(element.raw(), textBufferSize, buffer);
        buffer[textBufferSize - 1] = '\0';
        const char *bytes = buffer;
        std::size_t size = std::strlen(buffer);
        if (size == std::size_t(textBufferSize - 1)) {
            if (const char *whole = ryxval_value_data(element.raw())) {
                bytes = whole;
                size = std::strlen(whole);
            }
        }
        texts.append(decodeText(bytes, qsizetype(size), coding));
    }
    return texts;
}

ListRYXValue writeThroughInterface(const QStringList &texts, Coding coding)
{
    ListRYXValue list;
    for (const QString &text : texts)
        list.add_string(encodeText(text, coding).constData());
    return list;
}

ListRYXValue listAt(const ListRYXValue &list, int i)
{
    ListRYXValue element;
    list.get_nth_list(i, &element);
    return element;
}

} // namespace

class BenchLists_ : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reply_data();
    void reply();
    void fresh_data();
    void fresh();
    void read_data();
    void read();
    void save_data();
    void save();

private:
    // Rows for every set with its sizes; the kinds in `asciiOnly` only for
    // the ASCII set.
    static void rows(const char *path, std::initializer_list<const char *> kinds,
                     std::initializer_list<const char *> asciiOnly);
    const QByteArrayList &bytes(const QByteArray &set, const char *kind, int count);
    // One reply row; `full`: the dialog and the floors hold the previous
    // answer of the same names when it comes.
    void replyRow(bool full);

    QComboBox floorCombo;
    std::map<std::tuple<QByteArray, std::string, int>, QByteArrayList> m_bytes;
    QStringList m_decoded;
    QStringList m_decodedQueues;
    QByteArrayList m_encoded;
    ListRYXValue m_written;
    ListRYXValue m_writtenQueues;
    SimSetupData m_record;
};

void BenchLists_::initTestCase()
{
    BenchLists::silenceDebugLines();
    std::printf("floors: %s\n",
                localEightBitIsUtf8() ? "QString::fromLatin1 and toLatin1 for ASCII, "
                                        "QString::fromUtf8 and toUtf8 for the rest (the local "
                                        "8-bit encoding is UTF-8)"
                                      : "QString::fromLatin1 and toLatin1 for ASCII, "
                                        "QString::fromLocal8Bit and toLocal8Bit for the rest (the "
                                        "local 8-bit encoding is not UTF-8)");
    std::fflush(stdout);
    QVERIFY(BenchLists::startPlugin());
    QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(3, 3) }));
    floorCombo.show();
}

void BenchLists_::rows(const char *path, std::initializer_list<const char *> kinds,
                       std::initializer_list<const char *> asciiOnly)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("set");
    QTest::addColumn<int>("count");
    const bool reply = qstrcmp(path, "reply") == 0 || qstrcmp(path, "fresh") == 0;
    // The reply's slope is taken up to a million ASCII names; every reply
    // has a row of 20,000, the size its goal names.
    const std::vector<int> nonAscii =
            reply ? std::vector<int>{ 100, 20000, 100000 } : std::vector<int>{ 100, 10000, 100000 };
    const std::pair<const char *, std::vector<int>> sets[] = {
        { "ascii",
          reply ? std::vector<int>{ 100, 20000, 1000000 }
                : std::vector<int>{ 100, 10000, 100000 } },
        { "latin", nonAscii },
        { "cjk", nonAscii },
        { "long", { 100, 1000, 5000 } },
    };
    const bool shortRun = qEnvironmentVariableIsSet("QELSIM_BENCH_SHORT");
    for (const auto &[set, counts] : sets) {
        // The short run leaves out the Chinese names, which take the same
        // paths as the accented ones.
        if (shortRun && qstrcmp(set, "cjk") == 0)
            continue;
        for (int count : counts) {
            if (shortRun && count == counts.back())
                break;
            for (const char *kind : kinds)
                QTest::addRow("%s %s %s %d", path, kind, set, count)
                        << QString::fromLatin1(kind) << QByteArray(set) << count;
            if (qstrcmp(set, "ascii") == 0) {
                for (const char *kind : asciiOnly)
                    QTest::addRow("%s %s %s %d", path, kind, set, count)
                            << QString::fromLatin1(kind) << QByteArray(set) << count;
            }
        }
    }
}

const QByteArrayList &BenchLists_::bytes(const QByteArray &set, const char *kind, int count)
{
    auto &entries = m_bytes[{ set, kind, count }];
    if (entries.isEmpty() && count > 0)
        entries = BenchLists::names(set, kind, count);
    return entries;
}

void BenchLists_::reply_data()
{
    rows("reply", { "ours", "interface", "floor" }, { "refill" });
}

void BenchLists_::reply()
{
    replyRow(true);
}

void BenchLists_::fresh_data()
{
    rows("fresh", { "ours", "interface", "floor" }, { "refill" });
}

void BenchLists_::fresh()
{
    replyRow(false);
}

void BenchLists_::replyRow(bool full)
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, set);
    QFETCH(int, count);
    const Coding coding = codingOf(set);
    const QByteArrayList &names = bytes(set, "node", count);
    const QString selection = decodeText(names.value(1).constData(), names.value(1).size(), coding);
    // What each side holds when the measured answer comes: the same answer
    // before it, or nothing (a dialog of 3 hosts, empty floors).
    const auto before = [full](auto &&answer) {
        if (full)
            answer();
    };
    FaultCount faults(count);
    // Every row starts from the same memory: what the rows before it left
    // held (a dialog of N names, a floor's list) is let go first, so that
    // each side allocates from the same free memory.
    // The dialog holds the selection the reply reconciles with.
    QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(3, 3, set) }));
    m_decoded = QStringList();
    floorCombo.clear();
    if (kind == QLatin1String("ours")) {
        const ListRYXValue reply = BenchLists::ryxList(names);
        auto *combo = qelSimDlgsPlugin->simSetupDialog()->findChild<QComboBox *>(
                QStringLiteral("defaultRemoteHostCombo"));
        QVERIFY(combo);
        before([&] { ryxhost::callCommand(hostReplyCommand, { reply }); });
        faults.start();
        MEASURED(full)
        {
            ryxhost::callCommand(hostReplyCommand, { reply });
            faults.iteration();
        }
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentText(), selection);
    } else if (kind == QLatin1String("interface")) {
        const ListRYXValue reply = BenchLists::ryxList(names);
        before([&] { m_decoded = readThroughInterface(reply, coding); });
        faults.start();
        MEASURED(full)
        {
            m_decoded = readThroughInterface(reply, coding);
            faults.iteration();
        }
        QCOMPARE(m_decoded.size(), count);
        QCOMPARE(m_decoded.value(1), selection);
    } else if (kind == QLatin1String("floor")) {
        before([&] { m_decoded = decode(names, coding); });
        faults.start();
        MEASURED(full)
        {
            m_decoded = decode(names, coding);
            faults.iteration();
        }
        QCOMPARE(m_decoded.size(), count);
    } else {
        const auto refill = [&] {
            m_decoded = decode(names, coding);
            floorCombo.clear();
            floorCombo.addItems(m_decoded);
            floorCombo.setCurrentIndex(floorCombo.findText(selection));
        };
        before(refill);
        faults.start();
        MEASURED(full)
        {
            refill();
            faults.iteration();
        }
        QCOMPARE(floorCombo.currentText(), selection);
    }
}

void BenchLists_::read_data()
{
    rows("read", { "ours", "interface", "floor" }, {});
}

void BenchLists_::read()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, set);
    QFETCH(int, count);
    if (kind == QLatin1String("ours")) {
        const ListRYXValue list = BenchLists::setupList(count, count, set);
        QBENCHMARK {
            m_record.readFromRyxList(list);
        }
        QCOMPARE(m_record.queueList().size(), count);
    } else if (kind == QLatin1String("interface")) {
        const ListRYXValue list = BenchLists::setupList(count, count, set);
        QBENCHMARK {
            m_decoded = readThroughInterface(listAt(listAt(list, 2), 3), codingOf(set));
            m_decodedQueues = readThroughInterface(listAt(listAt(list, 3), 9), codingOf(set));
        }
        QCOMPARE(m_decoded.size(), count);
        QCOMPARE(m_decodedQueues.size(), count);
    } else {
        const QByteArrayList &hosts = bytes(set, "node", count);
        const QByteArrayList &queues = bytes(set, "queue", count);
        QBENCHMARK {
            m_decoded = decode(hosts, codingOf(set));
            m_decodedQueues = decode(queues, codingOf(set));
        }
        QCOMPARE(m_decodedQueues.size(), count);
    }
}

void BenchLists_::save_data()
{
    rows("save", { "ours", "interface", "floor" }, {});
}

void BenchLists_::save()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, set);
    QFETCH(int, count);
    if (kind == QLatin1String("ours")) {
        QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(count, count, set) }));
        auto *box = qelSimDlgsPlugin->simSetupDialog()->findChild<QDialogButtonBox *>(
                QStringLiteral("buttonBox"));
        QVERIFY(box);
        QAbstractButton *apply = box->button(QDialogButtonBox::Apply);
        QVERIFY(apply);
        int sent = 0;
        ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                             [&sent](const std::vector<RYXValue> &) {
                                 ++sent;
                                 return RYXValue();
                             });
        QBENCHMARK {
            apply->click();
        }
        QVERIFY(sent > 0);
    } else {
        const Coding coding = codingOf(set);
        const QStringList hosts = decode(bytes(set, "node", count), coding);
        const QStringList queues = decode(bytes(set, "queue", count), coding);
        if (kind == QLatin1String("interface")) {
            QBENCHMARK {
                m_written = writeThroughInterface(hosts, coding);
                m_writtenQueues = writeThroughInterface(queues, coding);
            }
            QCOMPARE(m_writtenQueues.get_length(), count);
        } else {
            QBENCHMARK {
                QByteArrayList encoded;
                encoded.reserve(2 * count);
                for (const QString &host : hosts)
                    encoded.append(encodeText(host, coding));
                for (const QString &queue : queues)
                    encoded.append(encodeText(queue, coding));
                m_encoded = std::move(encoded);
            }
            QCOMPARE(m_encoded.size(), 2 * count);
        }
    }
}

QTEST_MAIN(BenchLists_)
#include "bench_lists.moc"
