// SPDX-License-Identifier: BSD-3-Clause
// The setup record: selections kept consistent with their lists, the host's
// settings list read and written, and the host and queue replies.

#include "capturedstderr.h"
#include "rawvalues.h"
#include "settingslist.h"
#include "setuplist.h"
#include "simsetupdata.h"

#include "ryx.h"
#include "ryxhost.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// Passes a host list through a fresh record: read in, written out again and parsed back into a
// SetupList. The difference between the input and the result is then what reading and writing
// changed. No reconcile is called here, so a selection that comes back altered was altered on that
// path.
SetupList roundTrip(const ListRYXValue &hostList)
{
    SimSetupData record;
    record.readFromRyxList(hostList);
    SetupList back{ -1 };
    SetupList::fromRyx(record.toRyxList(), &back);
    return back;
}

// Takes the leading elements from the list of a default SetupList, which has five, and fills up
// with integer zeros. Length 4 therefore lacks the last group, length 5 is the whole list, and
// length 6 has a stray 0 behind it.
ListRYXValue topListOfLength(int length)
{
    const ListRYXValue full = SetupList().toRyx();
    ListRYXValue list;
    for (int i = 0; i < length; ++i)
        list.add_value(i < full.get_length() ? full.get_nth(i) : ryxhost::makeInteger(0));
    return list;
}

} // namespace

// Most tests follow one path: a SetupList or raw values make the host's list, a new SimSetupData
// reads it, setters or replies change it, and toRyxList() gives the list to check. It is checked
// as a SetupList where the settings matter and as a RawValues dump where the bytes do. Tests with
// a _data function run once for every row. The record is local to its test, while the callbacks
// set through ryxhost are shared, which is why init() comes first.
class TestSetupData : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void shouldReconcileSelectionWithItsList_data();
    void shouldReconcileSelectionWithItsList();

    void shouldKeepOneEntryPerElement();
    void shouldReadTextsOfAnyLength_data();
    void shouldReadTextsOfAnyLength();

    void shouldPlaceEverySettingWhereTheHostHasIt();
    void shouldSendBackWhatWasRead_data();
    void shouldSendBackWhatWasRead();
    void shouldAlwaysOfferTheSingleJobType();
    void shouldStartNumbersAtZeroWhenElementsAreMissing();
    void shouldReportAWrongLengthOnce_data();
    void shouldReportAWrongLengthOnce();

    void shouldCallTheSaveCallbackWithTheList();
    void shouldSurviveASaveCallbackThatDestroysTheRecord();

    void shouldReplaceListsFromReplies_data();
    void shouldReplaceListsFromReplies();

    void shouldSendBackTheBytesThatCame_data();
    void shouldSendBackTheBytesThatCame();
    void shouldKeepTheBytesOfEachEntryWhereverItGoes_data();
    void shouldKeepTheBytesOfEachEntryWhereverItGoes();
    void shouldEncodeOnlyWhatChanged();
    void shouldRefuseATextTooLongToHold();
    void shouldCompareTextsByTheirBytes_data();
    void shouldCompareTextsByTheirBytes();
    void shouldDecodeAndEncodeAsTheLocalEncodingDoes_data();
    void shouldDecodeAndEncodeAsTheLocalEncodingDoes();
};

void TestSetupData::init()
{
    // Qt Test runs init() before each test function and each data row. The callbacks set further
    // down capture locals of their test by reference, so they must not be called once that test
    // has returned.
    ryxhost::reset();
}

void TestSetupData::shouldReconcileSelectionWithItsList_data()
{
    QTest::addColumn<bool>("hosts"); // the remote host and its list, else the queue and its list
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("expected");
    // Where the selection stands in its list after the reconcile.
    QTest::addColumn<int>("index");

    const QStringList queues = { "short", "long", "gpu" };
    QTest::newRow("listed stays") << false << queues << "long"
                                  << "long" << 1;
    QTest::newRow("unlisted becomes the first") << false << queues << "huge"
                                                << "short" << 0;
    QTest::newRow("other letter case is not listed") << false << queues << "LONG"
                                                     << "short" << 0;
    // With nothing to choose from, the selection becomes empty and its index -1, which is also
    // what indexOf gives for an entry it does not find.
    QTest::newRow("empty list empties the selection") << false << QStringList() << "long"
                                                      << "" << -1;
    QTest::newRow("empty selection is not listed") << false << queues << ""
                                                   << "short" << 0;
    // An empty selection counts as listed when the list itself has an empty entry: in { "a", "" }
    // it is found at 1 and stays, while in the row before it falls to the first entry.
    QTest::newRow("empty selection with an empty entry") << false << QStringList{ "a", "" } << ""
                                                         << "" << 1;
    // Nothing is trimmed before the comparison: " long" is another text than "long", so the
    // selection falls to "short".
    QTest::newRow("blanks count") << false << queues << " long"
                                  << "short" << 0;
    // Of two equal entries the earlier one is meant, so the index is 1 and not 2, as with
    // QStringList::indexOf.
    QTest::newRow("duplicates: the first place") << false << QStringList{ "a", "b", "b" } << "b"
                                                 << "b" << 1;
    const QStringList hosts = { "node01", "node02" };
    QTest::newRow("hosts: listed stays") << true << hosts << "node02"
                                         << "node02" << 1;
    QTest::newRow("hosts: other letter case is not listed") << true << hosts << "Node02"
                                                            << "node01" << 0;
    QTest::newRow("hosts: empty list empties the selection") << true << QStringList() << "node02"
                                                             << "" << -1;
}

