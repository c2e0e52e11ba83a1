// The file-context writer: its entries, the lists it fills and the work
// directory it resets.
#include "generatorfixture.h"

#include <makepp.h>

#include <filesystem>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;
using Strings = std::vector<std::string>;

namespace {

// Adds readers for the `.fc` file at `workdir(pp.secpname) + pp.sename + ".fc"`, which
// `generateFc` writes, so tests can compare its lines as plain strings.
class FcTest : public gentest::GeneratorTest {
protected:
    // The path column of each line of the written .fc file.
    Strings fcPaths(const MakePP &pp) const {
        const std::string fc = ravktest::readFile(workdir(pp.secpname) + pp.sename + ".fc");
        Strings paths;
        std::size_t pos = 0;
        // Walks the file one line at a time: each line's text before its first tab is kept, and
        // `pos` jumps past that line's newline.
        while (pos < fc.size()) {
            const std::size_t end = fc.find('\n', pos);
            paths.push_back(fc.substr(pos, fc.find('\t', pos) - pos));
            pos = end + 1;
        }
        return paths;
    }
    // The same, each path followed by the line's file-kind column ("--",
    // "-d") when it has one.
    Strings fcEntries(const MakePP &pp) const {
        const std::string fc = ravktest::readFile(workdir(pp.secpname) + pp.sename + ".fc");
        Strings entries;
        std::size_t pos = 0;
        while (pos < fc.size()) {
            // The path column ends at the first double tab; the kind is the text after it up to
            // the next tab. A line "`/opt'", two tabs, "-d", a tab gives the entry "`/opt' -d"; an
            // empty kind adds nothing.
            const std::size_t tab = fc.find("\t\t", pos);
            const std::string kind = fc.substr(tab + 2, fc.find('\t', tab + 2) - tab - 2);
            entries.push_back(fc.substr(pos, tab - pos) + (kind.empty() ? "" : " " + kind));
            pos = fc.find('\n', pos) + 1;
        }
        return entries;
    }
    // The empty selection list passed to every `MakePP` here, so only the description's lists
    // drive the writer.
    const Value none = Value::array();
};

// `addfclabel` gets one label per entry written, not per distinct path: "/opt/p/a" gives a pexec
// label as an anti-kill process and an exec label as an executable, and "/opt/p/b" an exec label,
// three in all. Yet the file holds each path once.
TEST_F(FcTest, ExecutablesGetTheirTypesAndFillTheLists) {
    Value d = gentest::description("fcx", "fcx");
    d["prkillprocess"] = {"/opt/p/a"};
    d["execprocess"] = {"/opt/p/a", "/opt/p/b"};
    MakePP pp(d, "Talvane", none);
    ASSERT_TRUE(pp.generateFc());
    EXPECT_EQ(fcPaths(pp), (Strings{"`/opt/p/a'", "`/opt/p/b'"}));
    EXPECT_EQ(pp.addfclabel, (Strings{pp.selabel_pexec_t, pp.selabel_exec_t, pp.selabel_exec_t}));
    EXPECT_EQ(pp.prkillcount, Strings{"/opt/p/a"});
    EXPECT_EQ(pp.pubuilcount, (Strings{"/opt/p/a", "/opt/p/b"}));
    EXPECT_EQ(records(), (std::vector<Record>{{"DEBUG", "generateFc workflow exec Success. "}}));
}

// Duplicates survive in the member lists while the file drops them. After the run,
// `softdir_protect` holds one protect label per listed folder, three here, in place of the folder
// paths.
TEST_F(FcTest, RepeatedPathsKeepTheirAppends) {
    Value d = gentest::description("fcr", "fcr");
    d["prkillprocess"] = {"/opt/p/a", "/opt/p/a"};
    d["execprocess"] = {"/opt/p/a"};
    d["softdir_protect"] = {"/opt/p", "/var/p/", "/opt/p"};
    MakePP pp(d, "Talvane", none);
    ASSERT_TRUE(pp.generateFc());
    EXPECT_EQ(pp.addfclabel, (Strings{pp.selabel_pexec_t, pp.selabel_pexec_t, pp.selabel_exec_t}));
    EXPECT_EQ(pp.prkillcount, (Strings{"/opt/p/a", "/opt/p/a"}));
    EXPECT_EQ(pp.softdir_protect, Strings(3, pp.selabel_protect_t));
    // The platform's tidy leaves each line once, in first-written order; a
    // folder's lines name it without its final "/".
    EXPECT_EQ(fcPaths(pp),
              (Strings{"`/opt/p/a'", "`/opt/p/.*'", "`/opt/p'", "`/var/p/.*'", "`/var/p'"}));
}

// The backup path counts characters, not bytes: "/opt" and "/备份份" (four characters) give nothing,
// while "/opt/" gives entries. A final "/" or "//" yields only the folder lines with "-d". Without
// one, a "--" file line is added. Dots are escaped as "\\.".
TEST_F(FcTest, BackupPathCountsFromFiveCharacters) {
    struct Row {
        std::string backup;
        Strings paths;
    };
    const std::vector<Row> rows = {
        {"", {}},
        {"/opt", {}},
        {"/备份份", {}}, // four characters, ten bytes
        {"/opt/", {"`/opt/.*'", "`/opt' -d"}},
        {"/data//", {"`/data/.*'", "`/data' -d"}},
        // Without its final "/" the path names the folder, and a file alike.
        {"/opt/acme", {"`/opt/acme/.*'", "`/opt/acme' -d", "`/opt/acme' --"}},
        {"/opt/data.db", {"`/opt/data\\.db/.*'", "`/opt/data\\.db' -d", "`/opt/data\\.db' --"}},
    };
    // Each row builds a fresh description and `MakePP`, so lists from one row never carry into the
    // next.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.backup);
        Value d = gentest::description("fcb", "fcb");
        d["protect_dir"] = row.backup;
        MakePP pp(d, "Pellora", none);
        ASSERT_TRUE(pp.generateFc());
        // For rows that expect no entries, the file is not read and only the empty expectations
        // are compared.
        EXPECT_EQ(row.paths.empty() ? Strings{} : fcEntries(pp), row.paths);
        EXPECT_EQ(pp.softdir_private,
                  row.paths.empty() ? Strings{} : Strings{pp.selabel_private_t});
    }
}

