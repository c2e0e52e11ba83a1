#include "runcommand.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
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

// The signals that end the tool and are passed on to the running program.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The process group of the running program (0: none, kStarting while it is
// being started) and the actions the signals had before it started.
constexpr pid_t kStarting = -1;
std::atomic<pid_t> g_group{0};
struct sigaction g_before[std::size(kEndingSignals)];
// An ending signal not yet acted on: one that came while the program was
// being started waits here until its group is known.
std::atomic<int> g_pending{0};

// Ends the program's group, if any, then the tool by `sig` with the
// action it had before.
void endWith(int sig, pid_t group) {
    if (group > 0)
        ::kill(-group, SIGTERM);
    for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (kEndingSignals[i] == sig)
            ::sigaction(sig, &g_before[i], nullptr);
    ::raise(sig);
}

// The signal is noted before the group is read, and the starter notes the
// group before it reads the signal: whichever comes second sees the other,
// and only the one that takes the noted signal acts on it.
void endGroupAndSelf(int sig) {
    g_pending.store(sig);
    const pid_t group = g_group.load();
    if (group == kStarting)
        return;
    if (g_pending.exchange(0) != 0)
        endWith(sig, group);
}

// Passes the ending signals on to the program's group while it runs; a
// signal the tool ignores stays ignored.
class GroupGuard {
public:
    GroupGuard() {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], nullptr, &g_before[i]);
            installed_[i] = g_before[i].sa_handler != SIG_IGN;
            if (!installed_[i])
                continue;
            struct sigaction act {};
            act.sa_handler = endGroupAndSelf;
            sigemptyset(&act.sa_mask);
            ::sigaction(kEndingSignals[i], &act, nullptr);
        }
    }
    ~GroupGuard() {
        g_group.store(0);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            if (installed_[i])
                ::sigaction(kEndingSignals[i], &g_before[i], nullptr);
        // A signal that came while a program that never started was being
        // started.
        if (const int sig = g_pending.exchange(0))
            ::raise(sig);
    }
    GroupGuard(const GroupGuard &) = delete;
    GroupGuard &operator=(const GroupGuard &) = delete;
    // A signal that comes from now on waits until started().
    void starting() { g_group.store(kStarting); }
    // The program runs in its own group `pid`: a signal that came while it
    // was being started ends it now.
    void started(pid_t pid) {
        g_group.store(pid);
        if (const int sig = g_pending.exchange(0))
            endWith(sig, pid);
    }

private:
    bool installed_[std::size(kEndingSignals)] = {};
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
    pid_t pid = 0;
    group.starting();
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
