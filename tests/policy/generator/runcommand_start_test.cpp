// A tool ended while its commands' programs are being started: no program
// outlives it, however many start at once.
#include "runcommand.h"
#include <testsupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// How many commands the row starts at once, where the seam reports their
// programs, and how far they have come in the seam.
int atOnce = 1;
int reportFd = -1;
std::mutex seamLock;
std::condition_variable seamMoved;
int arrived = 0, left = 0;
bool signalled = false;

} // namespace

// The last command to come here sends SIGTERM to the tool while every
// program is running but none is noted; the others go on first, and the
// last one only a while after them.
void startedSeam(pid_t pid) {
    if (write(reportFd, &pid, sizeof pid) != sizeof pid)
        std::_Exit(3);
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

namespace {

TEST(RunCommand, SignalWhileProgramsAreStartedEndsThemAll) {
    for (const int commands : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(commands) + " commands at once");
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t tool = fork();
        if (tool == 0) {
            atOnce = commands;
            reportFd = report[1];
            std::vector<std::thread> threads;
            for (int i = 0; i < commands; ++i)
                threads.emplace_back([] { runCommand({"sleep", "infinity"}, "/"); });
            for (std::thread &t : threads)
                t.join();
            std::_Exit(0);
        }
        close(report[1]);
        std::vector<pid_t> programs(commands);
        for (pid_t &program : programs)
            ASSERT_EQ(read(report[0], &program, sizeof program), ssize_t{sizeof program});
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(tool, &status, 0), tool);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
        // A program left running never ends by itself: the timeout fails it.
        for (const pid_t program : programs)
            ravktest::waitForEnd(program);
    }
}

} // namespace