// A selection, its list and the rule that keeps them consistent.
struct SelectionRule
{
    // Pointers to members let one test body take the remote host and the queue through the same
    // steps. All six of a rule must belong to the same selection, or the test would set one list
    // and check another.
    void (SimSetupData::*setList)(QStringList);
    void (SimSetupData::*select)(QString);
    void (SimSetupData::*reconcile)();
    QString (SimSetupData::*selected)() const;
    QStringList (SimSetupData::*list)() const;
    int (SimSetupData::*index)() const;
};

// Each rule changes its own selection only.
void TestSetupData::shouldReconcileSelectionWithItsList()
{
    QFETCH(bool, hosts);
    QFETCH(QStringList, list);
    QFETCH(QString, selection);
    QFETCH(QString, expected);
    QFETCH(int, index);

    const SelectionRule remoteHost = {
        &SimSetupData::setRemoteHostList,   &SimSetupData::setRemoteHost,
        &SimSetupData::reconcileRemoteHost, &SimSetupData::remoteHost,
        &SimSetupData::remoteHostList,      &SimSetupData::remoteHostIndex
    };
    const SelectionRule queue = { &SimSetupData::setQueueList,   &SimSetupData::setQueue,
                                  &SimSetupData::reconcileQueue, &SimSetupData::queue,
                                  &SimSetupData::queueList,      &SimSetupData::queueIndex };
    const SelectionRule &tested = hosts ? remoteHost : queue;
    const SelectionRule &other = hosts ? queue : remoteHost;

    SimSetupData record;
    (record.*tested.setList)(list);
    (record.*tested.select)(selection);
    (record.*other.select)(QStringLiteral("untouched"));
    // The index must be right before any reconcile too: 1 for "long" among the queues, -1 for
    // "huge", which is not there yet replaced.
    QCOMPARE((record.*tested.index)(), int(list.indexOf(selection)));
    (record.*tested.reconcile)();
    QCOMPARE((record.*tested.selected)(), expected);
    QCOMPARE((record.*tested.list)(), list);
    QCOMPARE((record.*tested.index)(), index);
    // The other selection was set to a text that is in no list given here. A reconcile that
    // reached beyond its own selection would have emptied or replaced it.
    QCOMPARE((record.*other.selected)(), QStringLiteral("untouched"));

    // A change after the reconcile is not answered from what it found.
    (record.*tested.setList)(QStringList{ "other" } + list);
    // An entry put in front moves the others up by one: "long", found at 1 by the reconcile, is
    // now at 2. A remembered index has to be dropped when the list changes. In the rows with an
    // empty list the selection is still empty and the new list has no empty entry, so the index
    // stays -1.
    QCOMPARE((record.*tested.index)(),
             int((record.*tested.list)().indexOf((record.*tested.selected)())));
    (record.*tested.select)(QStringLiteral("other"));
    // Here the selection alone changes, and the index must follow that as well: "other" is the
    // first entry now.
    QCOMPARE((record.*tested.index)(), 0);
}

// Entries must stay at the places of their elements, so nothing is skipped or merged: the number
// reads as its decimal text, the nested list as an empty text, and the second "node01" stays at 4.
void TestSetupData::shouldKeepOneEntryPerElement()
{
    ListRYXValue list;
    list.add_string("node01");
    list.add_string("");
    list.add_int(42);
    list.add_value(ListRYXValue());
    list.add_string("node01");
    QCOMPARE(SimSetupData::toStringList(list), QStringList({ "node01", "", "42", "", "node01" }));
    QCOMPARE(SimSetupData::toStringList(ListRYXValue()), QStringList());
}

void TestSetupData::shouldReadTextsOfAnyLength_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QString("/scratch/anna");
    QTest::newRow("non-ascii") << QString::fromUtf8("/home/jürgen/qel");
    // 2047 bytes and the terminating zero just fill a buffer of 2048 bytes; the 2048 bytes of the
    // next row are the first length that no longer fits one.
    QTest::newRow("2047 bytes") << QString(2047, QLatin1Char('a'));
    QTest::newRow("2048 bytes") << QString(2048, QLatin1Char('b'));
    QTest::newRow("5000 characters") << QString(5000, QLatin1Char('c'));
    // Characters and bytes differ here: 3000 characters take 6000 bytes in UTF-8, so a length
    // counted in characters would cut the text in half.
    QTest::newRow("long non-ascii") << QString(3000, QChar(0x00fc));
}

void TestSetupData::shouldReadTextsOfAnyLength()
{
    QFETCH(QString, text);
    // The host's texts are in the local 8-bit encoding: UTF-8 on Linux, the
    // ANSI code page (1252 under Wine) on Windows.
    const RYXValue value = ryxhost::makeString(text.toLocal8Bit().toStdString());
    QCOMPARE(SettingsList::readText(value).text(), text);
}

