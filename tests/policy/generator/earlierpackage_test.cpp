// The package of an earlier request under a request's name: a request that
// does not succeed leaves none, and nothing else is ever removed.
#include "generatorfixture.h"

#include <earlierpackage.h>
#include <qorcompilepp.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using gentest::Record;
using ravk::Value;

namespace {

class EarlierPackageTest : public gentest::GeneratorTest {
protected:
    EarlierPackageTest() {
        quick = (settings.dir().path() / "Makefile.quick").string();
        ravktest::writeFile(quick, "all:\n\t@touch module.pp\n");
        settings.set("TVMAKEFILE", quick);
    }
    std::string quick;
};

// A request that made its package, then one with the same names that is
// refused or fails, each way it can: the earlier package is gone.
TEST_F(EarlierPackageTest, RequestThatDoesNotSucceedLeavesNoPackage) {
    const std::string name = gentest::unique("earlier");
    const std::string package = generator::packagePath(name);
    struct Row {
        const char *what;
        std::function<void(Value &d, std::string &platform)> spoil;
    };
    const std::string failing = (settings.dir().path() / "Makefile.failing").string();
    ravktest::writeFile(failing, "all:\n\t@false\n");
    const Row rows[] = {
        {"backup path also a software directory",
         [](Value &d, std::string &) {
             d["softdir_protect"] = {"/opt/acme/lib"};
             d["protect_dir"] = "/opt/acme/lib/";
         }},
        {"module name refused", [](Value &d, std::string &) { d["softname"] = "bad name"; }},
        {"unknown platform", [](Value &, std::string &platform) { platform = "Nowhere"; }},
        {"build fails", [&](Value &, std::string &) { settings.set("TVMAKEFILE", failing); }},
    };
    const Value none = Value::array();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        settings.set("TVMAKEFILE", quick);
        Value d = gentest::description(name, name);
        ASSERT_TRUE(QorCompilePP(d, "Talvane", none).compile());
        ASSERT_TRUE(fs::is_regular_file(package));
        std::string platform = "Talvane";
        row.spoil(d, platform);
        mark();
        EXPECT_FALSE(QorCompilePP(d, platform, none).compile());
        EXPECT_FALSE(fs::exists(package));
        EXPECT_EQ(texts().at(1), "removed the earlier package " + package);
    }
}

// Only a regular file at /root/<name>.secp goes: a folder or a link there
// stays, and a name that leaves /root names nothing.
TEST_F(EarlierPackageTest, OnlyARegularFileUnderThePlainNameGoes) {
    const fs::path scratch = settings.dir().path();
    ravktest::writeFile(scratch / "target", "kept");
    ravktest::writeFile(scratch / "victim.secp", "kept");
    const std::string folder = gentest::unique("folder"), link = gentest::unique("link");
    fs::create_directory(generator::packagePath(folder));
    fs::create_symlink(scratch / "target", generator::packagePath(link));
    const std::string outside = "../" + fs::relative(scratch / "victim", "/").string();
    for (const std::string &name : {folder, link, outside}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(generator::withdrawPackage(name), "");
    }
    EXPECT_TRUE(fs::is_directory(generator::packagePath(folder)));
    EXPECT_TRUE(fs::is_symlink(generator::packagePath(link)));
    EXPECT_EQ(ravktest::readFile(scratch / "target"), "kept");
    EXPECT_EQ(ravktest::readFile(scratch / "victim.secp"), "kept");
    fs::remove(generator::packagePath(folder));
    fs::remove(generator::packagePath(link));
}

} // namespace
