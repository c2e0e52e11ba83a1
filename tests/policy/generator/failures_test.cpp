// How each step fails: what it answers, what it logs and what it leaves.
#include "generatorfixture.h"

#include <makepp.h>
#include <qorcompilepp.h>
#include <runcommand.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;

namespace {

class FailuresTest : public gentest::GeneratorTest {
protected:
    // A makefile of the test's own that runs `recipe` as its only rule.
    std::string makefile(const std::string &recipe) {
        const std::string path = (settings.dir().path() / "Makefile.test").string();
        ravktest::writeFile(path, "all:\n\t" + recipe + "\n");
        return path;
    }
    const Value none = Value::array();
};

TEST_F(FailuresTest, TeFailureMidwayKeepsThePartialFile) {
    Value d = gentest::description("tem", "tem");
    d["execprocess"] = {"/opt/t/a"};
    d.erase("process_status");
    QorCompilePP pp(d, "Pellora", none);
    EXPECT_FALSE(pp.compile());
    const std::string te = ravktest::readFile(workdir("tem") + "ravk_tem.te");
    // Written up to the note on access between the two domains, nothing of
    // the software manager's rules.
    EXPECT_NE(te.find("默认域与防杀死域互相访问"), std::string::npos);
    EXPECT_EQ(te.find("配置管理对新安全软件有管理权限"), std::string::npos);
    EXPECT_EQ(pp.daemoncount, std::vector<std::string>{pp.selabel});
    EXPECT_EQ(records(),
              (std::vector<Record>{
                  {"DEBUG", "QorCompilePP start workflow .... "},
                  {"DEBUG", "generateFc workflow exec Success. "},
                  {"ERROR", "generateTe failed: the description has no key process_status"},
                  {"ERROR", "generateTe workflow ERROR"},
                  {"ERROR", "generateIfFcTe workflow ERROR"}}));
}

TEST_F(FailuresTest, TextTheEncodingCannotHoldFailsTheTeStep) {
    settings.set("ENCODING", "ascii");
    const Value d = gentest::description("tea", "tea");
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc());
    EXPECT_FALSE(pp.generateTe());
    // Everything before the first Chinese note stays, nothing after it.
    const std::string te = ravktest::readFile(workdir("tea") + "ravk_tea.te");
    EXPECT_EQ(te.substr(te.size() - 3), "} \n");
}

TEST_F(FailuresTest, UnknownEncodingReachesTheCaller) {
    const Value d = gentest::description("fce", "fce");
    settings.set("ENCODING", "no-such-encoding");
    EXPECT_THROW(QorCompilePP(d, "Talvane", none).compile(), std::invalid_argument);
}

TEST_F(FailuresTest, SourcesAreWrittenInTheConfiguredEncoding) {
    settings.set("ENCODING", "utf-16");
    const Value d = gentest::description("u16", "u16");
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc());
    ASSERT_TRUE(pp.generateTe());
    const std::string te = ravktest::readFile(workdir("u16") + "ravk_u16.te");
    // One byte-order mark for the whole file, not one per piece.
    const std::string bom = te.substr(0, 2);
    ASSERT_TRUE(bom == "\xff\xfe" || bom == "\xfe\xff");
    EXPECT_EQ(te.find(bom, 2) % 2, 1u) << "a second byte-order mark at an even offset";
}

// A build that fails for a cause the generator cannot name in the user's
// terms still has one record saying so, and leaves no module and no scratch
// folder behind; the sources stay.
TEST_F(FailuresTest, FailedBuildHandsNothingOver) {
    settings.set("PLMAKEFILE",
                 makefile("@mkdir -p tmp && touch ravk_bf.pp && echo building && false"));
    ravktest::writeFile(settings["JSONFILE"], "{\"left\": true}");
    const Value d = gentest::description("bf", "bf");
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc() && pp.generateTe());
    mark();
    EXPECT_EQ(pp.compilePP(settings["PLMAKEFILE"]), false);
    const auto r = records();
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0], (Record{"DEBUG", "Start compilePP workflow .... "}));
    EXPECT_EQ(r[1], (Record{"DEBUG", "compilePP make status: 2"}));
    EXPECT_EQ(r[2].text.rfind("compilePP make output: building\n", 0), 0u) << r[2].text;
    EXPECT_EQ(r[3], (Record{"ERROR", "compilePP: the platform refuses the module: its build "
                                     "ended with status 2; make's output above names the cause"}));
    EXPECT_EQ(r[4], (Record{"ERROR", "compile PP generate secp package ERROR"}));
    EXPECT_FALSE(fs::exists(workdir("bf") + "tmp"));
    EXPECT_FALSE(fs::exists(workdir("bf") + "ravk_bf.pp"));
    EXPECT_TRUE(fs::is_regular_file(workdir("bf") + "ravk_bf.te"));
    EXPECT_EQ(ravktest::readFile(settings["JSONFILE"]), "{\"left\": true}");
    EXPECT_FALSE(fs::exists(workdir("bf") + "mgzylabel.json"));
}

