// The package of an earlier request under a request's name: a request that
// does not succeed leaves none, and nothing else is ever removed.
#include "generatorfixture.h"

#include <earlierpackage.h>
#include <interfaces.h>
#include <qorcompilepp.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A name the platform writes no package under names none to remove: what
// stands where its package path points stays (for "" that is /root/.secp,
// for a name with a NUL what comes before it), and no lock is taken for it.
// The longest name the platform writes a package under is removed. Run in a
// process of its own with a private /root and /run, file systems in a mount
// namespace.
TEST_F(EarlierPackageTest, NoNameThePackageWriterRefusesRemovesAnything) {
    // "/root/" + name + ".secp": a name of the system's longest file name,
    // and one byte past it.
    const std::string longest(NAME_MAX - 5, 'n'), tooLong(NAME_MAX - 4, 'n');
    const std::string refused[] = {"", ".", "..", "x\ny", "x\ry", "a/b", std::string("x\0y", 3)};
    for (const std::string &name : refused)
        EXPECT_THROW(interfaces::ravk_encrypt_secp_package(name), std::invalid_argument) << name;
    constexpr int kNoPrivateRoot = 3;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/root", "tmpfs", 0, "size=1m") != 0 ||
            mount("tmpfs", "/run", "tmpfs", 0, "size=1m") != 0)
            std::_Exit(kNoPrivateRoot);
        const auto pointedAt = [](const std::string &name) {
            return std::string(generator::packagePath(name).c_str());
        };
        fs::create_directory("/root/a");
        for (const std::string &name : refused)
            ravktest::writeFile(pointedAt(name), "kept");
        std::string removed;
        for (const std::string &name : refused)
            if (!generator::withdrawPackage(name).empty() ||
                ravktest::readFile(pointedAt(name)) != "kept")
                removed += pointedAt(name) + "\n";
        if (!generator::withdrawPackage(tooLong).empty())
            removed += "a name one byte too long\n";
        if (fs::exists("/run/vantoril"))
            removed += "a lock taken in /run/vantoril\n";
        ravktest::writeFile(pointedAt(longest), "earlier");
        if (!generator::withdrawPackage(longest).empty() || fs::exists(pointedAt(longest)))
            removed += "the longest name's package stayed\n";
        (void)!write(report[1], removed.data(), removed.size());
        std::_Exit(0);
    }
    close(report[1]);
    std::string removed;
    char buf[512];
    for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
        removed.append(buf, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoPrivateRoot)
        GTEST_SKIP() << "a private /root needs the right to mount a file system";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(removed, "");
}

} // namespace
