// Two generation requests at once, from two processes, and a tool ended
// while its builds run.
#include "generatorfixture.h"

#include <earlierpackage.h>
#include <qorcompilepp.h>
#include <runcommand.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using ravk::Value;

namespace {

// Waits for the child `pid` to end; answers its status.
int ended(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A build that holds still until the test lets it go: it says that it has
// started through one FIFO and waits on another, so the test acts while it
// runs whatever the speed of the machine.
class HeldBuild {
public:
    explicit HeldBuild(const fs::path &dir)
        : started_((dir / "started.fifo").string()), release_((dir / "release.fifo").string()) {
        if (mkfifo(started_.c_str(), 0600) != 0 || mkfifo(release_.c_str(), 0600) != 0)
            throw std::runtime_error("cannot make the FIFOs of a held build");
    }

    std::string makefile() const {
        return "all:\n\t@echo > " + started_ + " && cat " + release_ +
               " > /dev/null && touch module.pp\n";
    }

    // Returns once a build has started.
    void waitStarted() const {
        const int fd = open(started_.c_str(), O_RDONLY | O_CLOEXEC);
        char c;
        while (fd >= 0 && read(fd, &c, 1) > 0) {
        }
        close(fd);
    }

    // Lets the waiting build end.
    void release() const { close(open(release_.c_str(), O_WRONLY | O_CLOEXEC)); }

private:
    std::string started_;
    std::string release_;
};

// The status of the child `pid` once it has ended.
int endOf(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool succeeded(int status) {
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ownHandler(int) {}

class ConcurrencyTest : public gentest::GeneratorTest {
protected:
    ConcurrencyTest() : held(settings.dir().path()) {
        quick = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(quick, "all:\n\t@touch module.pp\n");
        const std::string makefile = (settings.dir().path() / "Makefile.held").string();
        ravktest::writeFile(makefile, held.makefile());
        settings.set("PLMAKEFILE", makefile);
    }

    // The names in the package of `secpname`.
    static std::string packageNames(const std::string &secpname) {
        return runCommand({"tar", "-tzf", "/root/" + secpname + ".secp"}, "/").output;
    }

    // The main type that the descriptor in the package of `secpname` names.
    static Value packagedScontext(const std::string &secpname) {
        const std::string json =
            runCommand({"tar", "-xzOf", "/root/" + secpname + ".secp", "mgzylabel.json"}, "/")
                .output;
        return Value::parse(json)["scontext_dict"]["scontext"];
    }

    // Starts a request for `d` in a child process with the settings file
    // `settingsFile`; returns once its build has started.
    pid_t startHeld(const Value &d, const std::string &settingsFile) {
        const pid_t child = fork();
        if (child == 0) {
            setenv("VANTORIL_SETTINGS", settingsFile.c_str(), 1);
            const Value none = Value::array();
            std::_Exit(QorCompilePP(d, "Pellora", none).compile() ? 0 : 1);
        }
        held.waitStarted();
        return child;
    }

    HeldBuild held;
    std::string quick;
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
        const pid_t child = startHeld(gentest::description(first, first), settings.file());
        mark();
        const Value d = gentest::description(second, second);
        const Value none = Value::array();
        EXPECT_FALSE(QorCompilePP(d, "Pellora", none).compile());
        const auto r = records();
        ASSERT_GE(r.size(), 2u);
        EXPECT_EQ(r[1], (gentest::Record{"ERROR", "QorCompilePP cannot start: another generation "
                                                  "is running in " +
                                                      settings["POLICYPATH"]}));
        held.release();
        EXPECT_TRUE(succeeded(endOf(child)));
        EXPECT_EQ(packageNames(first),
                  "mgzylabel.json\nmodule.pp\nravk_" + first + ".fc\nravk_" + first + ".te\n");
        if (second != first) {
            EXPECT_FALSE(fs::exists(workdir(second)));
        }
        fs::remove("/root/" + first + ".secp");
    }
    // Once the first request has ended, the next one runs.
    settings.set("PLMAKEFILE", quick);
    const std::string after = gentest::unique("after");
    const Value d = gentest::description(after, after);
    const Value none = Value::array();
    EXPECT_TRUE(QorCompilePP(d, "Pellora", none).compile());
    fs::remove("/root/" + after + ".secp");
}

// Two policy areas: settings that differ in POLICYPATH, and perhaps in
// JSONFILE. While one request builds, a request in the other area that
// would write the same hand-over file or the same package is refused with
// the reason, and runs once the first has ended; one that shares neither
// runs at once, also when its module's name is the first one's package
// name (an earlier package of that name would go). Each package holds its
// own request's descriptor.
TEST_F(ConcurrencyTest, TwoPolicyAreasNeverExchangeADescriptor) {
    const fs::path areaB = settings.dir().path() / "policy-b";
    fs::create_directories(areaB);
    const std::string jsonA = settings["JSONFILE"];
    const std::string jsonB = (settings.dir().path() / "b" / "mgzylabel.json").string();
    // The first request's settings stay as they are now.
    const std::string settingsA = (settings.dir().path() / "settings-a.json").string();
    ravktest::writeFile(settingsA, settings.values().dump());
    settings.set("POLICYPATH", areaB.string() + "/");
    settings.set("PLMAKEFILE", quick);

    const std::string softA = gentest::unique("softa"), softB = gentest::unique("softb");
    const std::string nameA = "ravk_" + softB + "_a", nameB = gentest::unique("areab");
    struct Row {
        const char *what;
        std::string jsonfile;
        std::string secpname;
        std::string refusal; // empty: runs at once
        std::string softname;
    };
    const Row rows[] = {
        {"one hand-over file", jsonA, nameB, "another generation is handing over through " + jsonA,
         softB},
        {"one package", jsonB, nameA,
         "another generation is making the package /root/" + nameA + ".secp", softB},
        {"nothing shared", jsonB, nameB, "", softB},
        {"a module named as the package", jsonB, nameB, "", nameA.substr(5)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        settings.set("JSONFILE", row.jsonfile);
        const pid_t child = startHeld(gentest::description(softA, nameA), settingsA);
        // What stands under the held request's package name is that
        // request's to replace: neither a withdrawal nor a refused
        // request removes it.
        const std::string package = generator::packagePath(nameA);
        const bool shared = row.secpname == nameA || "ravk_" + row.softname == nameA;
        if (shared) {
            ravktest::writeFile(package, "being made");
            EXPECT_EQ(generator::withdrawPackage(nameA), "");
        }
        mark();
        const Value d = gentest::description(row.softname, row.secpname);
        const Value none = Value::array();
        const bool made = QorCompilePP(d, "Pellora", none).compile();
        if (shared) {
            EXPECT_EQ(ravktest::readFile(package), "being made");
            fs::remove(package);
        }
        if (!row.refusal.empty()) {
            EXPECT_FALSE(made);
            const auto r = records();
            ASSERT_GE(r.size(), 2u);
            EXPECT_EQ(r[1],
                      (gentest::Record{"ERROR", "QorCompilePP cannot start: " + row.refusal}));
            EXPECT_FALSE(fs::exists(areaB / row.secpname));
        } else {
            EXPECT_TRUE(made);
            EXPECT_EQ(packagedScontext(row.secpname), Value({"ravk_" + row.softname + "_t"}));
        }
        held.release();
        EXPECT_TRUE(succeeded(endOf(child)));
        EXPECT_EQ(packagedScontext(nameA), Value({"ravk_" + softA + "_t"}));
        if (!made) {
            EXPECT_TRUE(QorCompilePP(d, "Pellora", none).compile());
            EXPECT_EQ(packagedScontext(row.secpname), Value({"ravk_" + row.softname + "_t"}));
        }
        fs::remove("/root/" + nameA + ".secp");
        fs::remove("/root/" + nameB + ".secp");
    }
}

// A tool ended by SIGTERM while its build runs ends the build's whole
// process group first: nothing it started keeps running.
TEST(RunCommand, SigtermEndsTheProgramsProcessGroup) {
    ravktest::ScratchDir dir;
    const fs::path fifo = dir.path() / "sleeper.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t tool = fork();
    if (tool == 0) {
        runCommand({"sh", "-c", "sleep infinity & echo $! > sleeper.fifo; wait"}, dir.str());
        std::_Exit(0);
    }
    // The build says which sleep it started through the FIFO: reading it
    // waits until the build runs, whatever the speed of the machine.
    const pid_t sleeper = std::stoi(ravktest::readFile(fifo));
    ASSERT_EQ(kill(tool, SIGTERM), 0);
    const int toolStatus = ended(tool);
    EXPECT_TRUE(WIFSIGNALED(toolStatus) && WTERMSIG(toolStatus) == SIGTERM);
    // The sleep never ends by itself: it ends only because the tool ended
    // the build's group (left running, the test's timeout fails it).
    ravktest::waitForEnd(sleeper);
}

// Two commands that run at once in two threads: a SIGTERM ends both groups
// and then the tool.
TEST(RunCommand, SigtermEndsTheGroupsOfCommandsRunningAtOnce) {
    ravktest::ScratchDir dir;
    const fs::path fifos[] = {dir.path() / "a.fifo", dir.path() / "b.fifo"};
    for (const fs::path &fifo : fifos)
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t tool = fork();
    if (tool == 0) {
        const auto run = [&](const fs::path &fifo) {
            runCommand({"sh", "-c", "sleep infinity & echo $! > " + fifo.string() + "; wait"},
                       dir.str());
        };
        std::thread first(run, fifos[0]);
        run(fifos[1]);
        first.join();
        std::_Exit(0);
    }
    pid_t sleepers[2];
    for (int i = 0; i < 2; ++i)
        sleepers[i] = std::stoi(ravktest::readFile(fifos[i]));
    ASSERT_EQ(kill(tool, SIGTERM), 0);
    const int toolStatus = ended(tool);
    EXPECT_TRUE(WIFSIGNALED(toolStatus) && WTERMSIG(toolStatus) == SIGTERM);
    for (const pid_t sleeper : sleepers)
        ravktest::waitForEnd(sleeper);
}

// Two commands that overlap, whichever ends first: while one runs the
// signals stay passed on, and after the last each has the action it had
// before the first.
TEST(RunCommand, CommandsThatOverlapGiveTheActionsBack) {
    ravktest::ScratchDir dir;
    const std::pair<int, sighandler_t> before[] = {
        {SIGTERM, ownHandler}, {SIGINT, SIG_IGN}, {SIGHUP, SIG_DFL}};
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first ends first" : "the second ends first");
        for (const auto &[sig, action] : before)
            signal(sig, action);
        // Each command reads its FIFO until the test closes it; opening it
        // for writing returns once the command runs.
        std::thread commands[2];
        int writers[2];
        for (int i = 0; i < 2; ++i) {
            const std::string fifo = (dir.path() / ("go" + std::to_string(i))).string();
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            commands[i] = std::thread([fifo, &dir] { runCommand({"cat", fifo}, dir.str()); });
            writers[i] = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(writers[i], 0);
        }
        const int endsFirst = firstEndsFirst ? 0 : 1;
        close(writers[endsFirst]);
        commands[endsFirst].join();
        EXPECT_NE(ravktest::signalAction(SIGTERM), ownHandler) << "given back while a command runs";
        close(writers[1 - endsFirst]);
        commands[1 - endsFirst].join();
        for (const auto &[sig, action] : before)
            EXPECT_EQ(ravktest::signalAction(sig), action) << strsignal(sig);
        for (int i = 0; i < 2; ++i)
            fs::remove(dir.path() / ("go" + std::to_string(i)));
    }
    for (const auto &[sig, action] : before)
        signal(sig, SIG_DFL);
}

} // namespace

namespace {

// One command more than run at once waits for a slot, and runs as soon as
// one of the others ends.
TEST(RunCommand, ACommandBeyondTheMostAtOnceRunsOnceAnotherEnds) {
    ravktest::ScratchDir dir;
    constexpr std::size_t kCommands = kMostCommandsAtOnce + 1;
    // Each command reads its FIFO until the test closes it; a writer opens
    // once the command runs.
    std::vector<std::string> fifos;
    std::vector<std::thread> commands;
    for (std::size_t i = 0; i < kCommands; ++i) {
        fifos.push_back((dir.path() / ("go" + std::to_string(i))).string());
        ASSERT_EQ(mkfifo(fifos[i].c_str(), 0600), 0);
        commands.emplace_back([&dir, fifo = fifos[i]] { runCommand({"cat", fifo}, dir.str()); });
    }
    std::vector<int> writers(kCommands, -1);
    for (std::size_t running = 0; running < kMostCommandsAtOnce;) {
        for (std::size_t i = 0; i < kCommands; ++i)
            if (writers[i] < 0 &&
                (writers[i] = open(fifos[i].c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0)
                ++running;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto waiting = std::find(writers.begin(), writers.end(), -1);
    ASSERT_NE(waiting, writers.end());
    const auto ended = std::find_if(writers.begin(), writers.end(), [](int fd) { return fd >= 0; });
    close(*ended);
    *ended = -1;
    // Returns once the waiting command runs (for ever if it is not woken).
    *waiting = open(fifos[static_cast<std::size_t>(waiting - writers.begin())].c_str(),
                    O_WRONLY | O_CLOEXEC);
    EXPECT_GE(*waiting, 0);
    for (const int fd : writers)
        close(fd);
    for (std::thread &command : commands)
        command.join();
}

} // namespace