// Each line by which the platform's build refuses a module is told in the
// user's terms: a path as ticked (every ticked form behind the line) and a
// type that no ticked row asked for as it stands. (A check that could not
// run is told from a real build's own line: build_test.)
TEST_F(FailuresTest, RefusalLinesAreToldAsTicked) {
    struct Row {
        const char *what;
        std::vector<std::string> lines;
        std::string cause;
    };
    const std::string m = "ravk_rl: ";
    const Row rows[] = {
        {"a path given a type the module does not declare",
         {m + "/etc/rc.d/init.d/rl would be init_exec_t, which the module does not declare"},
         "a ticked path that the module would give a type it does not declare: /etc/init.d/rl "
         "would be init_exec_t; untick it to let the module build"},
        {"one folder ticked in two forms",
         {m + "/var/lib/mysql is mysqld_db_t on the platform"},
         "ticked paths that the platform types as its own: /var/lib/mysql is mysqld_db_t, "
         "/var/lib/mysql/ is mysqld_db_t; untick them to let the module build"},
        {"a template's type that the platform lacks",
         {"ravk_rl's global requirements were not met: type/attribute ravk_softmanager_t"},
         "a ticked sensitive resource whose type the platform lacks: ravk_softmanager_t; untick "
         "it to let the module build"},
    };
    Value d = gentest::description("rl", "rl");
    d["execprocess"] = {"/etc/init.d/rl"};
    d["softdir_protect"] = {"/var/lib/mysql", "/var/lib/mysql/"};
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc() && pp.generateTe());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::string recipe = "@printf '%s\\n'";
        for (const std::string &line : row.lines)
            recipe += " \"" + line + "\"";
        mark();
        EXPECT_EQ(pp.compilePP(makefile(recipe + "; false")), false);
        const auto r = records();
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[3],
                  (Record{"ERROR", "compilePP: the platform refuses the module: " + row.cause}));
    }
}

// A work folder that cannot be listed while a refused build is tidied is
// named, not taken for an empty one (here the build removed it).
TEST_F(FailuresTest, UnlistableWorkFolderOfARefusedBuildIsRecorded) {
    const Value d = gentest::description("ul", "ul");
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc() && pp.generateTe());
    mark();
    EXPECT_EQ(pp.compilePP(makefile("@rm -rf $(CURDIR); false")), false);
    const auto r = records();
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[4], (Record{"ERROR", "compilePP cannot tidy the work directory: cannot list " +
                                         workdir("ul") + ": No such file or directory"}));
}

// A build that writes without bound leaves a record of bounded size: the
// end of its output, where the errors are, and how much went before it.
TEST_F(FailuresTest, BuildOutputRecordKeepsTheEnd) {
    settings.set("PLMAKEFILE",
                 makefile("@yes 0123456789 | head -c 3000000; echo; echo the last error; false"));
    const Value d = gentest::description("bo", "bo");
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc() && pp.generateTe());
    mark();
    EXPECT_EQ(pp.compilePP(settings["PLMAKEFILE"]), false);
    const auto r = records();
    ASSERT_EQ(r.size(), 5u);
    const std::string &output = r[2].text;
    EXPECT_EQ(output.rfind("compilePP make output: [the first ", 0), 0u) << output.substr(0, 80);
    EXPECT_NE(output.find("the last error\nmake: *** [" + settings["PLMAKEFILE"]),
              std::string::npos);
    // The record keeps the last 64 KiB of the output (all ASCII here, so no
    // character is split), less its final newline.
    const std::size_t cut = std::stoul(output.substr(output.find("first ") + 6));
    const std::size_t kept = output.size() - output.find("cut]\n") - 5;
    EXPECT_EQ(kept + 1, 65536u);
    // What was cut and what was kept make the whole output.
    const CommandResult whole = runCommand({"make", "-f", settings["PLMAKEFILE"]}, workdir("bo"));
    EXPECT_EQ(cut + kept + 1, whole.cut + whole.output.size());
}

