/*
 * Helpers for the policy tests. run spawns a tool and collects its combined output and exit
 * status. debianBase decompresses Debian's base module into a folder. linkAndExpand uses run and
 * debianBase to link given modules against that module and the platform base module, then expand
 * the result into a binary policy, all inside a fresh ScratchDir. contextType reports the type a
 * file-contexts file gives one path.
 */
#include "policybuild.h"

#include <testsupport.h>

#include <archive.h>
#include <archive_entry.h>
#include <selinux/label.h>
#include <selinux/selinux.h>

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The child's environment starts as a copy of this process's own; the caller's extra entries are
// appended after it.
extern char **environ;

namespace fs = std::filesystem;

namespace policytest {

Outcome run(const std::vector<std::string> &argv, const fs::path &cwd,
            const std::vector<std::string> &env) {
    int pipefd[2];
    // O_CLOEXEC keeps both pipe ends out of the child; the dup2 actions make new descriptors 1 and
    // 2 without that flag, so stdout and stderr share the one pipe.
    if (::pipe2(pipefd, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    std::vector<std::string> envText;
    for (char **e = environ; *e; ++e)
        envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char *> args, envp;
    for (const auto &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    for (const auto &e : envText)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    Outcome out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(pipefd[0], buf, sizeof buf)) > 0)
        out.output.append(buf, static_cast<std::size_t>(n));
    ::close(pipefd[0]);
    // The spawn error is raised only after the pipe is drained and both ends are closed.
    if (rc != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal leaves status as Outcome sets it.
    if (WIFEXITED(status))
        out.status = WEXITSTATUS(status);
    return out;
}

fs::path debianBase(const fs::path &dir) {
    const fs::path target = dir / "base.pp";
    archive *a = archive_read_new();
    archive_read_support_filter_all(a);
    // The raw format reads the bzip2 stream as a single entry, which is the decompressed module.
    archive_read_support_format_raw(a);
    archive_entry *e = nullptr;
    if (archive_read_open_filename(a, "/usr/share/selinux/default/base.pp.bz2", 65536) !=
            ARCHIVE_OK ||
        archive_read_next_header(a, &e) != ARCHIVE_OK) {
        archive_read_free(a);
        throw std::runtime_error("cannot read Debian's base policy module");
    }
    std::ofstream out(target, std::ios::binary);
    char buf[65536];
    la_ssize_t n;
    while ((n = archive_read_data(a, buf, sizeof buf)) > 0)
        out.write(buf, n);
    archive_read_free(a);
    return target;
}

fs::path baseModule() {
    return RAVK_BASE_MODULE;
}

Outcome linkAndExpand(const std::vector<fs::path> &modules) {
    const ravktest::ScratchDir dir;
    // The modules given come after both base modules, as absolute paths, because the tools run
    // inside the scratch folder.
    std::vector<std::string> link = {"semodule_link", "-o", "linked.lnk",
                                     debianBase(dir.path()).string(), baseModule().string()};
    for (const fs::path &m : modules)
        link.push_back(fs::absolute(m).string());
    const Outcome linked = run(link, dir.path());
    // Expansion is tried only after a successful link; otherwise the link's outcome, with its
    // output, is returned.
    if (linked.status != 0)
        return linked;
    return run({"semodule_expand", "linked.lnk", "policy.bin"}, dir.path());
}

std::string contextType(const fs::path &fc, const std::string &path, unsigned mode) {
    const selinux_opt opts[] = {{SELABEL_OPT_PATH, fc.c_str()}, {SELABEL_OPT_VALIDATE, nullptr}};
    selabel_handle *h = selabel_open(SELABEL_CTX_FILE, opts, 2);
    if (!h)
        throw std::runtime_error("cannot load " + fc.string());
    char *con = nullptr;
    std::string type;
    // When no entry matches, type stays empty, which callers take to mean the path gets no type.
    if (selabel_lookup(h, &con, path.c_str(), static_cast<int>(mode)) == 0) {
        const std::string c = con; // user:role:type:level
        // For "system_u:object_r:x_t:s0" the second ':' is at 17, so a is 18, the next ':' is at
        // 21, and the type is the 3 characters "x_t".
        const auto a = c.find(':', c.find(':') + 1) + 1;
        type = c.substr(a, c.find(':', a) - a);
        freecon(con);
    }
    selabel_close(h);
    return type;
}

} // namespace policytest