// The places of the settings, written out as the host has them: the record
// and the tests' list builder share one definition of the places, so a
// setting put at another place would go unnoticed by a round trip.
void TestSetupData::shouldPlaceEverySettingWhereTheHostHasIt()
{
    // The dump has no blanks, and the adjacent raw strings join into one text. At the top stand a
    // number and four groups of 1, 4, 12 and 8 elements; the remote hosts and the queues are lists
    // nested once more, inside the second and third group. A setting that moves on purpose has to
    // be moved here by hand.
    const QByteArray hostList =
            R"([2,[1],["/home/anna/qel_tmp/local","/scratch/anna/remote","node02",)"
            R"(["node01","node02","node03"]],[0,"/home/anna/qel_tmp/netlists",)"
            R"("/cluster/anna/sim","anna",2,"anna@example.org",1,"submit01","long",)"
            R"(["short","long","gpu"],0,"mem=4G"],["tran_sweep",1,"12:00","['j1','j2']",1,)"
            R"("2h",0,"notify-send done"]])";
    const ListRYXValue built = SetupList().toRyx();
    // The builder is held against the written-out list before the record is, so a failure tells
    // which of the two has a setting at another place.
    QCOMPARE(RawValues::dump(built), hostList);
    SimSetupData record;
    record.readFromRyxList(built);
    QCOMPARE(RawValues::dump(record.toRyxList()), hostList);
}

void TestSetupData::shouldSendBackWhatWasRead_data()
{
    QTest::addColumn<SetupList>("host");
    QTest::addColumn<SetupList>("expected");

    const SetupList typical;
    QTest::newRow("typical list") << typical << typical;

    SetupList checks = typical;
    // A check state other than 0 comes back as 2: both the 1 and the -7 do, and the third state is
    // 2 already.
    checks.emailNotificationState = 1;
    checks.resourceStringState = -7;
    checks.shellCmdAtFinishState = 2;
    SetupList checked = checks;
    checked.emailNotificationState = 2;
    checked.resourceStringState = 2;
    QTest::newRow("nonzero check states come back as checked") << checks << checked;

    SetupList zeroModes = typical;
    // A 0 is turned into 1 for these two modes. It is no general rule for numbers: in the next row
    // a submit mode of 0 comes back as 0.
    zeroModes.startMode = 0;
    zeroModes.expireMode = 0;
    SetupList oneModes = typical;
    oneModes.startMode = 1;
    oneModes.expireMode = 1;
    QTest::newRow("start and expire mode 0 come back as 1") << zeroModes << oneModes;

    SetupList odd = typical;
    // Numbers are not forced into a range. Values such as a start mode of 7 or a process mode of
    // -1 go back as they came, so the host loses nothing by an unchanged save.
    odd.simulationMode = 9;
    odd.processMode = -1;
    odd.submitMode = 0;
    odd.startMode = 7;
    odd.expireMode = 3;
    QTest::newRow("numbers out of range come back as they came") << odd << odd;

    SetupList typeIndex = typical;
    // The 5 is expected to be lost: the test sets the expected index to 0 for every row, whatever
    // the host sent.
    typeIndex.simulationTypeIndex = 5;
    QTest::newRow("the simulation type index is not read") << typeIndex << typical;

    SetupList strayHost = typical;
    // "elsewhere" is in no list and "Long" differs from "long" by its case, so both count as
    // unlisted and give way to "node01" and "short".
    strayHost.remoteHost = "elsewhere";
    strayHost.queue = "Long";
    SetupList firstHost = typical;
    firstHost.remoteHost = "node01";
    firstHost.queue = "short";
    QTest::newRow("unlisted selections become the first entry") << strayHost << firstHost;

    SetupList noHosts = typical;
    noHosts.remoteHostList.clear();
    noHosts.queueList.clear();
    SetupList noSelection = noHosts;
    noSelection.remoteHost.clear();
    noSelection.queue.clear();
    QTest::newRow("empty lists empty the selections") << noHosts << noSelection;

    SetupList emptyEntries = typical;
    // An empty entry is neither dropped nor moved. The selections "node02" and "long" are still
    // listed among them, at 2 and 1, so they stay too.
    emptyEntries.remoteHostList = QStringList{ "node01", "", "node02" };
    emptyEntries.queueList = QStringList{ "", "long", "" };
    QTest::newRow("empty entries stay in place") << emptyEntries << emptyEntries;

    SetupList empties;
    for (QString *text :
         { &empties.tempLocalDir, &empties.tempRemoteDir, &empties.remoteHost,
           &empties.tempLocalDirDistributed, &empties.tempRemoteDirDistributed, &empties.submitUser,
           &empties.emailAddress, &empties.submitHostPort, &empties.queue, &empties.resourceString,
           &empties.jobName, &empties.startAtTime, &empties.startAfterJobs, &empties.expireAtTime,
           &empties.shellCmdAtFinish })
        text->clear();
    // The lists have to be emptied along with the selections: with entries left in them, the empty
    // selections would come back as "node01" and "short".
    empties.remoteHostList.clear();
    empties.queueList.clear();
    QTest::newRow("all texts empty") << empties << empties;

    SetupList foreign = typical;
    foreign.tempLocalDir = QString::fromUtf8("/home/jürgen/qel");
    foreign.submitUser = QString::fromUtf8("björk");
    foreign.remoteHostList = QStringList{ QString::fromUtf8("knoten-ä"), "node02" };
    foreign.jobName = QString::fromUtf8("シミュレーション");
    foreign.shellCmdAtFinish = QString::fromUtf8("echo 'fertig' # ✓");
    QTest::newRow("non-ascii texts unchanged") << foreign << foreign;

    SetupList longTexts = typical;
    longTexts.tempRemoteDir = QString(5000, QLatin1Char('r'));
    longTexts.resourceString = QString(4096, QLatin1Char('s'));
    // The selected queue "long" stays in the list next to the long entry; otherwise the selection
    // would change and the row would not come back unchanged.
    longTexts.queueList = QStringList{ QString(3000, QLatin1Char('q')), "long" };
    QTest::newRow("texts longer than 2048 bytes unchanged") << longTexts << longTexts;
}

