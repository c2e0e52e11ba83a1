// What the build step hands to the platform after a successful build: the
// package descriptor beside the selections, the moved JSON file, the package.
// A makefile of the test's own stands in for the policy build.
#include "generatorfixture.h"

#include <qorcompilepp.h>
#include <runcommand.h>

#include <ravk/jsonfile.h>

#include <cerrno>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Write failures on demand: while armed with a part of a path, a write to a
// file whose path holds it stores a few bytes (the first time) and then
// fails as on a full disk. Every other write goes to the system.
namespace {
std::string failWrites;

// The temporary copy of the hand-over JSON file in a work directory.
const std::string kJsonCopy = "/.mgzylabel.json.";

bool isFailing(int fd) {
    char link[4096];
    const ssize_t n =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
    return n > 0 &&
           std::string(link, static_cast<std::size_t>(n)).find(failWrites) != std::string::npos;
}
} // namespace

// Exported, so that the generator's library binds to it (the build hides
// names by default).
extern "C" [[gnu::visibility("default")]] ssize_t write(int fd, const void *buf, size_t count) {
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    if (!failWrites.empty() && isFailing(fd)) {
        static bool first = true;
        if (first && count > 8) {
            first = false;
            return real(fd, buf, 8);
        }
        errno = ENOSPC;
        return -1;
    }
    return real(fd, buf, count);
}

// A hostile file planted at JSONFILE right after the platform has written
// it there: while armed, the rename that puts the hand-over file in place is
// followed by the plant.
namespace {
std::string plantAt;
void (*plant)(const std::string &) = nullptr;
} // namespace

extern "C" [[gnu::visibility("default")]] int rename(const char *from, const char *to) {
    using Rename = int (*)(const char *, const char *);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int rc = real(from, to);
    if (rc == 0 && plant && plantAt == to)
        plant(to);
    return rc;
}

namespace fs = std::filesystem;
using gentest::selection;
using ravk::Value;

namespace {

class HandoverTest : public gentest::GeneratorTest {
protected:
    HandoverTest() {
        const std::string makefile = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(makefile, "all:\n\t@mkdir -p tmp && touch module.pp\n");
        settings.set("PLMAKEFILE", makefile);
    }

    // Runs a request and gives back the JSON file moved into the work
    // directory; the package it made is removed.
    Value handOver(const Value &d, const Value &selections) {
        QorCompilePP pp(d, "Pellora", selections);
        EXPECT_TRUE(pp.compile());
        fs::remove("/root/" + pp.secpname + ".secp");
        return Value::parse(ravktest::readFile(pp.policydir + "mgzylabel.json"));
    }
};

TEST_F(HandoverTest, DescriptorFollowsTheProcessStatusAndTheCounts) {
    const std::string name = gentest::unique("desc");
    const std::string main = "ravk_" + name + "_t", antikill = "ravk_" + name + "_prkill_t";
    const Value one = selection("目录", "etc_t", "/etc/pam.d/");
    struct Row {
        const char *status;
        Value prkill;
        Value selections;
        Value scontext;
        std::string kcontext;
    };
    const std::vector<Row> rows = {
        {"nokill", Value::array(), Value::array(), {main}, "--"},
        {"nokill", Value::array(), {one}, Value::array(), "--"},
        {"nokill", Value::array(), {one, Value::object(), one}, {main}, "--"},
        {"kill", {"/opt/d/a"}, {one}, Value::array(), antikill},
        {"prkill", {"/opt/d/a", "/opt/d/a"}, {one, Value::object()}, {main, antikill}, antikill},
        {"prkill", Value::array(), {one, one}, {main}, antikill},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.status) + " " + row.prkill.dump() + row.selections.dump());
        Value d = gentest::description(name, name);
        d["process_status"] = row.status;
        d["prkillprocess"] = row.prkill;
        const Value json = handOver(d, row.selections);
        EXPECT_EQ(json["mgzylabel"], row.selections);
        const Value &s = json["scontext_dict"];
        EXPECT_EQ(s["scontext"], row.scontext);
        EXPECT_EQ(s["kcontext"], row.kcontext);
        EXPECT_EQ(s["version"], "QOR-test");
        EXPECT_EQ(s["system"], "Pellora");
    }
}

TEST_F(HandoverTest, DescriptorNamesEachFileTypeOnce) {
    const std::string name = gentest::unique("dirs");
    Value d = gentest::description(name, name);
    d["execprocess"] = {"/opt/d/a", "/opt/d/b"};
    d["softdir_protect"] = {"/opt/d", "/opt/e", "/opt/f"};
    d["protect_dir"] = "/var/d/";
    const Value s = handOver(d, Value::array())["scontext_dict"];
    EXPECT_EQ(s.dump(),
              Value({{"scontext", {"ravk_" + name + "_t"}},
                     {"kcontext", "--"},
                     {"secsoft_dir", {"ravk_" + name + "_protect_t", "ravk_" + name + "_exec_t"}},
                     {"protect_dir", {"ravk_" + name + "_private_t"}},
                     {"version", "QOR-test"},
                     {"system", "Pellora"}})
                  .dump());

    const Value bare = handOver(gentest::description(name, name), Value::array())["scontext_dict"];
    EXPECT_EQ(bare["secsoft_dir"], Value({"--"}));
    EXPECT_EQ(bare["protect_dir"], Value({"--"}));
}

