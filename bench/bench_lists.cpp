// SPDX-License-Identifier: BSD-3-Clause
// The list paths beside their floors, in the same binary, for four sets of
// names (BenchLists::names: ASCII, accented Latin, Chinese, and texts longer
// than the 2048-byte buffer):
//   reply: a host list answer through the command table (decode, reconcile,
//          combo refill);
//   read:  the setup list reader with N hosts and N queues;
//   save:  Apply in the setup dialog (widgets back into the record, the list
//          built and handed to the save callback).
// Beside each, two floors that produce the same output:
//   interface: what any reader through the runtime interface pays: get each
//          element, read its text into a 2048-byte buffer (a text that fills
//          it whole from the value), decode it into a QStringList; for save,
//          encode each entry and append it to a runtime list;
//   floor: plain decoding of the same bytes into a QStringList (for save,
//          plain encoding of the texts to bytes).
// The floors decode and encode with QString::fromUtf8 and toUtf8 where the
// local 8-bit encoding is UTF-8 (they then give what fromLocal8Bit and
// toLocal8Bit give), with fromLocal8Bit and toLocal8Bit elsewhere; the first
// line the program prints says which. The reply of ASCII names also has a
// plain clear() + addItems() refill of a combo box ("refill").
// Row tags are "<path> <kind> <set> <N>"; scripts/bench.sh pairs them.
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

#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace {

const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const hostReplyCommand = "zedazo_deSetup_provideClusterHostData";
constexpr int textBufferSize = 2048;

QString decodeText(const char *bytes, qsizetype length)
{
    if (localEightBitIsUtf8())
        return QString::fromUtf8(bytes, int(length));
    return QString::fromLocal8Bit(bytes, int(length));
}

QByteArray encodeText(const QString &text)
{
    return localEightBitIsUtf8() ? text.toUtf8() : text.toLocal8Bit();
}

QStringList decode(const QByteArrayList &entries)
{
    QStringList decoded;
    decoded.reserve(entries.size());
    for (const QByteArray &entry : entries)
        decoded.append(decodeText(entry.constData(), entry.size()));
    return decoded;
}

// Reads a runtime list as a reader through the runtime interface must: the
// element, its text into the buffer (the call's return value means nothing),
// the value's own bytes when the text fills the buffer, then decoding.
QStringList readThroughInterface(const ListRYXValue &list)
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
        texts.append(decodeText(bytes, qsizetype(size)));
    }
    return texts;
}

ListRYXValue writeThroughInterface(const QStringList &texts)
{
    ListRYXValue list;
    for (const QString &text : texts)
        list.add_string(encodeText(text).constData());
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
                localEightBitIsUtf8() ? "QString::fromUtf8 and toUtf8 (the local 8-bit encoding is "
                                        "UTF-8)"
                                      : "QString::fromLocal8Bit and toLocal8Bit (the local 8-bit "
                                        "encoding is not UTF-8)");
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
    const bool reply = qstrcmp(path, "reply") == 0;
    // The reply's slope is taken up to a million ASCII names; the non-ASCII
    // reply has a row of 20,000, the size its goal names.
    const std::vector<int> nonAscii =
            reply ? std::vector<int>{ 100, 20000, 100000 } : std::vector<int>{ 100, 10000, 100000 };
    const std::pair<const char *, std::vector<int>> sets[] = {
        { "ascii",
          reply ? std::vector<int>{ 100, 10000, 1000000 }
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
    QFETCH(QString, kind);
    QFETCH(QByteArray, set);
    QFETCH(int, count);
    const QByteArrayList &names = bytes(set, "node", count);
    const QString selection = decodeText(names.value(1).constData(), names.value(1).size());
    if (kind == QLatin1String("ours")) {
        // The dialog holds the selection the reply reconciles with.
        QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(3, 3, set) }));
        const ListRYXValue reply = BenchLists::ryxList(names);
        auto *combo = qelSimDlgsPlugin->simSetupDialog()->findChild<QComboBox *>(
                QStringLiteral("defaultRemoteHostCombo"));
        QVERIFY(combo);
        QBENCHMARK {
            ryxhost::callCommand(hostReplyCommand, { reply });
        }
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentText(), selection);
    } else if (kind == QLatin1String("interface")) {
        const ListRYXValue reply = BenchLists::ryxList(names);
        QBENCHMARK {
            m_decoded = readThroughInterface(reply);
        }
        QCOMPARE(m_decoded.size(), count);
        QCOMPARE(m_decoded.value(1), selection);
    } else if (kind == QLatin1String("floor")) {
        QBENCHMARK {
            m_decoded = decode(names);
        }
        QCOMPARE(m_decoded.size(), count);
    } else {
        QBENCHMARK {
            m_decoded = decode(names);
            floorCombo.clear();
            floorCombo.addItems(m_decoded);
            floorCombo.setCurrentIndex(floorCombo.findText(selection));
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
            m_decoded = readThroughInterface(listAt(listAt(list, 2), 3));
            m_decodedQueues = readThroughInterface(listAt(listAt(list, 3), 9));
        }
        QCOMPARE(m_decoded.size(), count);
        QCOMPARE(m_decodedQueues.size(), count);
    } else {
        const QByteArrayList &hosts = bytes(set, "node", count);
        const QByteArrayList &queues = bytes(set, "queue", count);
        QBENCHMARK {
            m_decoded = decode(hosts);
            m_decodedQueues = decode(queues);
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
        const QStringList hosts = decode(bytes(set, "node", count));
        const QStringList queues = decode(bytes(set, "queue", count));
        if (kind == QLatin1String("interface")) {
            QBENCHMARK {
                m_written = writeThroughInterface(hosts);
                m_writtenQueues = writeThroughInterface(queues);
            }
            QCOMPARE(m_writtenQueues.get_length(), count);
        } else {
            QBENCHMARK {
                QByteArrayList encoded;
                encoded.reserve(2 * count);
                for (const QString &host : hosts)
                    encoded.append(encodeText(host));
                for (const QString &queue : queues)
                    encoded.append(encodeText(queue));
                m_encoded = std::move(encoded);
            }
            QCOMPARE(m_encoded.size(), 2 * count);
        }
    }
}

QTEST_MAIN(BenchLists_)
#include "bench_lists.moc"