void TestSetupData::shouldSendBackWhatWasRead()
{
    QFETCH(SetupList, host);
    QFETCH(SetupList, expected);
    // What the reader does not read goes back as 0, the index's start value.
    expected.simulationTypeIndex = 0;
    QCOMPARE(roundTrip(host.toRyx()), expected);
}

void TestSetupData::shouldAlwaysOfferTheSingleJobType()
{
    // The list of types is empty in a new record and is filled by reading. It is replaced and not
    // added to: "Batch", set beforehand, is gone afterwards.
    SimSetupData record;
    QCOMPARE(record.simulationTypeList(), QStringList());
    record.setSimulationTypeList({ "Batch" });
    record.readFromRyxList(SetupList().toRyx());
    QCOMPARE(record.simulationTypeList(), QStringList{ "Single Job" });

    SimSetupData fromNothing;
    // Even an empty list yields the one type. A list of length 0 is reported on stderr, so the
    // message is captured to keep it out of the test's output; its wording is checked in
    // shouldReportAWrongLengthOnce().
    capturedStderr([&] { fromNothing.readFromRyxList(ListRYXValue()); });
    QCOMPARE(fromNothing.simulationTypeList(), QStringList{ "Single Job" });
}

void TestSetupData::shouldStartNumbersAtZeroWhenElementsAreMissing()
{
    // Sub-lists of the wrong kind, a text where a number belongs, nothing at all.
    ListRYXValue list;
    // The list has the right five elements at the top, but of the wrong kinds: a text for the
    // simulation mode, a number for the first group, an empty second group, a third with two
    // elements and a text for the last. The text "2" must not be taken for the number 2.
    list.add_string("2");
    list.add_int(1);
    list.add_value(ListRYXValue());
    ListRYXValue distributed;
    distributed.add_int(3);
    // The second element of this short group is the one setting that can be read; the 3 before it
    // is the simulation type index, which is not read.
    distributed.add_string("x");
    list.add_value(distributed);
    list.add_string("job");

    SimSetupData record;
    capturedStderr([&] { record.readFromRyxList(list); });
    SetupList sent{ -1 };
    // However broken the input was, the list written out must be one that SetupList can parse
    // again.
    QVERIFY(SetupList::fromRyx(record.toRyxList(), &sent));
    SetupList expected;
    // Start and expire mode are 0 here as well. A 0 that the host sends comes back as 1, but a
    // mode with no number to read keeps the start value 0, so the two cases must not be merged.
    for (int *number :
         { &expected.simulationMode, &expected.processMode, &expected.simulationTypeIndex,
           &expected.emailNotificationState, &expected.submitMode, &expected.resourceStringState,
           &expected.startMode, &expected.expireMode, &expected.shellCmdAtFinishState })
        *number = 0;
    for (QString *text :
         { &expected.tempLocalDir, &expected.tempRemoteDir, &expected.remoteHost,
           &expected.tempRemoteDirDistributed, &expected.submitUser, &expected.emailAddress,
           &expected.submitHostPort, &expected.queue, &expected.resourceString, &expected.jobName,
           &expected.startAtTime, &expected.startAfterJobs, &expected.expireAtTime,
           &expected.shellCmdAtFinish })
        text->clear();
    // What precedes the end of a short group is still read, so "x" arrives while the settings
    // after it are empty.
    expected.tempLocalDirDistributed = "x";
    expected.remoteHostList.clear();
    expected.queueList.clear();
    QCOMPARE(sent, expected);
}

void TestSetupData::shouldReportAWrongLengthOnce_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("message");
    const QByteArray text("Wrong number of Qelion Sim Setup parameters.");
    QTest::newRow("0") << 0 << text;
    // Four elements leave out the last group only. The queue is in the fourth element, so from
    // this length on the test also expects "long" to have been read in spite of the message.
    QTest::newRow("4") << 4 << text;
    QTest::newRow("5") << 5 << QByteArray();
    QTest::newRow("6") << 6 << text;
}

void TestSetupData::shouldReportAWrongLengthOnce()
{
    QFETCH(int, length);
    QFETCH(QByteArray, message);

    SimSetupData record;
    const QByteArray written =
            capturedStderr([&] { record.readFromRyxList(topListOfLength(length)); });
    // The whole output is compared, so a message written twice fails, and so does one written for
    // the right length, 5, where nothing is expected.
    QCOMPARE(written, message);
    // The elements that are there are read all the same.
    if (length >= 4)
        QCOMPARE(record.queue(), QString("long"));
}

void TestSetupData::shouldCallTheSaveCallbackWithTheList()
{
    std::vector<std::vector<RYXValue>> calls;
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb",
                         [&calls](const std::vector<RYXValue> &args) {
                             calls.push_back(args);
                             // The callback returns 1 while sendToHost() is expected to return 0:
                             // what the host's function returns is not passed on as the result.
                             return ryxhost::makeInteger(1);
                         });
    SetupList host;
    host.simulationMode = 3;
    SimSetupData record;
    record.readFromRyxList(host.toRyx());
    record.setSimulationTypeIndex(0);
    QCOMPARE(record.sendToHost(), 0);

    QCOMPARE(calls.size(), std::size_t(1));
    // The settings travel as a single argument, the whole nested list, and not as one argument per
    // setting.
    QCOMPARE(calls[0].size(), std::size_t(1));
    SetupList sent{ -1 };
    QVERIFY(SetupList::fromRyx(calls[0][0], &sent));
    QCOMPARE(sent, host);
}

