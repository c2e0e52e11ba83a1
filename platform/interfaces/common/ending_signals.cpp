#include "ending_signals.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace interfaces::detail {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : kSignals)
        sigaddset(&ending, sig);
    return ending;
}

// The holds under way and the actions the process had before the first;
// the first hold takes the actions over, the last gives them back.
std::mutex g_lock;
int g_holds = 0;
struct sigaction g_before[std::size(kSignals)];
bool g_passedOn[std::size(kSignals)] = {};

// Touched in a signal handler: whether a hold is under way, the signals
// noted meanwhile (a bit each) and the handlers under way, whose signal the
// last hold must know of before it ends.
std::atomic<bool> g_holding{false};
std::atomic<unsigned> g_noted{0};
std::atomic<int> g_passing{0};
static_assert(std::atomic<bool>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void passOn(int sig) {
#ifdef RAVK_HAND_ON_SEAM
    handOnSeam(false);
#endif
    ++g_passing;
#ifdef RAVK_HAND_ON_SEAM
    handOnSeam(true);
#endif
    const int saved = errno;
    // Once the holds are over the signal goes to the process again, where
    // it meets the process's own action.
    if (g_holding)
        g_noted.fetch_or(1u << sig);
    else
        ::kill(::getpid(), sig);
    --g_passing;
    errno = saved;
}

} // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &maskBefore_);
    const std::lock_guard<std::mutex> lock(g_lock);
    if (g_holds++ > 0)
        return;
    g_holding = true;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        // A signal the process ignores stays ignored.
        g_passedOn[i] = g_before[i].sa_handler != SIG_IGN;
        if (!g_passedOn[i])
            continue;
        struct sigaction act {};
        act.sa_handler = passOn;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(kSignals[i], &act, nullptr);
    }
}

EndingSignalsHeld::~EndingSignalsHeld() {
    {
        const std::lock_guard<std::mutex> lock(g_lock);
        if (--g_holds == 0) {
            // The actions first: a signal waiting here then meets the
            // process's own.
            for (std::size_t i = 0; i < std::size(kSignals); ++i)
                if (g_passedOn[i])
                    ::sigaction(kSignals[i], &g_before[i], nullptr);
            g_holding = false;
            // Another thread may have taken a signal before the actions
            // changed back and not yet noted it.
            while (g_passing != 0)
                ::sched_yield();
            const unsigned noted = g_noted.exchange(0);
            for (const int sig : kSignals)
                if (noted & (1u << sig))
                    ::kill(::getpid(), sig);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

} // namespace interfaces::detail
