#include "runcommand.h"

#include <ravk/endingsignals.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The status a shell would report for a command that cannot be started.
constexpr int kNotStarted = 127;

// The process environment with `extra` appended (a later entry wins).
std::vector<std::string> environmentWith(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The process groups of the programs running at once, a slot each (0: none
// yet, kStarting while it is being started).
constexpr pid_t kStarting = -1;
std::atomic<pid_t> g_groups[kMostCommandsAtOnce];
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
// The ending signal being acted on: from then on no program starts.
std::atomic<int> g_ending{0};
// An ending signal not yet acted on: one that came while a program was
// being started waits here until that program's group is known.
std::atomic<int> g_pending{0};

// The slots in use.
std::mutex g_lock;
std::condition_variable g_slotFreed;
bool g_slotTaken[kMostCommandsAtOnce] = {};

// Ends every program's group, then the tool by `sig` with the action it
// had before.
void endWith(int sig) {
    for (const std::atomic<pid_t> &slot : g_groups)
        if (const pid_t group = slot.load(); group > 0)
            ::kill(-group, SIGTERM);
#ifdef RAVK_START_SEAM
    endingSeam();
#endif
    ravk::endByEarlierAction(sig);
    // The process's own action let it go on: so may its commands.
    g_ending.store(0);
}

// The signal is noted before the groups are read, and a starter notes its
// group before it reads the signal: of a handler and the starters, the last
// to find no program being started sees the signal, and only the one that
// takes it acts on it.
void actOnPending() {
    for (const std::atomic<pid_t> &slot : g_groups)
        if (slot.load() == kStarting)
            return;
    if (const int sig = g_pending.exchange(0))
        endWith(sig);
}

// What an ending signal means while commands run.
void endGroupsAndSelf(int sig) {
    g_ending.store(sig);
    g_pending.store(sig);
    actOnPending();
}

// Passes the ending signals on to the groups of the programs running; a
// signal the tool ignores stays ignored.
class GroupGuard {
public:
    GroupGuard() {
        std::unique_lock<std::mutex> lock(g_lock);
        bool *slot = nullptr;
        g_slotFreed.wait(lock, [&slot] {
            slot = std::find(std::begin(g_slotTaken), std::end(g_slotTaken), false);
            return slot != std::end(g_slotTaken);
        });
        *slot = true;
        slot_ = static_cast<std::size_t>(slot - std::begin(g_slotTaken));
    }
    ~GroupGuard() {
        g_groups[slot_].store(0);
        {
            const std::lock_guard<std::mutex> lock(g_lock);
            g_slotTaken[slot_] = false;
        }
        g_slotFreed.notify_one();
        // A signal that came while a program that never started was being
        // started.
        actOnPending();
    }
    GroupGuard(const GroupGuard &) = delete;
    GroupGuard &operator=(const GroupGuard &) = delete;
    // A signal that comes from now on waits until started(). Answers the
    // ending signal being acted on, if any: then no program may start.
    int starting() {
        g_groups[slot_].store(kStarting);
        return g_ending.load();
    }
    // The program runs in its own group `pid`: a signal that came while it
    // was being started ends it now.
    void started(pid_t pid) {
#ifdef RAVK_START_SEAM
        startedSeam(pid);
#endif
        g_groups[slot_].store(pid);
        // The tool began to end while it was being started.
        if (g_ending.load() != 0)
            ::kill(-pid, SIGTERM);
        actOnPending();
    }

private:
    std::size_t slot_ = 0;
    const ravk::EndingSignalsTaken taken_{endGroupsAndSelf};
};

// Keeps the end of a stream: at most kKeptOutputBytes, counting the rest.
class Tail {
public:
    void add(const char *data, std::size_t n) {
        text_.append(data, n);
        if (text_.size() > 2 * kKeptOutputBytes)
            drop(text_.size() - kKeptOutputBytes);
    }
    CommandResult result(int status) {
        if (text_.size() > kKeptOutputBytes)
            drop(text_.size() - kKeptOutputBytes);
        // Start on a character, not inside a UTF-8 sequence.
        if (cut_ > 0) {
            std::size_t n = 0;
            while (n < text_.size() && n < 3 &&
                   (static_cast<unsigned char>(text_[n]) & 0xC0) == 0x80)
                ++n;
            drop(n);
        }
        return {status, std::move(text_), cut_};
    }

private:
    void drop(std::size_t n) {
        text_.erase(0, n);
        cut_ += n;
    }
    std::string text_;
    std::size_t cut_ = 0;
};

int spawn(pid_t *pid, const std::vector<std::string> &argv, const std::string &workdir,
          const std::vector<std::string> &extraEnv, int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> envText = environmentWith(extraEnv);
    std::vector<char *> envp;
    for (const auto &e : envText)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawnp(pid, args[0], &actions, &attr, args.data(),
                                extraEnv.empty() ? environ : envp.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

} // namespace

CommandResult runCommand(const std::vector<std::string> &argv, const std::string &workdir,
                         const std::vector<std::string> &extraEnv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {kNotStarted, std::string("cannot run ") + argv[0] + ": " + std::strerror(errno)};
    GroupGuard group;
    if (const int ending = group.starting()) {
        close(fds[0]);
        close(fds[1]);
        return {128 + ending, "not started: " + argv[0] + ", as the tool is ending"};
    }
#ifdef RAVK_START_SEAM
    spawningSeam();
#endif
    pid_t pid = 0;
    const int err = spawn(&pid, argv, workdir, extraEnv, fds[1]);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return {kNotStarted,
                "cannot run " + argv[0] + " in " + workdir + ": " + std::strerror(err)};
    }
    group.started(pid);
    Tail output;
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            output.add(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int wstatus = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0)
        return output.result(kNotStarted);
    if (WIFEXITED(wstatus))
        return output.result(WEXITSTATUS(wstatus));
    if (WIFSIGNALED(wstatus))
        return output.result(128 + WTERMSIG(wstatus));
    return output.result(kNotStarted);
}