void TestSetupData::shouldSurviveASaveCallbackThatDestroysTheRecord()
{
    // Allocated with new because the callback deletes it while sendToHost() is still running on
    // it.
    auto *record = new SimSetupData;
    record->readFromRyxList(SetupList().toRyx());
    bool called = false;
    ryxhost::setFunction("zedazoDeSetup_save_from_dialog_cb", [&](const std::vector<RYXValue> &) {
        delete record; // the host loads a new list into the dialog from its callback
        record = nullptr;
        called = true;
        return RYXValue();
    });
    // When the callback returns, the object is gone. sendToHost() may therefore touch no member
    // after the call, and what it needs by then must be in locals. The same holds for anything
    // added behind that call later.
    QCOMPARE(record->sendToHost(), 0);
    QVERIFY(called);
}

void TestSetupData::shouldReplaceListsFromReplies_data()
{
    QTest::addColumn<QStringList>("reply");
    QTest::addColumn<QString>("selection");

    // The selection read from the default list is "node02". It is kept as long as the reply has
    // it; in the next row it does not, and the first entry, "node07", takes its place.
    QTest::newRow("selection still listed elsewhere")
            << QStringList{ "node03", "node02" } << "node02";
    QTest::newRow("selection gone") << QStringList{ "node07", "node08" } << "node07";
    QTest::newRow("empty reply") << QStringList() << "";
    QTest::newRow("duplicates stay") << QStringList{ "node02", "node02" } << "node02";
}

void TestSetupData::shouldReplaceListsFromReplies()
{
    QFETCH(QStringList, reply);
    QFETCH(QString, selection);

    SimSetupData record;
    record.readFromRyxList(SetupList().toRyx());
    record.setRemoteHostListFromRyx(textList(reply));
    // The reconcile has to follow the reply, because it settles the selection against the list the
    // record holds at that moment.
    record.reconcileRemoteHost();
    QCOMPARE(record.remoteHostList(), reply);
    QCOMPARE(record.remoteHost(), selection);

    QStringList queues = reply;
    // The same reply under other names, "node07" becoming "queue07", so that a reply stored in the
    // wrong one of the two lists would show.
    queues.replaceInStrings("node", "queue");
    // Set before the reply arrives, as the counterpart of "node02", so that the expected selection
    // can be derived from the same row.
    record.setQueue("queue02");
    record.setQueueListFromRyx(textList(queues));
    record.reconcileQueue();
    QCOMPARE(record.queueList(), queues);
    QCOMPARE(record.queue(), QString(selection).replace("node", "queue"));
    // Each reply changes its own list only.
    QCOMPARE(record.remoteHostList(), reply);
}

void TestSetupData::shouldSendBackTheBytesThatCame_data()
{
    QTest::addColumn<QByteArray>("suffix");
    QTest::newRow("legacy 8-bit") << QByteArray("-caf\xe9");
    QTest::newRow("lone continuation byte") << QByteArray("\x80");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
    QTest::newRow("cut sequence") << QByteArray("\xe2\x82");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
    // These three bytes are valid UTF-8 for U+FFFD, the character that undecodable bytes are shown
    // as. From the decoded text alone the two cases cannot be told apart.
    QTest::newRow("replacement character itself") << QByteArray("\xef\xbf\xbd");
    QTest::newRow("3000 undecodable bytes") << QByteArray(3000, '\xe9');
}

void TestSetupData::shouldSendBackTheBytesThatCame()
{
    QFETCH(QByteArray, suffix);
    // The suffix goes on every string, list entries and selections alike, so the selections are
    // still found in their lists and no reconcile replaces them.
    const RYXValue host = RawValues::withStrings(SetupList().toRyx(),
                                                 [&](const QByteArray &b) { return b + suffix; });
    ListRYXValue hostList;
    QVERIFY(ryxhost::toList(host, &hostList));

    SimSetupData record;
    record.readFromRyxList(hostList);
    // What a field shows for bytes it cannot decode.
    QCOMPARE(record.submitUser(), QString::fromLocal8Bit(QByteArray("anna") + suffix));
    // Both dialogs' save steps set every text from what their fields show.
    record.setTempLocalDir(record.tempLocalDir());
    record.setTempRemoteDir(record.tempRemoteDir());
    record.setRemoteHostList(record.remoteHostList());
    record.setRemoteHost(record.remoteHost());
    record.setTempLocalDirDistributed(record.tempLocalDirDistributed());
    record.setTempRemoteDirDistributed(record.tempRemoteDirDistributed());
    record.setSubmitUser(record.submitUser());
    record.setEmailAddress(record.emailAddress());
    record.setSubmitHostPort(record.submitHostPort());
    record.setQueueList(record.queueList());
    record.setQueue(record.queue());
    record.setResourceString(record.resourceString());
    record.setJobName(record.jobName());
    record.setStartAtTime(record.startAtTime());
    record.setStartAfterJobs(record.startAfterJobs());
    record.setExpireAtTime(record.expireAtTime());
    record.setShellCmdAtFinish(record.shellCmdAtFinish());
    // Compared as bytes and not as texts: different undecodable bytes can show as the same U+FFFD,
    // so equal texts would not prove that the right bytes went back.
    QCOMPARE(RawValues::dump(record.toRyxList()), RawValues::dump(host));
}

