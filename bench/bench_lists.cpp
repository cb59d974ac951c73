// SPDX-License-Identifier: BSD-3-Clause
// The list paths beside their floors, in the same binary:
//   reply: a host list answer through the command table (decode, reconcile,
//          combo refill) against decoding the names into a QStringList, and
//          against a plain clear() + addItems() refill of a combo box;
//   read:  the setup list reader with N hosts and N queues against decoding
//          their 2N texts;
//   save:  Apply in the setup dialog (widgets back into the record, the list
//          built and handed to the save callback) against encoding the 2N
//          entries to bytes.
// Row tags are "<path> <ours|floor|refill> <N>"; scripts/bench.sh pairs them.
// With QELSIM_BENCH_SHORT set, the largest N of each path is left out.

#include "benchlists.h"
#include "qelsimdlgsplugin.h"
#include "qelsimsetup.h"
#include "ryxhost.h"
#include "simsetupdata.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include <iterator>
#include <map>

namespace {

const char *const setupCommand = "zedazo_deSetup_call_dialog";
const char *const hostReplyCommand = "zedazo_deSetup_provideClusterHostData";

QStringList decode(const QByteArrayList &entries)
{
    QStringList decoded;
    decoded.reserve(entries.size());
    for (const QByteArray &entry : entries)
        decoded.append(QString::fromLocal8Bit(entry.constData(), int(entry.size())));
    return decoded;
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
    static void rows(const char *path, std::initializer_list<const char *> kinds,
                     std::initializer_list<int> counts);
    const QByteArrayList &bytes(const char *prefix, int count);

    QComboBox floorCombo;
    std::map<std::pair<std::string, int>, QByteArrayList> m_bytes;
    QStringList m_decoded;
    QStringList m_decodedQueues;
    QByteArrayList m_encoded;
    SimSetupData m_record;
};

void BenchLists_::initTestCase()
{
    BenchLists::silenceDebugLines();
    QVERIFY(BenchLists::startPlugin());
    QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(3, 3) }));
    floorCombo.show();
}

void BenchLists_::rows(const char *path, std::initializer_list<const char *> kinds,
                       std::initializer_list<int> counts)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    const bool shortRun = qEnvironmentVariableIsSet("QELSIM_BENCH_SHORT");
    for (int count : counts) {
        if (shortRun && count == *std::prev(counts.end()))
            break;
        for (const char *kind : kinds)
            QTest::addRow("%s %s %d", path, kind, count) << QString::fromLatin1(kind) << count;
    }
}

const QByteArrayList &BenchLists_::bytes(const char *prefix, int count)
{
    auto &entries = m_bytes[{ prefix, count }];
    if (entries.isEmpty() && count > 0)
        entries = BenchLists::names(prefix, count);
    return entries;
}

void BenchLists_::reply_data()
{
    rows("reply", { "ours", "floor", "refill" }, { 100, 10000, 1000000 });
}

void BenchLists_::reply()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    const QByteArrayList &names = bytes("node", count);
    const QString selection = QStringLiteral("node1");
    if (kind == QLatin1String("ours")) {
        const ListRYXValue reply = BenchLists::ryxList(names);
        auto *combo = qelSimDlgsPlugin->simSetupDialog()->findChild<QComboBox *>(
                QStringLiteral("defaultRemoteHostCombo"));
        QVERIFY(combo);
        QBENCHMARK {
            ryxhost::callCommand(hostReplyCommand, { reply });
        }
        QCOMPARE(combo->count(), count);
        QCOMPARE(combo->currentText(), selection);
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
    rows("read", { "ours", "floor" }, { 100, 10000, 100000 });
}

void BenchLists_::read()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    if (kind == QLatin1String("ours")) {
        const ListRYXValue list = BenchLists::setupList(count, count);
        QBENCHMARK {
            m_record.readFromRyxList(list);
        }
        QCOMPARE(m_record.queueList().size(), count);
    } else {
        const QByteArrayList &hosts = bytes("node", count);
        const QByteArrayList &queues = bytes("queue", count);
        QBENCHMARK {
            m_decoded = decode(hosts);
            m_decodedQueues = decode(queues);
        }
        QCOMPARE(m_decodedQueues.size(), count);
    }
}

void BenchLists_::save_data()
{
    rows("save", { "ours", "floor" }, { 100, 10000, 100000 });
}

void BenchLists_::save()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    if (kind == QLatin1String("ours")) {
        QVERIFY(ryxhost::callCommand(setupCommand, { BenchLists::setupList(count, count) }));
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
        const SimSetupData record = [&] {
            SimSetupData r;
            r.setRemoteHostList(decode(bytes("node", count)));
            r.setQueueList(decode(bytes("queue", count)));
            return r;
        }();
        QBENCHMARK {
            QByteArrayList encoded;
            encoded.reserve(2 * count);
            for (const QString &host : record.remoteHostList())
                encoded.append(host.toLocal8Bit());
            for (const QString &queue : record.queueList())
                encoded.append(queue.toLocal8Bit());
            m_encoded = std::move(encoded);
        }
        QCOMPARE(m_encoded.size(), 2 * count);
    }
}

QTEST_MAIN(BenchLists_)
#include "bench_lists.moc"
