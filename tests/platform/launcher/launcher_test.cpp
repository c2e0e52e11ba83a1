// The launcher loads the application and starts it; whatever stops the start
// before the event loop ends the process with a message and a non-zero status.
#include <testsupport.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1; // exit status, or -1 when stopped
    std::string err;
};

const char kStartRecord[] = "Vantoril Run ..... \n";

int checked(int rc, const char *what) {
    if (rc < 0)
        throw std::system_error(errno, std::generic_category(), what);
    return rc;
}

// Waits until the process behind `ended` (a pidfd) ends by itself or `log`
// holds the start record, and says whether the record came first. `changes`
// watches the log's folder since before the process started, so no write to
// the log goes unseen. Waits for events only, never for a time.
bool startRecordFirst(int ended, int changes, const std::string &log) {
    for (;;) {
        pollfd ready[2] = {{ended, POLLIN, 0}, {changes, POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        if (ready[0].revents != 0)
            return false;
        char events[4096];
        checked(static_cast<int>(read(changes, events, sizeof events)), "read");
        if (ravktest::readFile(log).find(kStartRecord) != std::string::npos)
            return true;
    }
}

// Runs the launcher with `env` added and waits for it to end; with `startLog`
// given, stops it instead as soon as that log holds the start record.
// `offscreen` chooses Qt's platform on the command line; without it the
// launcher sees the environment alone.
Outcome launch(const std::vector<std::string> &env, const ravktest::ScratchDir &dir,
               const std::string &startLog = {}, bool offscreen = true) {
    const std::string errFile = dir.str() + "/stderr.txt";
    const int changes = checked(inotify_init1(IN_CLOEXEC), "inotify_init1");
    if (!startLog.empty())
        checked(inotify_add_watch(changes, std::filesystem::path(startLog).parent_path().c_str(),
                                  IN_CREATE | IN_MODIFY | IN_MOVED_TO),
                "inotify_add_watch");
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        freopen(errFile.c_str(), "w", stderr);
        if (offscreen)
            execl(RAVK_LAUNCHER, "vantoril", "-platform", "offscreen",
                  static_cast<char *>(nullptr));
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            unsetenv(name);
        execl(RAVK_LAUNCHER, "vantoril", static_cast<char *>(nullptr));
        _exit(127);
    }
    const int ended = checked(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)), "pidfd_open");
    const bool stopped = !startLog.empty() && startRecordFirst(ended, changes, startLog);
    if (stopped)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(ended);
    close(changes);
    return {stopped             ? -1
            : WIFEXITED(status) ? WEXITSTATUS(status)
                                : 128 + WTERMSIG(status),
            ravktest::readFile(errFile)};
}

} // namespace

TEST(Launcher, StartWritesOneStartRecordAndRuns) {
    ravktest::TempSettings settings;
    const std::string log = settings["LOGFILE"];
    const Outcome out = launch({}, settings.dir(), log);
    EXPECT_EQ(out.status, -1) << out.err; // still running when stopped
    const std::string records = ravktest::readFile(log);
    const auto banner = records.find(kStartRecord);
    ASSERT_NE(banner, std::string::npos);
    EXPECT_NE(records.rfind(" DEBUG ", banner), std::string::npos);
    EXPECT_EQ(banner, records.rfind("Vantoril Run"));
    EXPECT_EQ(records.find(" ERROR "), std::string::npos);
}

TEST(Launcher, MissingVersionStopsTheStartWithAFaultRecord) {
    ravktest::TempSettings settings;
    settings.erase("VERSION");
    const Outcome out = launch({}, settings.dir());
    EXPECT_NE(out.status, 0);
    EXPECT_NE(out.err.find("vantoril: the application could not start: VERSION"), std::string::npos)
        << out.err;
    const std::string records = ravktest::readFile(settings["LOGFILE"]);
    const auto banner = records.find("Vantoril Run ..... ");
    const auto fault = records.find(" ERROR ");
    ASSERT_NE(banner, std::string::npos);
    ASSERT_NE(fault, std::string::npos);
    EXPECT_LT(banner, fault);
    EXPECT_NE(records.find("start_boot ended by an unexpected error"), std::string::npos);
}

TEST(Launcher, UnreadableSettingsFallBackToStandardError) {
    ravktest::ScratchDir dir;
    const Outcome out = launch({"VANTORIL_SETTINGS=" + dir.str() + "/none.json"}, dir);
    EXPECT_NE(out.status, 0);
    EXPECT_NE(out.err.find("ERROR "), std::string::npos) << out.err; // the log could not take it
    EXPECT_NE(out.err.find("start_boot ended by an unexpected error"), std::string::npos);
    EXPECT_NE(out.err.find("vantoril: the application could not start"), std::string::npos);
}

TEST(Launcher, MissingBoundPlatformNameStopsTheLoad) {
    ravktest::TempSettings settings;
    const Outcome out =
        launch({std::string("LD_LIBRARY_PATH=") + RAVK_PARTIAL_INTERFACES_DIR}, settings.dir());
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.err.find("vantoril: cannot load the application"), std::string::npos) << out.err;
    EXPECT_NE(out.err.find("ravk_system_version"), std::string::npos) << out.err;
    EXPECT_EQ(ravktest::readFile(settings["LOGFILE"]).find("Vantoril Run"), std::string::npos);
}

TEST(Launcher, NoDisplayEndsWithOneLineAndStatusOne) {
    ravktest::TempSettings settings;
    const Outcome out = launch({}, settings.dir(), {}, false);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, "vantoril: no display (DISPLAY is not set); start it in a desktop session "
                       "or with X forwarding\n");
    EXPECT_EQ(ravktest::readFile(settings["LOGFILE"]).find("Vantoril Run"), std::string::npos);
}
