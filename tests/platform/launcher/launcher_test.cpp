// The launcher loads the application and starts it; whatever stops the start
// before the event loop ends the process with a message and a non-zero status.
#include <testsupport.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

struct Outcome {
    int status = -1; // exit status, or -1 when killed
    std::string err;
};

// Runs the launcher with `env` added; stops it once `stopWhen` holds (or after
// 20 s), else waits for it to end. `offscreen` chooses Qt's platform on the
// command line; without it the launcher sees the environment alone.
Outcome launch(const std::vector<std::string> &env, const ravktest::ScratchDir &dir,
               const std::function<bool()> &stopWhen = nullptr, bool offscreen = true) {
    const std::string errFile = dir.str() + "/stderr.txt";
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
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if ((stopWhen && stopWhen()) || std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return {-1, ravktest::readFile(errFile)};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            ravktest::readFile(errFile)};
}

} // namespace

TEST(Launcher, StartWritesOneStartRecordAndRuns) {
    ravktest::TempSettings settings;
    const std::string log = settings["LOGFILE"];
    const Outcome out = launch({}, settings.dir(), [&] {
        return ravktest::readFile(log).find("Vantoril Run ..... \n") != std::string::npos;
    });
    EXPECT_EQ(out.status, -1) << out.err; // still running when stopped
    const std::string records = ravktest::readFile(log);
    const auto banner = records.find("Vantoril Run ..... \n");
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
    const Outcome out = launch({}, settings.dir(), nullptr, false);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, "vantoril: no display (DISPLAY is not set); start it in a desktop session "
                       "or with X forwarding\n");
    EXPECT_EQ(ravktest::readFile(settings["LOGFILE"]).find("Vantoril Run"), std::string::npos);
}
