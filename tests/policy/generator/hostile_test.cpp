// Names and paths that come from a hostile package or vendor never make the
// generator remove, create or write anything outside its work directory.
#include "generatorfixture.h"

#include <makepp.h>
#include <qorcompilepp.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;

namespace {

class HostileTest : public gentest::GeneratorTest {
protected:
    HostileTest() {
        // POLICYPATH two levels down, so that "../.." still lands in the
        // scratch folder, beside the sentinel.
        policy = settings.dir().path() / "a" / "b" / "policy";
        fs::create_directories(policy);
        settings.set("POLICYPATH", policy.string() + "/");
        sentinel = settings.dir().path() / "sentinel";
        fs::create_directories(sentinel / "inner");
        ravktest::writeFile(sentinel / "inner" / "keep.txt", "keep");
    }

    // Every path under the scratch folder but the generation lock file,
    // which stays once made.
    std::set<std::string> tree() const {
        std::set<std::string> all;
        for (const auto &e : fs::recursive_directory_iterator(settings.dir().path()))
            if (e.path().filename() != ".generation.lock")
                all.insert(e.path().string());
        return all;
    }

    void expectRefused(const Value &d, const std::string &what,
                       const Value &selections = Value::array()) {
        SCOPED_TRACE(what);
        const std::set<std::string> before = tree();
        mark();
        EXPECT_FALSE(QorCompilePP(d, "Talvane", selections).compile());
        // The reason, then the step's failure line.
        std::vector<Record> r = records();
        ASSERT_EQ(r.size(), 5u);
        EXPECT_EQ(r[1].logger, "ERROR");
        EXPECT_EQ(r[1].text.rfind("generateFc refused the request: ", 0), 0u) << r[1].text;
        r.erase(r.begin() + 1);
        EXPECT_EQ(r, (std::vector<Record>{{"DEBUG", "QorCompilePP start workflow .... "},
                                          {"ERROR", "generateFc workflow exec ERROR. "},
                                          {"ERROR", "generateIfFcTe workflow ERROR."},
                                          {"ERROR", "generateIfFcTe workflow ERROR"}}));
        EXPECT_EQ(tree(), before);
        EXPECT_EQ(ravktest::readFile(sentinel / "inner" / "keep.txt"), "keep");
    }

    // The description the application builds for vendor, package and version.
    static Value request(const std::string &oem, const std::string &pack, const std::string &ver) {
        Value d = gentest::description(oem + "_tool", oem + "_办公软件_" + pack + "_" + ver);
        d["software_oem"] = oem;
        d["software_packname"] = pack;
        d["software_packver"] = ver;
        return d;
    }