void TestSetupData::shouldKeepTheBytesOfEachEntryWhereverItGoes_data()
{
    QTest::addColumn<QByteArray>("odd");
    // A name of 22 bytes that must keep its bytes, the bytes that do it at
    // every kind of place a decoded text is searched at: the first eight
    // units, a later eight, the four after them, the last ones.
    for (int at : { 0, 3, 7, 8, 12, 15, 16, 19 }) {
        // With 22 bytes, 19 is the last place where the three bytes of U+FFFD still fit.
        QByteArray undecodable(22, 'n');
        undecodable[at] = '\xff';
        QTest::addRow("undecodable byte at %d", at) << undecodable;
        // Three letters give way to the three bytes, so the name keeps its 22 bytes, but in UTF-8
        // it decodes to 20 characters.
        QTest::addRow("U+FFFD as UTF-8 at %d", at)
                << QByteArray(22, 'n').replace(at, 3, "\xef\xbf\xbd");
    }
    // Short names, whose bytes are looked at four or eight at a time, the
    // last four or eight overlapping those before them.
    for (int length : { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17 }) {
        std::vector<int> places = { 0, length / 2, length - 1 };
        // The places are in ascending order, so equal ones are neighbours and std::unique finds
        // them all: length 1 gives 0, 0, 0 and leaves one row, length 2 gives 0, 1, 1 and leaves
        // two.
        places.erase(std::unique(places.begin(), places.end()), places.end());
        for (int at : places) {
            QByteArray undecodable(length, 'n');
            undecodable[at] = '\xe9';
            QTest::addRow("undecodable byte at %d of %d", at, length) << undecodable;
        }
    }
}

void TestSetupData::shouldKeepTheBytesOfEachEntryWhereverItGoes()
{
    QFETCH(QByteArray, odd);
    // Among names that keep no bytes of their own.
    const QByteArrayList hosts = { "node01",
                                   "n\xc3\xb6"
                                   "de02",
                                   odd, "node04", odd + "x" };
    ListRYXValue reply;
    for (const QByteArray &host : hosts)
        reply.add_string(host.constData());

    SimSetupData record;
    record.setRemoteHostListFromRyx(reply);
    // The selection is given as the text shown, which may no longer tell the bytes behind it. It
    // has to take them from the matching entry, and not from the one that is longer by an "x".
    record.setRemoteHost(QString::fromLocal8Bit(odd));
    record.reconcileRemoteHost();
    QCOMPARE(record.remoteHostIndex(), 2);
    QCOMPARE(record.remoteHostList().value(2), QString::fromLocal8Bit(odd));

    // The combo's entries come back in another order, one of them new.
    QStringList shown = record.remoteHostList();
    // Reversing moves the entry with the "x" from 4 to 0 and "node01" from 0 to 4, so bytes kept
    // by position would end up at the wrong names. They have to be found by the text.
    std::reverse(shown.begin(), shown.end());
    shown.append(QStringLiteral("node06"));
    record.setRemoteHostList(shown);
    record.setRemoteHost(record.remoteHost());

    QByteArrayList expected = hosts;
    std::reverse(expected.begin(), expected.end());
    expected.append("node06");
    ListRYXValue group;
    ListRYXValue sent;
    // Element 2 of the top list is the remote group; in it, element 3 is the list of hosts and
    // element 2 the selected host.
    QVERIFY(record.toRyxList().get_nth_list(2, &group));
    QVERIFY(group.get_nth_list(3, &sent));
    QCOMPARE(sent.get_length(), int(expected.size()));
    for (int i = 0; i < sent.get_length(); ++i)
        QCOMPARE(QByteArray(ryxval_value_data(sent.get_nth(i).raw())), expected[i]);
    // QByteArray copies the text within this expression, while the temporary value that get_nth()
    // returned still exists.
    QCOMPARE(QByteArray(ryxval_value_data(group.get_nth(2).raw())), odd);
}

void TestSetupData::shouldEncodeOnlyWhatChanged()
{
    const QByteArray legacy("-caf\xe9");
    const RYXValue host = RawValues::withStrings(SetupList().toRyx(),
                                                 [&](const QByteArray &b) { return b + legacy; });
    ListRYXValue hostList;
    QVERIFY(ryxhost::toList(host, &hostList));
    SimSetupData record;
    record.readFromRyxList(hostList);

    const QString typed = QString::fromUtf8("björk");
    record.setSubmitUser(typed);
    // A selection moved to another entry of its list takes that entry's bytes.
    record.setRemoteHost(record.remoteHostList().at(2));
    // A reply lists the old entries in another order and a new one; the
    // selection of an entry of that list takes that entry's bytes too.
    QStringList queues = record.queueList();
    // The queues "short", "long", "gpu" become "gpu", "short", "long", the order in which the
    // reply below lists them, followed by the new one. The entry at 1, selected afterwards, is
    // then "short".
    queues.move(2, 0);
    queues.append(typed);
    ListRYXValue reply;
    for (const QByteArray &entry : { QByteArray("gpu") + legacy, QByteArray("short") + legacy,
                                     QByteArray("long") + legacy, typed.toLocal8Bit() })
        reply.add_string(entry.constData());
    record.setQueueListFromRyx(reply);
    QCOMPARE(record.queueList(), queues);
    record.setQueue(queues.at(1));

    const QByteArray sent = RawValues::dump(record.toRyxList());
    // What was typed goes in the local 8-bit encoding: "bj\xc3\xb6rk" in
    // UTF-8, "bj\xf6rk" in code page 1252.
    const QByteArray typedBytes =
            RawValues::dump(ryxhost::makeString(typed.toLocal8Bit().toStdString()));
    // The comma tells the submit user from the new queue of the same name: that one ends its list
    // and is followed by a bracket.
    const QByteArray typedUser = typedBytes + ",";
    // The dump writes the byte as \xe9 in plain characters, hence the doubled backslash. Each part
    // also takes in its neighbours, here the end of the remote directory and the first host, so it
    // checks the place along with the bytes.
    const QByteArray movedHost = "remote-caf\\xe9\",\"node03-caf\\xe9\",[\"node01-caf\\xe9\"";
    const QByteArray reordered =
            "\"short-caf\\xe9\",[\"gpu-caf\\xe9\",\"short-caf\\xe9\",\"long-caf\\xe9\","
            + typedBytes + "]";
    for (const QByteArray &part : { typedUser, movedHost, reordered })
        QVERIFY2(sent.contains(part), (part + " not in " + sent).constData());
}