TEST_F(HandoverTest, JsonFileMovesIntoTheWorkDirectory) {
    const std::string name = gentest::unique("json");
    const Value d = gentest::description(name, name);
    handOver(d, Value::array());
    EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
    EXPECT_FALSE(fs::exists(workdir(name) + "tmp"));
}

// A copy that cannot be made whole fails the request: no package, the JSON
// file kept at JSONFILE, and a record with the cause. Both a directory in the
// way and a write failing part-way (a full disk) are such copies.
TEST_F(HandoverTest, JsonFileThatCannotBeCopiedFailsTheRequest) {
    const std::string blocked = (settings.dir().path() / "Makefile.blocked").string();
    ravktest::writeFile(blocked, "all:\n\t@mkdir -p mgzylabel.json/x && touch module.pp\n");
    const std::string quick = settings["PLMAKEFILE"];
    struct Row {
        const char *what;
        std::string makefile;
        bool failWrites;
        const char *cause;
    };
    for (const Row &row : {Row{"directory in the way", blocked, false, "Is a directory"},
                           Row{"disk full", quick, true, "No space left on device"}}) {
        SCOPED_TRACE(row.what);
        settings.set("PLMAKEFILE", row.makefile);
        const std::string name = gentest::unique("blocked");
        const Value d = gentest::description(name, name);
        const Value none = Value::array();
        mark();
        failWrites = row.failWrites ? kJsonCopy : "";
        const bool made = QorCompilePP(d, "Pellora", none).compile();
        failWrites.clear();
        EXPECT_FALSE(made);
        EXPECT_FALSE(fs::exists("/root/" + name + ".secp"));
        fs::remove("/root/" + name + ".secp");
        EXPECT_TRUE(fs::is_regular_file(settings["JSONFILE"]));
        EXPECT_NO_THROW(Value::parse(ravktest::readFile(settings["JSONFILE"])));
        const auto r = records();
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[r.size() - 3].logger, "ERROR");
        EXPECT_NE(r[r.size() - 3].text.find(row.cause), std::string::npos) << r[r.size() - 3].text;
        EXPECT_EQ(r[r.size() - 2],
                  (gentest::Record{"ERROR", "compile PP generate secp package ERROR"}));
        // No half-written copy is left in the work directory either.
        for (const auto &e : fs::directory_iterator(workdir(name)))
            EXPECT_EQ(e.path().filename().string().rfind(".mgzylabel.json", 0), std::string::npos);
        fs::remove(settings["JSONFILE"]);
    }
}

// A hand-over file that cannot be written, on a full disk or in a read-only
// folder, or a package that cannot be written, fails the request with one
// record naming the file and why. The
// read-only row needs the right to mount a small file system; it is skipped
// without it.
TEST_F(HandoverTest, JsonFileThatCannotBeWrittenIsNamed) {
    const fs::path readOnly = settings.dir().path() / "ro";
    fs::create_directories(readOnly);
    struct Unmount {
        fs::path at;
        bool mounted;
        ~Unmount() {
            if (mounted)
                runCommand({"umount", at.string()}, "/");
        }
    } mount{
        readOnly,
        runCommand({"mount", "-t", "tmpfs", "-o", "ro,size=64k", "tmpfs", readOnly.string()}, "/")
                .status == 0};
    struct Row {
        const char *what;
        std::string jsonfile;
        std::string failWrites;
        const char *cause;
        bool package = false; // the package, not the hand-over file
    };
    const Row rows[] = {
        {"disk full", settings["JSONFILE"], settings.dir().str() + "/.ravk-",
         "No space left on device"},
        {"read-only", (readOnly / "mgzylabel.json").string(), "", "Read-only file system"},
        {"package on a full disk", settings["JSONFILE"], "/root/.secp.", "No space left on device",
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.failWrites.empty() && !mount.mounted)
            continue;
        settings.set("JSONFILE", row.jsonfile);
        const std::string name = gentest::unique("unwritable");
        const Value d = gentest::description(name, name);
        const Value none = Value::array();
        mark();
        failWrites = row.failWrites;
        const bool made = QorCompilePP(d, "Pellora", none).compile();
        failWrites.clear();
        EXPECT_FALSE(made);
        EXPECT_FALSE(fs::exists("/root/" + name + ".secp"));
        fs::remove("/root/" + name + ".secp");
        std::vector<gentest::Record> errors;
        for (const gentest::Record &r : records())
            if (r.logger == "ERROR")
                errors.push_back(r);
        ASSERT_EQ(errors.size(), 3u);
        const std::string said = row.package
                                     ? "compilePP cannot make the package /root/" + name + ".secp"
                                     : "compilePP cannot write the hand-over file " + row.jsonfile;
        EXPECT_EQ(errors[0].text.rfind(said + ": ", 0), 0u) << errors[0].text;
        EXPECT_NE(errors[0].text.find(row.cause), std::string::npos) << errors[0].text;
        EXPECT_EQ(errors[1], (gentest::Record{"ERROR", "compile PP generate secp package ERROR"}));
    }
    if (!mount.mounted)
        GTEST_SKIP() << "the read-only row needs to mount a file system";
}

