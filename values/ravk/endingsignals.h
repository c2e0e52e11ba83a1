// The one owner in the process of the signals that end the tool (SIGTERM,
// SIGINT, SIGHUP). Whatever takes them over goes through it: the first taker
// saves their actions, the last one gives them back as they were before the
// first, whatever the order and the threads; a signal the process ignores
// stays ignored. Each taker says what a signal means while it is in force:
// while a taker that defers is in force, a signal is noted and sent to the
// process again once the last of them has ended (it then meets whatever
// action is in force); otherwise the meanings of the other takers in force
// act on it, and they end the process by endByEarlierAction.
//
// Every library that calls it carries its own copy of this code; the names
// are exported, so the loader binds all their calls to one copy.
#pragma once

#include <ravk/export.h>

#include <csignal>

namespace ravk {

inline constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// What an ending signal means to a taker; called in the signal handler, so
// it does only what is safe there. nullptr: the taker defers the signal.
using EndingMeaning = void (*)(int sig);

RAVK_EXPORT void takeEndingSignals(EndingMeaning meaning);
RAVK_EXPORT void giveEndingSignalsBack(EndingMeaning meaning);

// Gives `sig` the action it had before the first taker and raises it (the
// default ends the process). Safe in a signal handler.
RAVK_EXPORT void endByEarlierAction(int sig);

// Takes the ending signals over with `meaning` for its life.
class EndingSignalsTaken {
public:
    explicit EndingSignalsTaken(EndingMeaning meaning) : meaning_(meaning) {
        takeEndingSignals(meaning_);
    }
    ~EndingSignalsTaken() { giveEndingSignalsBack(meaning_); }
    EndingSignalsTaken(const EndingSignalsTaken &) = delete;
    EndingSignalsTaken &operator=(const EndingSignalsTaken &) = delete;

private:
    EndingMeaning meaning_;
};

#ifdef RAVK_HAND_ON_SEAM
// A test build widens the windows of the signal handler, which the test
// defines: the handler calls it once it runs, once it is counted among the
// handlers under way and once it has acted, right before it returns.
enum class HandOnPoint { Runs, Counted, Done };
void handOnSeam(HandOnPoint point, int sig);
#endif

} // namespace ravk