void TestSetupData::shouldRefuseATextTooLongToHold()
{
    // The longest text the runtime can report a length for, and one just over
    // what a setting holds: refused with a message, read as empty.
    for (const std::size_t length :
         { std::size_t(INT32_MAX), std::size_t(SettingsList::maxTextBytes) + 1 }) {
        const RYXValue huge = ryxhost::makeString(std::string(length, 'a'));
        // Starts with a text of its own, so that the empty result is known to come from
        // readText().
        QString text = QStringLiteral("unread");
        const QByteArray message =
                capturedStderr([&] { text = SettingsList::readText(huge).text(); });
        QCOMPARE(text, QString());
        QCOMPARE(message,
                 QByteArray("Qelion Sim Setup: a text of ") + QByteArray::number(qulonglong(length))
                         + " bytes is longer than the 536870912 bytes a setting holds; it is read "
                           "as empty.\n");
    }
    // The limit itself is allowed: a text of exactly maxTextBytes is read whole, one byte more is
    // refused.
    const RYXValue longest =
            ryxhost::makeString(std::string(std::size_t(SettingsList::maxTextBytes), 'b'));
    QCOMPARE(qsizetype(SettingsList::readText(longest).bytes().size()), SettingsList::maxTextBytes);
}

// ASCII texts keep no copy of their bytes; every other text does. Whichever
// way two texts were made, they are the same entry exactly when their bytes
// are the same, and each gives back the bytes it came with.
void TestSetupData::shouldCompareTextsByTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed"); // a text the user types
    QTest::addColumn<bool>("same"); // whether the typed text is the same entry
    QTest::addColumn<bool>("utf8"); // whether the row needs UTF-8 as the local encoding

    QTest::newRow("ASCII, typed alike")
            << QByteArray("node01") << QStringLiteral("node01") << true << false;
    QTest::newRow("ASCII, other case")
            << QByteArray("node01") << QStringLiteral("Node01") << false << false;
    QTest::newRow("empty") << QByteArray() << QString() << true << false;
    QTest::newRow("long ASCII") << QByteArray(3000, 'a') << QString(3000, QLatin1Char('a')) << true
                                << false;
    QTest::newRow("UTF-8, typed alike")
            << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9") << true << true;
    // The byte shows as U+FFFD, but U+FFFD typed by the user encodes to three other bytes. The two
    // look alike and are still different entries.
    QTest::newRow("8-bit byte, typed as what it shows")
            << QByteArray("caf\xe9") << QString::fromUtf8("caf\xef\xbf\xbd") << false << true;
    QTest::newRow("ASCII, typed with a non-ASCII letter")
            << QByteArray("cafe") << QString::fromUtf8("caf\xc3\xa9") << false << true;
    QTest::newRow("Chinese, typed alike")
            << QByteArray("\xe8\x8a\x82\xe7\x82\xb9")
            << QString::fromUtf8("\xe8\x8a\x82\xe7\x82\xb9") << true << true;
    QTest::newRow("emoji, typed alike") << QByteArray("\xf0\x9f\x98\x80")
                                        << QString::fromUtf8("\xf0\x9f\x98\x80") << true << true;
    QTest::newRow("noncharacter U+FFFE, typed alike")
            << QByteArray("\xef\xbf\xbe") << QString(QChar(0xfffe)) << true << true;
    // Valid UTF-8 for U+FFFD keeps its bytes like undecodable ones; typed, it
    // is the same bytes.
    QTest::newRow("U+FFFD sent as UTF-8, typed alike")
            << QByteArray("\xef\xbf\xbd") << QString(QChar::ReplacementCharacter) << true << true;
    // The decoder drops a leading byte order mark: the text shows without it
    // and keeps its bytes.
    QTest::newRow("byte order mark, typed as what it shows") << QByteArray("\xef\xbb\xbf"
                                                                           "n\xc3\xb6"
                                                                           "de")
                                                             << QString::fromUtf8("n\xc3\xb6"
                                                                                  "de")
                                                             << false << true;
    QTest::newRow("UTF-8, then a byte that is not, typed as what it shows")
            << QByteArray("n\xc3\xb6"
                          "de\xff")
            << QString::fromUtf8("n\xc3\xb6"
                                 "de\xef\xbf\xbd")
            << false << true;
}

