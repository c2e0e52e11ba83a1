// Settings that name something other than a regular file where a request
// writes outside its work directory: the hand-over file JSONFILE and the log
// LOGFILE. A device node, a FIFO, a link or a folder standing there refuses
// the request with its cause before anything is written; it is neither
// replaced nor followed nor waited on.
#include "generatorfixture.h"

#include <qorcompilepp.h>

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using ravk::Value;

namespace {

// A request that hangs is ended by SIGALRM after this long: the test then
// fails instead of waiting for ever. Not a measure of speed.
constexpr unsigned kHangSeconds = 60;

struct Plant {
    const char *what;
    void (*make)(const fs::path &at, const fs::path &victim);
    const char *cause;
};

const Plant kPlants[] = {
    // A null device of the test's own: it takes whatever is written to it.
    {"device node",
     [](const fs::path &at, const fs::path &) {
         ASSERT_EQ(mknod(at.c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
     },
     "is not a regular file"},
    {"FIFO", [](const fs::path &at, const fs::path &) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
     "is not a regular file"},
    {"link", [](const fs::path &at, const fs::path &victim) { fs::create_symlink(victim, at); },
     "is a symbolic link"},
    {"folder", [](const fs::path &at, const fs::path &) { fs::create_directory(at); },
     "is not a regular file"},
};

// What identifies the thing at a path: kind, file and device numbers.
std::string identity(const fs::path &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_rdev);
}

struct Outcome {
    int status;        // as waitpid gives it
    std::string error; // what the request threw, if it threw
};

// Runs a request in a child process (the log keeps its stream for the life
// of a process), bounded by kHangSeconds.
Outcome request(const std::string &name) {
    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("no pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        alarm(kHangSeconds);
        const Value d = gentest::description(name, name);
        const Value none = Value::array();
        try {
            std::_Exit(QorCompilePP(d, "Pellora", none).compile() ? 0 : 1);
        } catch (const std::exception &e) {
            const std::string what = e.what();
            (void)!write(out[1], what.data(), what.size());
            std::_Exit(2);
        }
    }
    close(out[1]);
    Outcome outcome{};
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
        outcome.error.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    waitpid(child, &outcome.status, 0);
    return outcome;
}

class OutsideFilesTest : public gentest::GeneratorTest {
protected:
    OutsideFilesTest() {
        const std::string makefile = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(makefile, "all:\n\t@touch module.pp\n");
        settings.set("PLMAKEFILE", makefile);
    }
};

TEST_F(OutsideFilesTest, SomethingElseThanARegularFileIsRefusedAndLeftAsItIs) {
    const fs::path victim = settings.dir().path() / "victim";
    for (const char *setting : {"JSONFILE", "LOGFILE"}) {
        for (const Plant &plant : kPlants) {
            SCOPED_TRACE(std::string(setting) + " " + plant.what);
            const fs::path at = settings.dir().path() / "planted";
            ravktest::writeFile(victim, "keep");
            plant.make(at, victim);
            const std::string before = identity(at);
            const std::string saved = settings[setting];
            settings.set(setting, at.string());
            const std::string name = gentest::unique("outside");
            mark();

            const Outcome outcome = request(name);

            settings.set(setting, saved);
            EXPECT_FALSE(WIFSIGNALED(outcome.status)) << "the request hung";
            if (std::string(setting) == "JSONFILE") {
                // Refused at the start, with the cause in the log.
                EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 1);
                const auto r = records();
                ASSERT_EQ(r.size(), 3u);
                EXPECT_EQ(r[1], (gentest::Record{"ERROR", "QorCompilePP cannot start: the "
                                                          "hand-over file " +
                                                              at.string() + " " + plant.cause}));
                EXPECT_EQ(r[2], (gentest::Record{"ERROR", "generateIfFcTe workflow ERROR"}));
            } else {
                // The first record cannot be written: the request stops
                // there, and the tool with it (the start record is its
                // first).
                EXPECT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 2);
                EXPECT_NE(outcome.error.find("cannot open log file " + at.string() + ": it " +
                                             plant.cause),
                          std::string::npos)
                    << outcome.error;
            }
            EXPECT_FALSE(fs::exists(workdir(name)));
            EXPECT_FALSE(fs::exists("/root/" + name + ".secp"));
            fs::remove("/root/" + name + ".secp");
            EXPECT_EQ(identity(at), before);
            EXPECT_EQ(ravktest::readFile(victim), "keep");
            if (fs::is_directory(fs::symlink_status(at))) {
                EXPECT_TRUE(fs::is_empty(at));
            }
            fs::remove(at);
        }
    }
}

} // namespace
