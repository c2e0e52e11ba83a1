#include "ending_signals.h"

#include <cerrno>
#include <pthread.h>

namespace interfaces::detail {
namespace {

pthread_t g_holder;

void passOn(int sig) {
    const int saved = errno;
    ::pthread_kill(g_holder, sig);
    errno = saved;
}

} // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : kSignals)
        sigaddset(&ending, sig);
    ::pthread_sigmask(SIG_BLOCK, &ending, &maskBefore_);
    g_holder = ::pthread_self();
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &before_[i]);
        // A signal the process ignores stays ignored.
        if (before_[i].sa_handler == SIG_IGN)
            continue;
        struct sigaction act {};
        act.sa_handler = passOn;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(kSignals[i], &act, nullptr);
        passedOn_[i] = true;
    }
}

EndingSignalsHeld::~EndingSignalsHeld() {
    // The actions first: a signal waiting here then meets the process's own.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        if (passedOn_[i])
            ::sigaction(kSignals[i], &before_[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

} // namespace interfaces::detail
