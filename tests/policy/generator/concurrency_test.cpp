// Two generation requests at once, from two processes, and a tool ended
// while its build runs.
#include "generatorfixture.h"

#include <qorcompilepp.h>
#include <runcommand.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using ravk::Value;

namespace {

// Waits up to ten seconds for `path` to appear.
bool appears(const fs::path &path) {
    for (int i = 0; i < 1000 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fs::exists(path);
}

// Waits up to ten seconds for the child `pid` to end; answers its status
// (that of SIGTERM when another process reaped it first).
std::optional<int> ended(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return status;
        if (got < 0 && kill(pid, 0) != 0)
            return SIGTERM;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

class ConcurrencyTest : public gentest::GeneratorTest {
protected:
    ConcurrencyTest() {
        // A build that signals its start and takes a while.
        const std::string makefile = (settings.dir().path() / "Makefile.slow").string();
        ravktest::writeFile(makefile, "all:\n\t@touch started && sleep 2 && touch module.pp\n");
        settings.set("PLMAKEFILE", makefile);
    }

    // The names in the package of `secpname`.
    static std::string packageNames(const std::string &secpname) {
        return runCommand({"tar", "-tzf", "/root/" + secpname + ".secp"}, "/").output;
    }
};

// The first request builds while the second one asks: the second fails at
// once with the reason in the log and touches nothing, and the first
// package holds only the first request's files. Same and different names.
TEST_F(ConcurrencyTest, SecondRequestFailsVisiblyAndPackagesDoNotMix) {
    const std::string first = gentest::unique("first");
    for (const std::string &second : {first, gentest::unique("second")}) {
        SCOPED_TRACE(second);
        fs::remove("/root/" + first + ".secp");
        fs::remove_all(workdir(first));
        const pid_t child = fork();
        if (child == 0) {
            const Value d = gentest::description(first, first);
            const Value none = Value::array();
            std::_Exit(QorCompilePP(d, "Pellora", none).compile() ? 0 : 1);
        }
        ASSERT_TRUE(appears(workdir(first) + "started"));
        mark();
        const Value d = gentest::description(second, second);
        const Value none = Value::array();
        EXPECT_FALSE(QorCompilePP(d, "Pellora", none).compile());
        const auto r = records();
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r[1], (gentest::Record{"ERROR", "QorCompilePP cannot start: another generation "
                                                  "is running in " +
                                                      settings["POLICYPATH"]}));
        const std::optional<int> status = ended(child);
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(packageNames(first),
                  "mgzylabel.json\nmodule.pp\nravk_" + first + ".fc\nravk_" + first + ".te\n");
        if (second != first) {
            EXPECT_FALSE(fs::exists(workdir(second)));
        }
        fs::remove("/root/" + first + ".secp");
    }
    // Once the first request has ended, the next one runs.
    const std::string after = gentest::unique("after");
    const Value d = gentest::description(after, after);
    const Value none = Value::array();
    EXPECT_TRUE(QorCompilePP(d, "Pellora", none).compile());
    fs::remove("/root/" + after + ".secp");
}

// A tool ended by SIGTERM while its build runs ends the build's whole
// process group first: nothing it started keeps running.
TEST(RunCommand, SigtermEndsTheProgramsProcessGroup) {
    ravktest::ScratchDir dir;
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const pid_t tool = fork();
    if (tool == 0) {
        runCommand({"sh", "-c", "sleep 60 & echo $! > sleeper.tmp && mv sleeper.tmp sleeper; wait"},
                   dir.str());
        std::_Exit(0);
    }
    ASSERT_TRUE(appears(dir.path() / "sleeper"));
    const pid_t sleeper = std::stoi(ravktest::readFile(dir.path() / "sleeper"));
    ASSERT_EQ(kill(tool, SIGTERM), 0);
    const std::optional<int> toolStatus = ended(tool);
    ASSERT_TRUE(toolStatus);
    EXPECT_TRUE(WIFSIGNALED(*toolStatus) && WTERMSIG(*toolStatus) == SIGTERM);
    // The orphaned sleep is this process's now (subreaper): it has ended.
    const std::optional<int> sleeperStatus = ended(sleeper);
    ASSERT_TRUE(sleeperStatus) << "the build's child outlived the tool";
    EXPECT_TRUE(WIFSIGNALED(*sleeperStatus) && WTERMSIG(*sleeperStatus) == SIGTERM);
    EXPECT_NE(kill(sleeper, 0), 0);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
