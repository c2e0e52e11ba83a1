#include "ending_signals.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace interfaces::detail {
namespace {

pthread_t g_holder;
std::atomic<bool> g_holding{false};
// Handlers under way in other threads: the hold ends only once they have
// passed their signal on, else the process could end before it arrives.
std::atomic<int> g_passing{0};
// Both are touched in a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void passOn(int sig) {
    ++g_passing;
    const int saved = errno;
    // Once the hold is over the signal goes to the process again, where it
    // meets the process's own action.
    if (g_holding)
        ::pthread_kill(g_holder, sig);
    else
        ::kill(::getpid(), sig);
    --g_passing;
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
    g_holding = true;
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
    g_holding = false;
    // Another thread may have taken a signal before the actions changed back
    // and not yet passed it on.
    while (g_passing != 0)
        ::sched_yield();
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

} // namespace interfaces::detail
