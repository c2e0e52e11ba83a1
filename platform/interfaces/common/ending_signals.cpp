/*
 * The constructor blocks the ending signals in the calling thread, saving its earlier mask, then
 * takes them over through ravk. The destructor gives them back before it restores that mask.
 */
#include "ending_signals.h"

#include <pthread.h>

namespace interfaces::detail {
namespace {

sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int sig : ravk::kEndingSignals)
        sigaddset(&ending, sig);
    return ending;
}

} // namespace

EndingSignalsHeld::EndingSignalsHeld() {
    const sigset_t ending = endingSignals();
    ::pthread_sigmask(SIG_BLOCK, &ending, &maskBefore_);
    // A hold defers the signals.
    ravk::takeEndingSignals(nullptr);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ravk::giveEndingSignalsBack(nullptr);
    ::pthread_sigmask(SIG_SETMASK, &maskBefore_, nullptr);
}

} // namespace interfaces::detail