TEST_F(FailuresTest, BuildThatCannotStartIsAFailedBuild) {
    const Value d = gentest::description("bs", "bs");
    MakePP pp(d, "Pellora", none);
    EXPECT_EQ(pp.compilePP(settings["PLMAKEFILE"]), false); // no work directory
    EXPECT_EQ(records()[1], (Record{"DEBUG", "compilePP make status: 127"}));
}

TEST_F(FailuresTest, WrongTypeInTheBuildStepGivesTheEmptyResult) {
    Value d = gentest::description("wt", "wt");
    d["process_status"] = "kill";
    MakePP pp(d, "Pellora", none);
    ASSERT_TRUE(pp.generateFc() && pp.generateTe());
    d["prkillprocess"] = "/opt/not/a/list";
    mark();
    EXPECT_EQ(pp.compilePP(makefile("@true")), std::nullopt);
    EXPECT_EQ(records().back(), (Record{"DEBUG", "compilePP start secp tar package .... "}));
    EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
}

TEST_F(FailuresTest, MissingKeyInTheBuildStepReachesTheCaller) {
    for (const char *key : {"process_status", "version"}) {
        SCOPED_TRACE(key);
        Value d = gentest::description("mk", "mk");
        MakePP pp(d, "Pellora", none);
        ASSERT_TRUE(pp.generateFc() && pp.generateTe());
        d.erase(key);
        mark();
        EXPECT_THROW(pp.compilePP(makefile("@true")), ravk::KeyError);
        EXPECT_EQ(records().back(), (Record{"DEBUG", "compilePP start secp tar package .... "}));
        EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
    }
}

TEST_F(FailuresTest, SelectionsOfTheWrongKindFailTheTeStep) {
    const Value d = gentest::description("sk", "sk");
    for (const Value &selections : {Value("text"), Value::array({"text"})}) {
        MakePP pp(d, "Pellora", selections);
        ASSERT_TRUE(pp.generateFc());
        EXPECT_FALSE(pp.generateTe()) << selections.dump();
    }
}

// Failure records name the real cause: the system's reason and the file.
TEST_F(FailuresTest, UnreadableCatalogueIsNamedInTheLog) {
    settings.set("MGZYFILE", settings.dir().str() + "/absent.json");
    const Value d = gentest::description("cat", "cat");
    const Value selections =
        Value::array({gentest::selection("文件", "etc_runtime_t", "/etc/motd")});
    MakePP pp(d, "Pellora", selections);
    ASSERT_TRUE(pp.generateFc());
    mark();
    EXPECT_FALSE(pp.generateTe());
    EXPECT_EQ(records(),
              (std::vector<Record>{{"ERROR", "generateTe failed: " + settings["MGZYFILE"] +
                                                 ": No such file or directory"},
                                   {"ERROR", "generateTe workflow ERROR"}}));
}

// An old work directory that cannot be removed (a read-only policy area) is
// reported with the removal's cause, not as "File exists". Needs the right
// to mount a small file system; skipped without it.
TEST_F(FailuresTest, ReadOnlyPolicyAreaNamesTheRealCause) {
    const fs::path area = settings.dir().path() / "ro";
    fs::create_directories(area);
    if (runCommand({"mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", area.string()}, "/")
            .status != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    struct Unmount {
        fs::path at;
        ~Unmount() { runCommand({"umount", at.string()}, "/"); }
    } unmount{area};
    fs::create_directories(area / "rocause" / "old");
    ASSERT_EQ(runCommand({"mount", "-o", "remount,ro", area.string()}, "/").status, 0);
    settings.set("POLICYPATH", area.string() + "/");
    const Value d = gentest::description("rocause", "rocause");
    MakePP pp(d, "Pellora", none);
    try {
        pp.generateFc();
        ADD_FAILURE() << "no failure";
    } catch (const std::system_error &e) {
        EXPECT_NE(std::string(e.what()).find("cannot remove the old work directory"),
                  std::string::npos)
            << e.what();
        EXPECT_EQ(e.code(), std::errc::read_only_file_system) << e.what();
    }
}

} // namespace