// With "execprocess" erased, the step fails part-way: the anti-kill line, its label and its count
// written before the missing key stay in place, and one ERROR record is logged.
TEST_F(FcTest, MissingKeyEndsTheStepWithWhatWasWritten) {
    Value d = gentest::description("fcm", "fcm");
    d["prkillprocess"] = {"/opt/p/a"};
    d.erase("execprocess");
    MakePP pp(d, "Talvane", none);
    EXPECT_FALSE(pp.generateFc());
    EXPECT_EQ(fcPaths(pp), Strings{"`/opt/p/a'"});
    EXPECT_EQ(pp.addfclabel, Strings{pp.selabel_pexec_t});
    EXPECT_EQ(pp.prkillcount, Strings{"/opt/p/a"});
    EXPECT_EQ(records(), (std::vector<Record>{{"ERROR", "generateFc workflow exec ERROR. "}}));
}

// With every list empty, the `.fc` file is still created, with no content, and none of the three
// label lists gets an entry.
TEST_F(FcTest, EmptyDescriptionGivesAnEmptyFile) {
    const Value d = gentest::description("fce", "fce");
    MakePP pp(d, "Talvane", none);
    ASSERT_TRUE(pp.generateFc());
    EXPECT_EQ(ravktest::readFile(workdir("fce") + "ravk_fce.fc"), "");
    EXPECT_TRUE(pp.addfclabel.empty() && pp.softdir_private.empty() && pp.softdir_protect.empty());
}

TEST_F(FcTest, WorkDirectoryAndOldPackageAreReset) {
    const std::string dir = workdir("fcw");
    fs::create_directories(dir + "tmp/deep");
    ravktest::writeFile(dir + "tmp/deep/old.txt", "old");
    ravktest::writeFile(dir + "old.pp", "old");
    const Value d = gentest::description(gentest::unique("fcw"), "fcw");
    const std::string package = "/root/ravk_" + gentest::unique("fcw") + ".secp";
    ravktest::writeFile(package, "old package");
    MakePP pp(d, "Talvane", none);
    ASSERT_TRUE(pp.generateFc());
    // The stale package file is deleted, and the work directory is emptied of files and nested
    // folders alike, leaving only the new `.fc`.
    EXPECT_FALSE(fs::exists(package));
    std::vector<std::string> left;
    for (const auto &e : fs::directory_iterator(dir))
        left.push_back(e.path().filename().string());
    EXPECT_EQ(left, Strings{pp.sename + ".fc"});

    // A directory of the package's name is not a package file.
    fs::create_directory(package);
    // On a second run a directory at the package path is left alone and the step still succeeds.
    // The test then removes the empty directory itself.
    MakePP again(d, "Talvane", none);
    EXPECT_TRUE(again.generateFc());
    EXPECT_TRUE(fs::is_directory(package));
    fs::remove(package);
}

} // namespace
