// SPDX-License-Identifier: BSD-3-Clause
// The host's bridge to the runtime: the host functions, answered by the back
// end handed in, in order, and no more once the host ends.

#include "callryx.h"
#include "hostbridge.h"
#include "hostfixtures.h"
#include "transcript.h"

#include <QtTest>

using namespace HostFixtures;

class tst_HostBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void shouldAnswerEachCallInOrderAndRepeatTheLast();
    void shouldStopAnsweringWhenTheHostEnds();
};

void tst_HostBridge::initTestCase()
{
    QVERIFY(initializeRuntime());
}

void tst_HostBridge::shouldAnswerEachCallInOrderAndRepeatTheLast()
{
    CapturedOutput output;
    Transcript transcript(output.file());
    HostBridge functions(transcript,
                         canned({ { QStringLiteral("ZedazoDeSetup_requestHostData"),
                                    { echoAnswer(1, true), echoAnswer(2, false, 20) } } }));
    commandsCalled().clear();
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    QCOMPARE(commandsCalled().size(), 1); // during the call
    CallRYX("ZedazoDeSetup_requestHostData").execute();
    QCOMPARE(commandsCalled().size(), 1); // later
    CallRYX("ZedazoDeSetup_requestHostData").add_arg("x").execute();
    CallRYX("PvmBridge_haltCluster").execute(); // no answer
    QTRY_COMPARE(commandsCalled().size(), 3);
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
    functions.stop();
    QTest::qWait(20);
    QVERIFY(commandsCalled().isEmpty());
}

QTEST_MAIN(tst_HostBridge)
#include "tst_host_bridge.moc"
