// SPDX-License-Identifier: BSD-3-Clause
// The host's bridge to the runtime: the host's plain values as the runtime's
// and back, and the host functions, answered by the back end handed in, in
// order, and no more once the host ends.

#include "callryx.h"
#include "hostbridge.h"
#include "hostfixtures.h"
#include "ryxhost.h"
#include "runtimevalues.h"
#include "transcript.h"

#include <QtTest>

#include <climits>

using namespace HostFixtures;

// Runs the bridge against a real runtime, started once in initTestCase(), which QtTest calls
// before the other slots. The value test feeds rows to RuntimeValues in both directions. The two
// call tests build a HostBridge over canned answers, make runtime calls through CallRYX, and then
// look at two records: commandsCalled(), which outlasts a test and is therefore cleared first, and
// the transcript's lines.
class tst_HostBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shouldCarryValuesThroughTheRuntime_data();
    void shouldCarryValuesThroughTheRuntime();
    void shouldAnswerEachCallInOrderAndRepeatTheLast();
    void shouldStopAnsweringWhenTheHostEnds();
};

void tst_HostBridge::initTestCase()
{
    QVERIFY(initializeRuntime());
}

void tst_HostBridge::shouldCarryValuesThroughTheRuntime_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("back"); // what the runtime's value reads back as
    QTest::addColumn<int>("kind");
    // For values that come back unchanged, so `value` serves as `back` too. The kind is cast
    // because the type streamed in must be the column's, int.
    const auto row = [](const char *name, const QVariant &value, ryxhost::Kind kind) {
        QTest::newRow(name) << value << value << int(kind);
    };
    row("integer", 42, ryxhost::Kind::Integer);
    row("smallest integer", INT_MIN, ryxhost::Kind::Integer);
    row("empty string", QString(), ryxhost::Kind::String);
    row("string beyond ASCII", QStringLiteral("Grüße, €"), ryxhost::Kind::String);
    // The length 3 is needed: without it fromUtf8() would stop at the NUL and the row would test
    // only "a".
    row("string with a NUL", QString::fromUtf8("a\0b", 3), ryxhost::Kind::String);
    row("empty list", QVariantList(), ryxhost::Kind::List);
    row("nested lists",
        QVariantList{ 1, QVariantList{ QStringLiteral("a"), QVariantList{ 2, QVariantList() } },
                      QString() },
        ryxhost::Kind::List);
    row("the empty value", QVariant(), ryxhost::Kind::Null);
    // A back end's texts, as it answers the host and queue lists.
    QTest::newRow("texts") << QVariant(QStringList{ QStringLiteral("node01"), QStringLiteral("b") })
                           << QVariant(
                                      QVariantList{ QStringLiteral("node01"), QStringLiteral("b") })
                           << int(ryxhost::Kind::List);
    // No runtime value: the null handle.
    QTest::newRow("true") << QVariant(true) << QVariant() << int(ryxhost::Kind::Null);
}

void tst_HostBridge::shouldCarryValuesThroughTheRuntime()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, back);
    QFETCH(int, kind);
    const RYXValue runtime = RuntimeValues::toRyx(value);
    QCOMPARE(int(ryxhost::kindOf(runtime)), kind);
    // The runtime must hold UTF-8 and count its bytes itself: "a\0b" is 3 bytes, and "Grüße, €" is
    // 12 for its 8 characters.
    if (kind == int(ryxhost::Kind::String)) {
        std::string bytes;
        QVERIFY(ryxhost::toBytes(runtime, &bytes));
        QCOMPARE(QByteArray(bytes.data(), qsizetype(bytes.size())), value.toString().toUtf8());
    }
    QCOMPARE(RuntimeValues::fromRyx(runtime), back);
}

void tst_HostBridge::shouldAnswerEachCallInOrderAndRepeatTheLast()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    // Two answers for one function and none for the other. The third call finds the list used up
    // and gets the second answer again.
    HostBridge functions(transcript,
                         canned({ { QStringLiteral("ZedazoDeSetup_requestHostData"),
                                    { echoAnswer(1, true), echoAnswer(2, false, 20) } } }));
    commandsCalled().clear();
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    QCOMPARE(commandsCalled().size(), 1); // during the call
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    // Still 1: the second answer does not come inside its call, and the event loop has not run
    // yet.
    QCOMPARE(commandsCalled().size(), 1); // later
    CallRYX("ZedazoDeSetup_requestHostData").add_arg("x").execute();
    CallRYX("PvmBridge_haltCluster").execute(); // no answer
    QTRY_COMPARE(commandsCalled().size(), 3);
    // Both later returns follow all four calls, since only the QTRY above lets the event loop run.
    // The value 2 stands there twice, for the second and the third call.
    const QStringList expected = {
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":[]})",
        R"({"event":"return","command":"test_echo","value":1})",
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":[]})",
        R"({"event":"call","function":"ZedazoDeSetup_requestHostData","args":["x"]})",
        R"({"event":"call","function":"PvmBridge_haltCluster","args":[]})",
        R"({"event":"return","command":"test_echo","value":2})",
        R"({"event":"return","command":"test_echo","value":2})",
    };
    QCOMPARE(output.lines(), expected);
}

void tst_HostBridge::shouldStopAnsweringWhenTheHostEnds()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(
            transcript,
            canned({ { QStringLiteral("PvmBridge_haltCluster"), { echoAnswer(7, false, 0) } } }));
    commandsCalled().clear();
    CallRYX("PvmBridge_haltCluster").execute();
    // Comes before the event loop has had a turn, so the answer to the call is still pending here.
    functions.stop();
    // Gives a pending answer the chance to arrive; without the wait the check below would pass
    // whatever stop() did.
    QTest::qWait(20);
    QVERIFY(commandsCalled().isEmpty());
}

// The class has Q_OBJECT in a .cpp file, so moc's output has to be included below, after the
// class.
QTEST_MAIN(tst_HostBridge)
#include "tst_host_bridge.moc"
