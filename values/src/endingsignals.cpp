#include "ravk/endingsignals.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <sched.h>
#include <stdexcept>
#include <unistd.h>

namespace ravk {
namespace {

// The takers in force and the actions the process had before the first;
// the first taker takes the actions over, the last gives them back.
std::mutex g_lock;
int g_takers = 0;
int g_deferrers = 0;
struct sigaction g_before[std::size(kEndingSignals)];
bool g_taken[std::size(kEndingSignals)] = {};

// The meanings of the takers that do not defer, each with its takers in
// force (a slot is empty when it has none).
constexpr std::size_t kMostMeanings = 4;
std::atomic<EndingMeaning> g_meanings[kMostMeanings];
int g_meaningTakers[kMostMeanings] = {};

// Touched in the signal handler: whether a taker that defers is in force,
// the signals noted meanwhile (a bit each) and the handlers under way,
// whose signal the last deferring taker must know of before it ends.
std::atomic<bool> g_deferring{false};
std::atomic<unsigned> g_noted{0};
std::atomic<int> g_handling{0};
static_assert(std::atomic<EndingMeaning>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free &&
              std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::size_t indexOf(int sig) {
    std::size_t i = 0;
    while (kEndingSignals[i] != sig)
        ++i;
    return i;
}

void onEnding(int sig) {
    const int saved = errno;
#ifdef RAVK_HAND_ON_SEAM
    handOnSeam(HandOnPoint::Runs, sig);
#endif
    ++g_handling;
#ifdef RAVK_HAND_ON_SEAM
    handOnSeam(HandOnPoint::Counted, sig);
#endif
    bool actedOn = false;
    if (g_deferring) {
        g_noted.fetch_or(1u << sig);
        actedOn = true;
    } else {
        for (const std::atomic<EndingMeaning> &slot : g_meanings)
            if (const EndingMeaning meaning = slot.load()) {
                meaning(sig);
                actedOn = true;
            }
    }
    // No taker is in force any more: the signal goes to the process again,
    // where it meets the process's own action.
    if (!actedOn)
        ::kill(::getpid(), sig);
#ifdef RAVK_HAND_ON_SEAM
    handOnSeam(HandOnPoint::Done, sig);
#endif
    --g_handling;
    errno = saved;
}

// Adds a taker of `meaning` to the meanings in force.
void addMeaning(EndingMeaning meaning) {
    std::size_t free = kMostMeanings;
    for (std::size_t i = 0; i < kMostMeanings; ++i) {
        if (g_meanings[i].load() == meaning) {
            ++g_meaningTakers[i];
            return;
        }
        if (g_meaningTakers[i] == 0 && free == kMostMeanings)
            free = i;
    }
    if (free == kMostMeanings)
        throw std::length_error("more meanings of the ending signals than the process keeps");
    g_meaningTakers[free] = 1;
    g_meanings[free].store(meaning);
}

void dropMeaning(EndingMeaning meaning) {
    for (std::size_t i = 0; i < kMostMeanings; ++i)
        if (g_meanings[i].load() == meaning && --g_meaningTakers[i] == 0)
            g_meanings[i].store(nullptr);
}

} // namespace

void takeEndingSignals(EndingMeaning meaning) {
    const std::lock_guard<std::mutex> lock(g_lock);
    // What a signal means is in force before the handler is.
    if (meaning)
        addMeaning(meaning);
    else if (g_deferrers++ == 0)
        g_deferring = true;
    if (g_takers++ > 0)
        return;
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
        ::sigaction(kEndingSignals[i], nullptr, &g_before[i]);
        g_taken[i] = g_before[i].sa_handler != SIG_IGN;
        if (!g_taken[i])
            continue;
        struct sigaction act {};
        act.sa_handler = onEnding;
        act.sa_flags = SA_RESTART;
        sigemptyset(&act.sa_mask);
        ::sigaction(kEndingSignals[i], &act, nullptr);
    }
}

void giveEndingSignalsBack(EndingMeaning meaning) {
    const std::lock_guard<std::mutex> lock(g_lock);
    // The actions first: a signal sent on below then meets the process's
    // own, and one that comes before them still finds this taker's meaning
    // (were the meaning gone first, the handler would send the signal on to
    // itself until the actions are back).
    if (--g_takers == 0)
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            if (g_taken[i])
                ::sigaction(kEndingSignals[i], &g_before[i], nullptr);
    if (meaning) {
        dropMeaning(meaning);
        return;
    }
    if (--g_deferrers > 0)
        return;
    g_deferring = false;
    // Another thread may have taken a signal while deferring and not yet
    // noted it.
    while (g_handling != 0)
        ::sched_yield();
    const unsigned noted = g_noted.exchange(0);
    for (const int sig : kEndingSignals)
        if (noted & (1u << sig))
            ::kill(::getpid(), sig);
}

void endByEarlierAction(int sig) {
    const std::size_t i = indexOf(sig);
    ::sigaction(sig, &g_before[i], nullptr);
    ::raise(sig);
}

} // namespace ravk