    fs::path policy;
    fs::path sentinel;
};

TEST_F(HostileTest, NamesThatLeaveTheWorkDirectoryAreRefused) {
    expectRefused(request("oem", "../../x", "1.0"), "package name ../../x");
    expectRefused(request("oem", "tool", "1/../../.."), "version 1/../../..");
    expectRefused(request("o/../../../sentinel", "tool", "1.0"), "vendor with /");
    for (const std::string &secpname :
         std::vector<std::string>{".", "..", "", "a\nb", std::string("a\0b", 3)}) {
        Value d = gentest::description("plain", secpname);
        expectRefused(d, "secpname " + secpname);
    }
    expectRefused(gentest::description("plain", "../../../sentinel"), "secpname to the sentinel");
    expectRefused(gentest::description("..", "plain"), "softname ..");
    expectRefused(gentest::description("a\rb", "plain"), "softname with a carriage return");
}

// Every name check runs before the old work directory or an old package is
// removed: a name that cannot make an SELinux name, and names too long for
// a file or a path, leave the disk as it was.
TEST_F(HostileTest, BadNamesAreRefusedBeforeTheDiskIsTouched) {
    fs::create_directories(policy / "old");
    ravktest::writeFile(policy / "old" / "earlier.te", "earlier request");
    expectRefused(gentest::description("acme tool", "old"), "softname with a blank");
    expectRefused(gentest::description("acme-tool", "old"), "softname with a hyphen");
    expectRefused(gentest::description("plain", "old"), "type label with a carriage return",
                  Value::array({gentest::selection("文件", "etc_t\r", "/etc/motd")}));

    // A 255-byte package name is a work directory, but not a package.
    expectRefused(gentest::description("plain", std::string(255, 'p')), "package name");
    // A module name whose build file name (tmp/<module>.mod.fc) is too long.
    expectRefused(gentest::description(std::string(244, 's'), "old"), "module name");
    // Names that fit, in a POLICYPATH so deep that the build's paths do not.
    fs::path deep = policy;
    while (deep.string().size() < 3800)
        deep /= std::string(200, 'd');
    fs::create_directories(deep);
    settings.set("POLICYPATH", deep.string() + "/");
    expectRefused(gentest::description(std::string(200, 's'), std::string(200, 'p')), "path");
    EXPECT_EQ(ravktest::readFile(policy / "old" / "earlier.te"), "earlier request");
}

TEST_F(HostileTest, PathsThatBreakALineAreRefused) {
    for (const char *key : {"prkillprocess", "execprocess", "softdir_protect"})
        for (const std::string &bad : std::vector<std::string>{
                 "/opt/a\n/ gen_context(x)", "/opt/a\rb", std::string("/opt/a\0b", 8)}) {
            Value d = gentest::description("lines", "lines");
            d[key] = {"/opt/fine", bad};
            expectRefused(d, key);
        }
    Value d = gentest::description("lines", "lines");
    d["protect_dir"] = "/srv/backup\n/";
    expectRefused(d, "protect_dir");
}

TEST_F(HostileTest, WorkDirectoryLinkIsNotFollowed) {
    fs::create_directory_symlink(sentinel, policy / "linked");
    const Value d = gentest::description("linked", "linked");
    const Value none = Value::array();
    EXPECT_THROW(QorCompilePP(d, "Talvane", none).compile(), std::system_error);
    EXPECT_EQ(ravktest::readFile(sentinel / "inner" / "keep.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(policy / "linked"));
}

TEST_F(HostileTest, LinksInsideAnOldWorkDirectoryAreRemovedNotFollowed) {
    fs::create_directories(policy / "old" / "sub");
    fs::create_directory_symlink(sentinel, policy / "old" / "link");
    fs::create_directory_symlink(sentinel, policy / "old" / "sub" / "deeper");
    const Value d = gentest::description("old", "old");
    const Value none = Value::array();
    MakePP pp(d, "Talvane", none);
    EXPECT_TRUE(pp.generateFc());
    EXPECT_FALSE(fs::exists(policy / "old" / "link"));
    EXPECT_FALSE(fs::exists(policy / "old" / "sub"));
    EXPECT_EQ(ravktest::readFile(sentinel / "inner" / "keep.txt"), "keep");
}

TEST_F(HostileTest, LinksInTheBuildScratchAreNotFollowed) {
    const std::string makefile = (settings.dir().path() / "Makefile.links").string();
    ravktest::writeFile(makefile, "all:\n\t@mkdir -p tmp && ln -s " + sentinel.string() +
                                      " tmp/out && touch built.pp\n");
    settings.set("TVMAKEFILE", makefile);
    const std::string secpname = gentest::unique("links");
    const Value d = gentest::description(secpname, secpname);
    const Value none = Value::array();
    EXPECT_TRUE(QorCompilePP(d, "Talvane", none).compile());
    EXPECT_FALSE(fs::exists(policy / secpname / "tmp"));
    EXPECT_EQ(ravktest::readFile(sentinel / "inner" / "keep.txt"), "keep");
    fs::remove("/root/" + secpname + ".secp");
}

// A backup path that is also ticked as an executable or a software
// directory would get two types, one of them lost: refused with the reason.
TEST_F(HostileTest, BackupPathWithASecondRoleIsRefused) {
    struct Row {
        const char *key;
        const char *ticked;
        const char *backup;
    };
    const Row rows[] = {
        {"execprocess", "/opt/acme/bin/tool", "/opt/acme/bin/tool"},
        {"execprocess", "/opt/acme/bin/tool", "/opt/acme/bin/tool/"},
        {"prkillprocess", "/opt/acme/bin/tool", "/opt/acme/bin/tool"},
        {"softdir_protect", "/opt/acme/lib", "/opt/acme/lib/"},
        {"softdir_protect", "/opt/acme/lib/", "/opt/acme/lib/"},
        {"softdir_protect", "/opt/acme/lib/", "/opt/acme/lib"},
    };
    for (const Row &row : rows) {
        Value d = gentest::description("roles", "roles");
        d[row.key] = {"/opt/acme/other", row.ticked};
        d["protect_dir"] = row.backup;
        expectRefused(d, std::string(row.key) + " " + row.ticked + " as " + row.backup);
        EXPECT_NE(texts()[1].find("is also ticked as"), std::string::npos) << texts()[1];
    }
    // A backup folder that holds an executable keeps both types: the more
    // specific entry wins for the executable.
    Value d = gentest::description("roles", "roles");
    d["execprocess"] = {"/opt/acme/backup/tool"};
    d["protect_dir"] = "/opt/acme/backup/";
    const Value none = Value::array();
    EXPECT_TRUE(MakePP(d, "Talvane", none).generateFc());
}

// POLICYPATH must be a folder of the tool's own: the request removes and
// creates folders in it. Refused before anything is created there, the
// lock file included.
TEST_F(HostileTest, PolicyPathThatIsNoFolderOfTheToolsOwnIsRefused) {
    const std::string areas[] = {policy.string(), "/",         "/etc/",       "/opt/",
                                 "/tmp/",         "/var/lib/", "/usr/local/", "/usr/local/lib/",
                                 "/opt/x/../",    "/opt//x/"};
    for (const std::string &area : areas) {
        SCOPED_TRACE(area);
        settings.set("POLICYPATH", area);
        const Value d = gentest::description("area", "area");
        const Value none = Value::array();
        mark();
        EXPECT_FALSE(QorCompilePP(d, "Talvane", none).compile());
        const std::vector<Record> r = records();
        ASSERT_EQ(r.size(), 3u);
        EXPECT_EQ(r[1].text.rfind("QorCompilePP cannot start: the policy area \"" + area + "\"", 0),
                  0u)
            << r[1].text;
        EXPECT_EQ(r[2], (Record{"ERROR", "generateIfFcTe workflow ERROR"}));
    }
    EXPECT_FALSE(fs::exists("/.generation.lock"));
    EXPECT_FALSE(fs::exists("/etc/.generation.lock"));
}

} // namespace
