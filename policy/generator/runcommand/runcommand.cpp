#include "runcommand.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

int spawn(pid_t *pid, const std::vector<std::string> &argv, const std::string &workdir,
          const std::vector<std::string> &extraEnv, int out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workdir.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, out, 2);
    std::vector<char *> args;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> envText = environmentWith(extraEnv);
    std::vector<char *> envp;
    for (const auto &e : envText)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    const int rc = posix_spawnp(pid, args[0], &actions, nullptr, args.data(),
                                extraEnv.empty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

} // namespace

CommandResult runCommand(const std::vector<std::string> &argv, const std::string &workdir,
                         const std::vector<std::string> &extraEnv) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {kNotStarted, std::string("cannot run ") + argv[0] + ": " + std::strerror(errno)};
    pid_t pid = 0;
    const int err = spawn(&pid, argv, workdir, extraEnv, fds[1]);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return {kNotStarted,
                "cannot run " + argv[0] + " in " + workdir + ": " + std::strerror(err)};
    }
    std::string output;
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            output.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int wstatus = 0;
    pid_t waited;
    while ((waited = waitpid(pid, &wstatus, 0)) < 0 && errno == EINTR) {
    }
    if (waited < 0)
        return {kNotStarted, output};
    if (WIFEXITED(wstatus))
        return {WEXITSTATUS(wstatus), output};
    if (WIFSIGNALED(wstatus))
        return {128 + WTERMSIG(wstatus), output};
    return {kNotStarted, output};
}
