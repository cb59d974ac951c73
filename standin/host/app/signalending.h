// SPDX-License-Identifier: BSD-3-Clause
#ifndef SIGNALENDING_H
#define SIGNALENDING_H

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the host as its last step does, from the
// event loop: the handler only writes the signal's number into a socket pair,
// and a notifier on the other end hands it on. `ending` then sees the
// commands under way through (within their limits) and closes the
// transcript; after it the process ends by that very signal, so that a caller
// sees the status it expects (a shell's 128 + N). A signal that was ignored
// when the host started (nohup) stays ignored. On Windows, which has no such
// signals, nothing is installed.
class SignalEnding : public QObject
{
    Q_OBJECT
public:
    explicit SignalEnding(std::function<void()> ending, QObject *parent = nullptr);
    // The signals' earlier handling comes back.
    ~SignalEnding() override;

private:
    void received();

    std::function<void()> m_ending;
    QSocketNotifier *m_notifier = nullptr;
};

#endif // SIGNALENDING_H
