// SPDX-License-Identifier: BSD-3-Clause
#include "signalending.h"

#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>

#if !defined(_WIN32)
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if !defined(_WIN32)
namespace {

const int endingSignals[] = { SIGTERM, SIGINT, SIGHUP };
int pair[2] = { -1, -1 };
struct sigaction before[3];
bool installed[3] = { false, false, false };

extern "C" void onSignal(int number)
{
    const unsigned char byte = static_cast<unsigned char>(number);
    // Nothing else is safe in a handler; a full pipe loses only a repeat.
    const ssize_t written = ::write(pair[0], &byte, 1);
    (void)written;
}

} // namespace
#endif

SignalEnding::SignalEnding(std::function<void()> ending, QObject *parent)
    : QObject(parent), m_ending(std::move(ending))
{
#if !defined(_WIN32)
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return;
    ::fcntl(pair[0], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(pair[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalEnding::received);
    for (int i = 0; i < 3; ++i) {
        struct sigaction now = {};
        now.sa_handler = onSignal;
        sigemptyset(&now.sa_mask);
        now.sa_flags = SA_RESTART;
        if (::sigaction(endingSignals[i], nullptr, &before[i]) != 0
            || before[i].sa_handler == SIG_IGN)
            continue;
        installed[i] = ::sigaction(endingSignals[i], &now, nullptr) == 0;
    }
#endif
}

SignalEnding::~SignalEnding()
{
#if !defined(_WIN32)
    for (int i = 0; i < 3; ++i) {
        if (installed[i])
            ::sigaction(endingSignals[i], &before[i], nullptr);
        installed[i] = false;
    }
    delete m_notifier;
    m_notifier = nullptr;
    for (int &end : pair) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
#endif
}

void SignalEnding::received()
{
#if !defined(_WIN32)
    unsigned char byte = 0;
    if (::read(pair[1], &byte, 1) != 1)
        return;
    const int number = byte;
    // Once: the signals that follow end the host at once, as they would
    // without this.
    m_notifier->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        if (installed[i])
            ::sigaction(endingSignals[i], &before[i], nullptr);
        installed[i] = false;
    }
    std::fprintf(stderr, "qelsimhost: ending on signal %d\n", number);
    if (m_ending)
        m_ending();
    std::fflush(stdout);
    std::fflush(stderr);
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(number, &plain, nullptr);
    ::raise(number);
    // A signal whose default is not to end (none of these): end as a shell
    // would report it.
    std::_Exit(128 + number);
#endif
}
