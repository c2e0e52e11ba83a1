// The hold of the ending signals: holds that overlap give the actions back
// as they were, and a signal another thread takes during a hold ends the
// process once the holds are over, whenever its handler runs.
#include "ending_signals.h"
#include "holdingthread.h"
#include <testsupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <functional>
#include <thread>
#include <unistd.h>

using interfaces::detail::EndingSignalsHeld;

namespace {

// Where the seam holds a hand-on up for a while: nowhere, once it runs, or
// once it is counted. Where it has been, and whether a hand-on held up has
// gone on.
constexpr int kNowhere = -1, kRuns = 0, kCounted = 1, kDone = 2;
std::atomic<int> delayAt{kNowhere};
std::atomic<bool> reached[3];
std::atomic<bool> delayOver{false};

} // namespace

void ravk::handOnSeam(HandOnPoint point, int sig) {
    const int at = static_cast<int>(point);
    // A hand-on that nothing held up comes and goes during the hold: it
    // notes the signal and must not send it on meanwhile.
    if (point == HandOnPoint::Done && delayAt == kNowhere) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, sig))
            std::_Exit(6);
    }
    reached[at] = true;
    if (delayAt == at) {
        const timespec pause{0, 100 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        delayOver = true;
    }
}

namespace {

using ravktest::HoldingThread;

void ownHandler(int) {}

// Two holds in two threads that overlap, the second begun while the first
// holds: until the last one ends the signals are held, and then each has
// the action it had before the first, whichever hold ends first.
TEST(EndingSignals, OverlappingHoldsGiveTheActionsBack) {
    const std::pair<int, sighandler_t> before[] = {
        {SIGTERM, ownHandler}, {SIGINT, SIG_IGN}, {SIGHUP, SIG_DFL}};
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first hold ends first" : "the second ends first");
        for (const auto &[sig, action] : before)
            signal(sig, action);
        HoldingThread first, second;
        first.start();
        second.start();
        (firstEndsFirst ? first : second).end();
        EXPECT_NE(ravktest::signalAction(SIGTERM), ownHandler)
            << "given back while a hold is under way";
        (firstEndsFirst ? second : first).end();
        for (const auto &[sig, action] : before)
            EXPECT_EQ(ravktest::signalAction(sig), action) << strsignal(sig);
    }
    for (const auto &[sig, action] : before)
        signal(sig, SIG_DFL);
}

// Each row holds the signals in its own way and sends `sig` to the process
// during the hold, where another thread takes it; `sent` sends it and
// returns once its handler has reached the point the row looks at (its
// end, when nothing holds it up). The process must end by the signal with
// its default action.
struct HandOnRow {
    const char *what;
    int delayAt; // where the seam holds the hand-on up
    // The hand-on held up must be through once the holds are over: the hold
    // knew it was under way. Otherwise it may still be held up, as a handler
    // that is counted only after the holds cannot be waited for.
    bool throughAtEnd;
    std::function<void(const std::function<void()> &sent)> hold;
};

TEST(EndingSignals, SignalTakenByAnotherThreadEndsTheProcessAfterTheHolds) {
    const HandOnRow rows[] = {
        {"a hand-on under way when the hold ends", kCounted, true,
         [](const auto &sent) {
             const EndingSignalsHeld hold;
             sent();
         }},
        // Only the thread that takes the signal does not block it: a signal
        // sent on during the hold would wait for it.
        {"a hand-on that notes the signal during the hold", kNowhere, false,
         [](const auto &sent) {
             const EndingSignalsHeld hold;
             sent();
         }},
        {"a hand-on that goes on after the hold", kRuns, false,
         [](const auto &sent) {
             const EndingSignalsHeld hold;
             sent();
         }},
        {"a hand-on that goes on after the holding thread ended", kRuns, false,
         [](const auto &sent) {
             std::thread([&] {
                 const EndingSignalsHeld hold;
                 sent();
             }).join();
         }},
        // The holding thread is no place to keep the signal in.
        {"a holding thread that blocks the signals itself", kNowhere, false,
         [](const auto &sent) {
             sigset_t ending;
             sigemptyset(&ending);
             for (const int s : {SIGTERM, SIGINT, SIGHUP})
                 sigaddset(&ending, s);
             pthread_sigmask(SIG_BLOCK, &ending, nullptr);
             {
                 const EndingSignalsHeld hold;
                 sent();
             }
         }},
        {"two holds that overlap, the first ending first", kNowhere, false,
         [](const auto &sent) {
             HoldingThread first, second;
             first.start();
             second.start();
             sent();
             first.end();
             second.end();
         }},
        {"two holds that overlap, the second ending first", kNowhere, false,
         [](const auto &sent) {
             HoldingThread first, second;
             first.start();
             second.start();
             sent();
             second.end();
             first.end();
         }},
    };
    for (const HandOnRow &row : rows) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(row.what) + ", " + strsignal(sig));
            const pid_t child = fork();
            if (child == 0) {
                delayAt = row.delayAt;
                // The thread that takes the signal.
                ravktest::startSignalTaker();
                const int waitFor = row.delayAt == kNowhere ? kDone : row.delayAt;
                row.hold([&] {
                    kill(getpid(), sig);
                    for (int i = 0; !reached[waitFor]; ++i) {
                        if (i == 10000)
                            std::_Exit(4); // no handler ran within 10 s
                        const timespec pause{0, 1000 * 1000};
                        nanosleep(&pause, nullptr);
                    }
                });
                if (row.throughAtEnd && !delayOver)
                    std::_Exit(5); // the hold did not wait for the hand-on
                // The process lingers until the signal ends it. Ending it
                // here instead would race with the thread taking the signal:
                // the system may then report this exit rather than the signal.
                sleep(20);
                std::_Exit(0);
            }
            EXPECT_EQ(ravktest::endOfChild(child), "signal " + std::to_string(sig));
        }
    }
}

} // namespace
