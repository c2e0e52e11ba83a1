/*
 * Implements the shared test fixtures and process helpers. ScratchDir makes a unique folder under
 * the system temp directory and removes it recursively on destruction. TempSettings owns one such
 * folder, keeps every setting in a JSON value and rewrites the settings file after each change, so
 * the file on disk matches `values_` whenever a test runs code that reads it. The remaining free
 * functions wrap POSIX calls that the death tests use on child processes: limiting file size,
 * waiting on or reaping a process, parking a thread, and querying a signal's handler.
 */
#include "testsupport.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ravktest {

ScratchDir::ScratchDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so the string's own writable buffer is
    // passed; on success `pattern` holds the created folder's path.
    std::string pattern = (fs::temp_directory_path() / "ravktest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a scratch folder");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps the destructor from throwing; a folder that is already gone or
    // cannot be removed is silently left.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

TempSettings::TempSettings() {
    const fs::path d = dir_.path();
    // Only the four makefile settings point outside the scratch folder, at this build-time
    // directory.
    const std::string makefiles = RAVK_PLATFORM_POLICY_DIR;
    values_ = {
        {"LOGFILE", (d / "log" / "vantoril.log").string()},
        {"ENCODING", "utf-8"},
        {"POLICYPATH", (d / "policy").string() + "/"},
        {"JSONFILE", (d / "mgzylabel.json").string()},
        {"MGZYFILE", (d / "mgzy.json").string()},
        {"EXCELFILE", (d / "mgzy.xlsx").string()},
        {"TVMAKEFILE", makefiles + "/Makefile.talvane"},
        {"PLMAKEFILE", makefiles + "/Makefile.pellora"},
        {"KSMAKEFILE", makefiles + "/Makefile.kestrune"},
        {"KSMAKEFILE_SERVER", makefiles + "/Makefile.kestrune-server"},
        {"VERSION", "QOR-test"},
    };
    // LOGFILE and POLICYPATH point into these folders, so they must exist before any code under
    // test writes there; create_directories throws on failure.
    fs::create_directories(d / "log");
    fs::create_directories(d / "policy");
    file_ = (d / "settings.json").string();
    // The file is complete before VANTORIL_SETTINGS names it; the overwrite flag 1 replaces any
    // value inherited from the environment.
    write();
    setenv("VANTORIL_SETTINGS", file_.c_str(), 1);
}

TempSettings::~TempSettings() {
    // The variable is removed, not restored to whatever value it had before construction.
    unsetenv("VANTORIL_SETTINGS");
}

void TempSettings::set(const std::string &name, const std::string &value) {
    // Assigning through operator[] adds the name when it is absent.
    values_[name] = value;
    write();
}

void TempSettings::erase(const std::string &name) {
    values_.erase(name);
    write();
}

std::string TempSettings::operator[](const std::string &name) const {
    // at() throws for a name that is absent, for example after erase, and get<std::string>()
    // throws for a value that is not a string.
    return values_.at(name).get<std::string>();
}

void TempSettings::write() const {
    // dump(2) indents by two spaces; writeFile throws on failure, after set or erase has already
    // changed values_.
    writeFile(file_, values_.dump(2));
}

std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A stream that failed to open yields no characters here, which is how a missing file becomes
    // an empty string.
    out << in.rdbuf();
    return out.str();
}

void writeFile(const fs::path &path, const std::string &content) {
    // trunc keeps a shorter new content from leaving the old file's tail behind.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void limitFileSize(std::size_t bytes) {
    // The default action of SIGXFSZ ends the process; with it ignored, a write past the limit
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limits are both set to `bytes`, which is why the limit cannot be raised again
    // without privilege.
    const rlimit limit{bytes, bytes};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

void waitForEnd(int pid) {
    // A pidfd, unlike waitpid, works for a process that is not a child of this one.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return; // gone already
    // A pidfd becomes readable when its process ends; the infinite timeout waits for that, and the
    // loop retries after a signal interrupts the wait.
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
}

std::string endOfChild(int pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by SIGKILL gives "signal 9"; one that called exit(3) gives "exit status 3".
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "exit status " + std::to_string(WEXITSTATUS(status));
}

void startSignalTaker() {
    int never[2];
    if (pipe(never) != 0)
        throw std::runtime_error("cannot make the pipe of a signal taker");
    // Nothing ever writes to or closes the pipe's write end, so this read blocks for the rest of
    // the process; detaching means no join is needed.
    std::thread([fd = never[0]] {
        char c;
        (void)!read(fd, &c, 1);
    }).detach();
}

sighandler_t signalAction(int sig) {
    struct sigaction now {};
    // A null new action makes sigaction only report the current one.
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

} // namespace ravktest