// A link standing where the JSON file goes is replaced, never written
// through.
TEST_F(HandoverTest, JsonFileIsNeverWrittenThroughALink) {
    const fs::path victim = settings.dir().path() / "victim";
    ravktest::writeFile(victim, "keep");
    const std::string makefile = (settings.dir().path() / "Makefile.link").string();
    ravktest::writeFile(makefile, "all:\n\t@ln -s " + victim.string() +
                                      " mgzylabel.json && touch module.pp\n");
    settings.set("PLMAKEFILE", makefile);
    const std::string name = gentest::unique("link");
    const Value json = handOver(gentest::description(name, name), Value::array());
    EXPECT_EQ(ravktest::readFile(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(workdir(name) + "mgzylabel.json"));
    EXPECT_TRUE(json.contains("scontext_dict"));
}

// A link, a FIFO or an oversized file at JSONFILE is refused with its
// cause: never followed into the package, waited on or copied.
TEST_F(HandoverTest, HostileFileAtJsonFileIsRefused) {
    static fs::path secret;
    secret = settings.dir().path() / "secret";
    ravktest::writeFile(secret, R"({"secret": true})");
    struct Row {
        const char *what;
        void (*plant)(const std::string &);
        const char *cause;
    };
    const Row rows[] = {
        {"link",
         [](const std::string &at) {
             fs::remove(at);
             fs::create_symlink(secret, at);
         },
         "is a symbolic link"},
        {"fifo",
         [](const std::string &at) {
             fs::remove(at);
             mkfifo(at.c_str(), 0600);
         },
         "is not a regular file"},
        {"oversized",
         [](const std::string &at) { fs::resize_file(at, ravk::kMaxJsonFileBytes + 1); },
         "is longer than"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const std::string name = gentest::unique("hostile");
        const Value d = gentest::description(name, name);
        const Value none = Value::array();
        mark();
        plantAt = settings["JSONFILE"];
        plant = row.plant;
        const bool made = QorCompilePP(d, "Pellora", none).compile();
        plant = nullptr;
        EXPECT_FALSE(made);
        EXPECT_FALSE(fs::exists("/root/" + name + ".secp"));
        fs::remove("/root/" + name + ".secp");
        EXPECT_FALSE(fs::exists(workdir(name) + "mgzylabel.json"));
        const auto r = records();
        ASSERT_GE(r.size(), 3u);
        EXPECT_EQ(r[r.size() - 3].text.rfind(
                      "compilePP cannot tidy the work directory: " + settings["JSONFILE"], 0),
                  0u)
            << r[r.size() - 3].text;
        EXPECT_NE(r[r.size() - 3].text.find(row.cause), std::string::npos);
        fs::remove(settings["JSONFILE"]);
    }
}

// Under umask 000 the work directory and everything in it are still the
// owner's alone; the package keeps its 0644, and the folders made for the
// hand-over file their 0755.
TEST_F(HandoverTest, ModesDoNotDependOnTheUmask) {
    const fs::path handover = settings.dir().path() / "handover";
    settings.set("JSONFILE", (handover / "data" / "mgzylabel.json").string());
    const mode_t saved = umask(0);
    const std::string name = gentest::unique("modes");
    const Value d = gentest::description(name, name);
    const Value none = Value::array();
    const bool made = QorCompilePP(d, "Pellora", none).compile();
    umask(saved);
    ASSERT_TRUE(made);
    const auto mode = [](const fs::path &p) {
        struct stat st {};
        EXPECT_EQ(lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(workdir(name)), 0700u);
    std::size_t files = 0;
    for (const auto &e : fs::directory_iterator(workdir(name))) {
        EXPECT_EQ(mode(e.path()), 0600u) << e.path();
        ++files;
    }
    EXPECT_EQ(files, 4u); // .fc, .te, module.pp, mgzylabel.json
    EXPECT_EQ(mode("/root/" + name + ".secp"), 0644u);
    fs::remove("/root/" + name + ".secp");
    EXPECT_EQ(mode(handover), 0755u);
    EXPECT_EQ(mode(handover / "data"), 0755u);
}

} // namespace
