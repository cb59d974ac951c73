// SPDX-License-Identifier: BSD-3-Clause
#ifndef CLUSTERREQUEST_H
#define CLUSTERREQUEST_H

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// One cluster request of the setup dialog under way: the button that asked
// and the watchdog that waits 45 s for the host's answer. It ends answered
// (answer(), whoever it was meant for) or timed out (timedOut()); an answer
// after the time-out still counts. Destroying it stops its watchdog, so the
// time-out of a request that was replaced can no longer arrive.
class ClusterRequest : public QObject
{
    Q_OBJECT
public:
    enum class State { Ready, Waiting, Answered, TimedOut };
    Q_ENUM(State)

    // How long a request waits for the host's answer.
    static constexpr int timeoutMs = 45000;

    ClusterRequest();
    ~ClusterRequest() override;

    // Arms the watchdog for a request that `origin` asked. Called before the
    // host function runs, so that an answer given during that call finds the
    // request waiting.
    void start(QWidget *origin);
    // The host answered: the watchdog stops, then answered() is emitted.
    void answer();

    State state() const { return m_state; }
    // The single-shot timer that a start arms; it stays, stopped or expired,
    // as long as the request does.
    QTimer *watchdog() { return &m_watchdog; }
    // The button that asked, once: the focus goes back to it when the wait
    // is over. Null after that, and when the button went away meanwhile.
    QWidget *takeOrigin();

signals:
    void answered();
    void timedOut();

private:
    void expire();

    QTimer m_watchdog;
    QPointer<QWidget> m_origin;
    State m_state = State::Ready;
};

#endif // CLUSTERREQUEST_H
