// Tools ended at a random moment while threads run short commands: counts
// the programs that outlive the tool. Each trial forks a tool whose threads
// run the commands; SIGINT comes at a random moment within the time an
// unsignalled run takes. This process adopts the programs the tool leaves
// (a child subreaper). A program that still runs, and is not ending, once
// the tool has ended, and that then ends by itself rather than by the
// tool's SIGTERM, was left running.
//   signal_trials [TRIALS [COMMANDS [THREADS [BUSY_LOOPS]]]]
#include <runcommand.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int argOr(int argc, char **argv, int i, int fallback) {
    return argc > i ? std::atoi(argv[i]) : fallback;
}

// A tool: `threads` threads run `commands` short commands between them.
pid_t startTool(int commands, int threads) {
    const pid_t tool = fork();
    if (tool == 0) {
        std::vector<std::thread> runners;
        for (int t = 0; t < threads; ++t)
            runners.emplace_back([n = commands / threads + (t < commands % threads)] {
                for (int i = 0; i < n; ++i)
                    runCommand({"sleep", "0.05"}, "/");
            });
        for (std::thread &r : runners)
            r.join();
        std::_Exit(0);
    }
    return tool;
}

// This process's children that still run and are not ending (neither
// zombies nor marked exiting), busy loops aside.
std::vector<pid_t> runningChildren(const std::set<pid_t> &busy) {
    std::vector<pid_t> found;
    DIR *proc = opendir("/proc");
    while (const dirent *e = readdir(proc)) {
        const pid_t pid = std::atoi(e->d_name);
        if (pid <= 0 || busy.count(pid))
            continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        // The kernel's flag of a process under way to its end (PF_EXITING).
        constexpr unsigned kExiting = 0x4;
        char state = 0;
        int ppid = 0;
        unsigned flags = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %*d %*d %*d %*d %u", &state, &ppid,
                        &flags) == 3 &&
            ppid == getpid() && state != 'Z' && !(flags & kExiting))
            found.push_back(pid);
    }
    closedir(proc);
    return found;
}

} // namespace

int main(int argc, char **argv) {
    const int trials = argOr(argc, argv, 1, 400), commands = argOr(argc, argv, 2, 200),
              threads = argOr(argc, argv, 3, 8), busyLoops = argOr(argc, argv, 4, 6);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::set<pid_t> busy;
    for (int i = 0; i < busyLoops; ++i)
        if (const pid_t loop = fork(); loop == 0)
            for (volatile unsigned n = 0;; n = n + 1) {
            }
        else
            busy.insert(loop);

    // The shortest of three runs without a signal bounds the moment.
    Clock::duration shortest = Clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        const Clock::time_point start = Clock::now();
        waitpid(startTool(commands, threads), nullptr, 0);
        shortest = std::min(shortest, Clock::now() - start);
    }
    const long window = std::chrono::duration_cast<std::chrono::microseconds>(shortest).count();
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> moment(0, window * 9 / 10);

    int endedBySignal = 0, finishedFirst = 0, hung = 0, left = 0, trialsWithLeft = 0;
    for (int trial = 0; trial < trials; ++trial) {
        const pid_t tool = startTool(commands, threads);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(tool, SIGINT);
        int status = 0;
        const Clock::time_point signalled = Clock::now();
        while (waitpid(tool, &status, WNOHANG) == 0) {
            if (Clock::now() - signalled > std::chrono::seconds(10)) {
                ++hung;
                kill(tool, SIGKILL);
                waitpid(tool, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        endedBySignal += WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
        finishedFirst += WIFEXITED(status) && WEXITSTATUS(status) == 0;
        int leftNow = 0;
        for (const pid_t program : runningChildren(busy)) {
            int programStatus = 0;
            waitpid(program, &programStatus, 0);
            leftNow += !WIFSIGNALED(programStatus);
        }
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        left += leftNow;
        trialsWithLeft += leftNow > 0;
    }
    for (const pid_t loop : busy)
        kill(loop, SIGKILL);
    std::printf("%d trials of %d commands from %d threads, %d busy loops, SIGINT within %ld ms\n"
                "ended by the signal %d, done before it %d, hung %d, programs left running %d "
                "(in %d trials)\n",
                trials, commands, threads, busyLoops, window / 1000, endedBySignal, finishedFirst,
                hung, left, trialsWithLeft);
    return left == 0 && hung == 0 ? 0 : 1;
}
