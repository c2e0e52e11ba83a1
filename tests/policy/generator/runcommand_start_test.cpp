// A tool ended while its commands' programs are being started: no program
// outlives it, however many start at once, and none starts once the signal
// is being acted on.
#include "runcommand.h"
#include <testsupport.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Which test the seams serve, and where the seams report the programs
// started.
enum class Seams { StartedAtOnce, FailedStart, StartAfterEnd };
Seams seams = Seams::StartedAtOnce;
int reportFd = -1;

// StartedAtOnce: how many commands the row starts at once, and how far
// they have come in the seam.
int atOnce = 1;
std::mutex seamLock;
std::condition_variable seamMoved;
int arrived = 0, left = 0;
bool signalled = false;

// StartAfterEnd: threads that each run two commands, the index of the
// running one (-1: none of them), the programs each has started and the
// commands each has seen return.
constexpr int kLoopers = 2;
thread_local int looper = -1;
std::atomic<int> startedBy[kLoopers];
std::atomic<int> returnedTo[kLoopers];

void nap() {
    const timespec pause{0, 1000 * 1000};
    nanosleep(&pause, nullptr);
}

} // namespace

// FailedStart: the signal comes while the program is being started, and
// its start then fails.
void spawningSeam() {
    if (seams == Seams::FailedStart)
        kill(getpid(), SIGTERM);
}

// StartedAtOnce: the last command to come here sends SIGTERM to the tool
// while every program is running but none is noted; the others go on first,
// and the last one only a while after them.
void startedSeam(pid_t pid) {
    if (write(reportFd, &pid, sizeof pid) != sizeof pid)
        std::_Exit(3);
    if (seams == Seams::StartAfterEnd) {
        ++startedBy[looper];
        return;
    }
    std::unique_lock<std::mutex> lock(seamLock);
    if (++arrived < atOnce) {
        seamMoved.wait(lock, [] { return signalled; });
        ++left;
        seamMoved.notify_all();
        return;
    }
    kill(getpid(), SIGTERM);
    signalled = true;
    seamMoved.notify_all();
    seamMoved.wait(lock, [] { return left == atOnce - 1; });
    lock.unlock();
    // Long enough for the others to note their groups; a shorter while only
    // makes a fault less likely to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// StartAfterEnd: the groups are ended, and the tool ends only once every
// other thread has started its next program or been told it may not.
void endingSeam() {
    if (seams != Seams::StartAfterEnd)
        return;
    for (int i = 0; i < kLoopers; ++i)
        while (i != looper && startedBy[i] < 2 && returnedTo[i] < 2)
            nap();
}

namespace {

// Runs `tool` in a process of its own, which must end by `sig`; every
// program it reported must end too (a program left running never ends by
// itself: the timeout fails the test).
void expectEndedBy(int sig, const std::function<void()> &tool) {
    int report[2];
    ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
    const pid_t child = fork();
    if (child == 0) {
        reportFd = report[1];
        tool();
        std::_Exit(0);
    }
    close(report[1]);
    std::vector<pid_t> programs;
    for (pid_t program; read(report[0], &program, sizeof program) == sizeof program;)
        programs.push_back(program);
    close(report[0]);
    EXPECT_EQ(ravktest::endOfChild(child), "signal " + std::to_string(sig));
    for (const pid_t program : programs)
        ravktest::waitForEnd(program);
}

TEST(RunCommand, SignalWhileProgramsAreStartedEndsThemAll) {
    for (const int commands : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(commands) + " commands at once");
        expectEndedBy(SIGTERM, [commands] {
            atOnce = commands;
            std::vector<std::thread> threads;
            for (int i = 0; i < commands; ++i)
                threads.emplace_back([] { runCommand({"sleep", "infinity"}, "/"); });
            for (std::thread &t : threads)
                t.join();
        });
    }
}

// The signal waits for the program being started; a start that fails must
// not lose it.
TEST(RunCommand, SignalDuringAStartThatFailsEndsTheTool) {
    expectEndedBy(SIGTERM, [] {
        seams = Seams::FailedStart;
        runCommand({"ravk-no-such-program"}, "/");
    });
}

// Two threads run a command each, then another: the signal ends the first
// ones, and no thread may start a program from then on, whenever it comes
// to its next command.
TEST(RunCommand, NoProgramStartsOnceTheToolEnds) {
    expectEndedBy(SIGINT, [] {
        seams = Seams::StartAfterEnd;
        std::vector<std::thread> threads;
        for (int i = 0; i < kLoopers; ++i)
            threads.emplace_back([i] {
                looper = i;
                for (int n = 0; n < 2; ++n) {
                    runCommand({"sleep", "infinity"}, "/");
                    ++returnedTo[i];
                }
            });
        for (const std::atomic<int> &started : startedBy)
            while (started < 1)
                nap();
        // Here, in this thread, or in the thread whose program's group the
        // handler finds not yet noted.
        raise(SIGINT);
        for (std::thread &t : threads)
            t.join();
    });
}

} // namespace
