// SPDX-License-Identifier: BSD-3-Clause
// The setup dialog's cluster request under way, by itself: how it ends, the
// button it gives back, and a receiver that replaces the request from inside
// the signal that ends it, as the dialog's time-out box and answers may.

#include "clusterrequest.h"
#include "widgettestmain.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QtTest>

#include <memory>

namespace {

// Delivers the watchdog's own timer event, as its event loop would after
// 45 s: the timer stops itself and emits timeout().
void fire(ClusterRequest *request)
{
    QTimer *timer = request->watchdog();
    QVERIFY(timer->isActive());
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
}

enum Step { Answer, TimeOut };

} // namespace

Q_DECLARE_METATYPE(ClusterRequest::State)

class TestClusterRequest : public QObject
{
    Q_OBJECT

private slots:
    void startShouldArmASingleShotWatchdogOf45Seconds();
    void requestShouldEndAnsweredOrTimedOut_data();
    void requestShouldEndAnsweredOrTimedOut();
    void originShouldComeBackOnceAndNotDangle();
    void receiverMayReplaceTheRequestFromTheSignalThatEndsIt_data();
    void receiverMayReplaceTheRequestFromTheSignalThatEndsIt();
};

void TestClusterRequest::startShouldArmASingleShotWatchdogOf45Seconds()
{
    ClusterRequest request;
    QCOMPARE(request.state(), ClusterRequest::State::Ready);
    QVERIFY(!request.watchdog()->isActive());
    request.start(nullptr);
    QCOMPARE(request.state(), ClusterRequest::State::Waiting);
    QTimer *timer = request.watchdog();
    QVERIFY(timer->isActive());
    QVERIFY(timer->isSingleShot());
    QCOMPARE(timer->interval(), 45000);
    // Owned by the request alone, with no Qt parent that could delete it.
    QVERIFY(!timer->parent());
}

void TestClusterRequest::requestShouldEndAnsweredOrTimedOut_data()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<int>("answers");
    QTest::addColumn<int>("timeOuts");
    QTest::addColumn<ClusterRequest::State>("state");

    QTest::newRow("answered") << QList<int>{ Answer } << 1 << 0 << ClusterRequest::State::Answered;
    QTest::newRow("timed out") << QList<int>{ TimeOut } << 0 << 1
                               << ClusterRequest::State::TimedOut;
    // A late answer still counts: the dialog applies it in full.
    QTest::newRow("answered after the time-out")
            << QList<int>{ TimeOut, Answer } << 1 << 1 << ClusterRequest::State::Answered;
    // Any answer ends any wait, the request's own or not.
    QTest::newRow("answered twice")
            << QList<int>{ Answer, Answer } << 2 << 0 << ClusterRequest::State::Answered;
}

void TestClusterRequest::requestShouldEndAnsweredOrTimedOut()
{
    QFETCH(QList<int>, steps);
    QFETCH(int, answers);
    QFETCH(int, timeOuts);
    QFETCH(ClusterRequest::State, state);

    ClusterRequest request;
    QSignalSpy answered(&request, &ClusterRequest::answered);
    QSignalSpy timedOut(&request, &ClusterRequest::timedOut);
    request.start(nullptr);
    for (int step : steps) {
        if (step == Answer)
            request.answer();
        else
            fire(&request);
    }
    QCOMPARE(answered.count(), answers);
    QCOMPARE(timedOut.count(), timeOuts);
    QCOMPARE(request.state(), state);
    // Ended either way, the watchdog stays, stopped: no second time-out.
    QVERIFY(!request.watchdog()->isActive());
}

void TestClusterRequest::originShouldComeBackOnceAndNotDangle()
{
    QPushButton button;
    ClusterRequest request;
    request.start(&button);
    QCOMPARE(request.takeOrigin(), &button);
    QVERIFY(!request.takeOrigin());

    // A button that went away while the request waited is not given back.
    auto gone = std::make_unique<QPushButton>();
    ClusterRequest other;
    other.start(gone.get());
    gone.reset();
    QVERIFY(!other.takeOrigin());
}

void TestClusterRequest::receiverMayReplaceTheRequestFromTheSignalThatEndsIt_data()
{
    QTest::addColumn<int>("ending");
    QTest::newRow("answered") << int(Answer);
    QTest::newRow("timed out") << int(TimeOut);
}

void TestClusterRequest::receiverMayReplaceTheRequestFromTheSignalThatEndsIt()
{
    QFETCH(int, ending);

    // The next request replaces this one while its ending signal runs; in
    // the sanitizer build a request that touched itself afterwards fails.
    auto request = std::make_unique<ClusterRequest>();
    int ended = 0;
    const auto replace = [&] {
        ++ended;
        request = std::make_unique<ClusterRequest>();
    };
    connect(request.get(), &ClusterRequest::answered, this, replace);
    connect(request.get(), &ClusterRequest::timedOut, this, replace);
    request->start(nullptr);
    if (ending == Answer)
        request->answer();
    else
        fire(request.get());
    QCOMPARE(ended, 1);
    QCOMPARE(request->state(), ClusterRequest::State::Ready);
}

QELSIM_WIDGET_TEST_MAIN(TestClusterRequest)

#include "tst_clusterrequest.moc"