// Wherever the local 8-bit encoding is UTF-8, HostText decodes and encodes
// with Qt's UTF-8 functions: they must give exactly what fromLocal8Bit and
// toLocal8Bit give, and every text read must give back its bytes.
void TestSetupData::shouldDecodeAndEncodeAsTheLocalEncodingDoes_data()
{
    // The two columns are separate inputs, bytes to decode and a text to encode, and in some rows
    // they do not belong together.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");

    // A high surrogate without its partner, and below a pair in the wrong order. Neither is a
    // valid character, so the encoder has to substitute something, and it must be the same as
    // toLocal8Bit() gives.
    const QChar lone[] = { QLatin1Char('a'), QChar(0xd800), QLatin1Char('b') };
    const QChar swapped[] = { QChar(0xdc00), QChar(0xd800), QLatin1Char('c') };
    QTest::newRow("ASCII") << QByteArray("node01") << QStringLiteral("node01");
    QTest::newRow("accented Latin") << QByteArray("n\xc3\xb6"
                                                  "d\xc3\xa9"
                                                  ".cl\xc3\xbc"
                                                  "ster")
                                    << QString::fromUtf8("n\xc3\xb6"
                                                         "d\xc3\xa9"
                                                         ".cl\xc3\xbc"
                                                         "ster");
    QTest::newRow("Chinese") << QByteArray("\xe8\xae\xa1\xe7\xae\x97")
                             << QString::fromUtf8("\xe8\xae\xa1\xe7\xae\x97");
    QTest::newRow("emoji and the last code point")
            << QByteArray("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf")
            << QString::fromUtf8("\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf");
    QTest::newRow("byte order mark")
            << QByteArray("\xef\xbb\xbf\xc3\xa9") << QString::fromUtf8("\xef\xbb\xbf\xc3\xa9");
    QTest::newRow("Latin-1 byte, lone surrogate") << QByteArray("caf\xe9") << QString(lone, 3);
    QTest::newRow("cut sequence, swapped surrogates")
            << QByteArray("\xe8\xae") << QString(swapped, 3);
    QTest::newRow("overlong, encoded surrogate")
            << QByteArray("\xc0\xaf\xed\xa0\x80") << QString::fromUtf8("\xef\xbf\xbd");
    // 1500 letters of two bytes make 3000 valid bytes, and the undecodable one comes at the very
    // end, where a check of the beginning would miss it.
    QTest::newRow("longer than the buffer") << QByteArray("\xc3\xa4").repeated(1500) + "\xff"
                                            << QString::fromUtf8("\xc3\xa4").repeated(1500);
}

void TestSetupData::shouldDecodeAndEncodeAsTheLocalEncodingDoes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);

    QCOMPARE(HostText::decode(bytes.constData(), bytes.size()), QString::fromLocal8Bit(bytes));
    QCOMPARE(HostText::encode(typed), typed.toLocal8Bit());
    const HostText read = HostText::fromBytes(bytes);
    QCOMPARE(read.text(), QString::fromLocal8Bit(bytes));
    QCOMPARE(read.bytes(), bytes);
    const HostText entered = HostText::fromText(typed);
    QCOMPARE(entered.text(), typed);
    QCOMPARE(entered.bytes(), typed.toLocal8Bit());
    // A text read and then set to what it shows keeps its bytes; set to the
    // text it would have if it were typed, it is encoded afresh.
    HostText edited = read;
    edited.setText(read.text());
    QCOMPARE(edited.bytes(), bytes);
    edited.setText(typed);
    // Which bytes are right depends on whether the text set is the one shown. In the byte order
    // mark row, with UTF-8, both are a single letter, so the five bytes that came are kept;
    // encoding it afresh would give two.
    QCOMPARE(edited.bytes(), typed == read.text() ? bytes : typed.toLocal8Bit());
}

void TestSetupData::shouldCompareTextsByTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(bool, same);
    QFETCH(bool, utf8);
    // These two bytes decode to one accented letter if the local encoding is UTF-8 and to
    // something else in, say, code page 1252, where the expectations of the marked rows do not
    // hold.
    if (utf8 && QString::fromLocal8Bit("\xc3\xa9") != QString::fromUtf8("\xc3\xa9"))
        QSKIP("The local 8-bit encoding is not UTF-8 here.");

    const HostText read = HostText::fromBytes(bytes);
    // The overload with a pointer and a length must give the same entry as the one with a
    // QByteArray.
    const HostText fromBuffer = HostText::fromBytes(bytes.constData(), bytes.size());
    QCOMPARE(read.bytes(), bytes);
    QCOMPARE(fromBuffer.bytes(), bytes);
    QCOMPARE(read.text(), QString::fromLocal8Bit(bytes));
    QCOMPARE(fromBuffer.text(), read.text());
    QVERIFY(read == fromBuffer);

    const HostText entered = HostText::fromText(typed);
    QCOMPARE(entered.bytes(), typed.toLocal8Bit());
    // Compared from both sides and with != as well, since one of the texts may hold a copy of its
    // bytes and the other not, and the answer may not depend on which stands on the left.
    QCOMPARE(read == entered, same);
    QCOMPARE(entered == read, same);
    QCOMPARE(read != entered, !same);

    // Set to the text it shows, a text keeps its bytes.
    HostText kept = read;
    kept.setText(read.text());
    QCOMPARE(kept.bytes(), bytes);
}

// Runs the tests without an application object: records and texts are tested with no event loop
// and no widgets.
QTEST_APPLESS_MAIN(TestSetupData)
#include "tst_setupdata.moc"
