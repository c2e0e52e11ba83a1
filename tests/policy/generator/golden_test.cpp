// The generated sources of a set of descriptions that together walk every
// branch of the writers, compared with reviewed copies (golden/). The
// platform functions are the real ones. Set RAVK_UPDATE_GOLDEN=1 to rewrite
// the copies after a deliberate change, then review the difference. The
// reviewed copies themselves are built with their platform's makefile and
// linked and expanded against the base policy: a golden module is one that
// installs.
#include "generatorfixture.h"

#include <makepp.h>
#include <policybuild.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

using gentest::selection;
using ravk::Value;

namespace {

struct Case {
    const char *name;
    const char *platform;
    const char *makefile;
    Value prkill;
    Value allowkill;
    const char *status;
    Value exec;
    const char *backup;
    Value dirs;
    Value selections;
};

std::vector<Case> cases() {
    return {
        // Anti-kill and ordinary executables, a repeated executable, every
        // kind of branch of a "kill" product, an empty selection entry.
        {"talvane_kill",
         "Talvane",
         "TVMAKEFILE",
         {"/opt/gold/bin/guard"},
         {"/opt/gold/bin/guard"},
         "kill",
         {"/opt/gold/bin/guard", "/opt/gold/bin/app", "/opt/gold/bin/app"},
         "/var/backup/gold/",
         {"/opt/gold", "/opt/gold/share/"},
         {selection("目录", "etc_t", "/etc/pam.d/"),
          selection("文件", "etc_runtime_t", "/etc/motd"),
          selection("字符文件", "null_device_t", "/dev/null"), Value::object()}},
        // Nothing selected and nothing protected.
        {"pellora_nokill",
         "Pellora",
         "PLMAKEFILE",
         Value::array(),
         Value::array(),
         "nokill",
         {"/usr/bin/gold-b"},
         "",
         Value::array(),
         Value::array()},
        // Two anti-kill executables, the class kinds, a repeated selection,
        // a backup file.
        {"kestrune_prkill",
         "Kestrune",
         "KSMAKEFILE",
         {"/opt/c/a", "/opt/c/b"},
         Value::array(),
         "prkill",
         {"/opt/c/a", "/opt/c/b", "/opt/c/d"},
         "/var/lib/c/data.db",
         {"/opt/c"},
         {selection("块设备文件", "fixed_disk_device_t", "/dev/sda"),
          selection("软链接文件", "locale_t", "/etc/localtime"),
          selection("内存保护", "kernel_t", "mmap_zero"),
          selection("文件", "etc_runtime_t", "/etc/motd"),
          selection("文件", "etc_runtime_t", "/etc/motd")}},
        // No ordinary executable ticked, every executable an anti-kill one; a
        // backup path too short to count.
        {"kserver_prkill",
         "Kestrune-服务器",
         "KSMAKEFILE_SERVER",
         {"/opt/d/guard"},
         Value::array(),
         "prkill",
         Value::array(),
         "/opt",
         Value::array(),
         {selection("目录", "etc_t", "/etc/pam.d/")}},
        // Only processes allowed to kill; a backup directory ending in "//".
        {"talvane_allowkill",
         "Talvane",
         "TVMAKEFILE",
         Value::array(),
         {"/opt/e/app"},
         "prkill",
         {"/opt/e/app"},
         "/srv/e//",
         Value::array(),
         {selection("文件", "etc_runtime_t", "/etc/motd"),
          selection("目录", "etc_t", "/etc/pam.d/")}},
    };
}

class GoldenTest : public gentest::GeneratorTest {};

void compareWithGolden(const std::string &produced, const std::string &file) {
    const std::string golden = std::string(RAVK_GOLDEN_DIR) + "/" + file;
    const char *update = std::getenv("RAVK_UPDATE_GOLDEN");
    if (update && *update) {
        ravktest::writeFile(golden, produced);
        return;
    }
    EXPECT_EQ(ravktest::readFile(golden), produced) << "differs from golden/" << file;
}

TEST_F(GoldenTest, SourcesMatchTheReviewedCopies) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        Value d =
            gentest::description(std::string("gold_") + c.name, std::string("gold_") + c.name);
        d["prkillprocess"] = c.prkill;
        d["allowkillprocess"] = c.allowkill;
        d["process_status"] = c.status;
        d["execprocess"] = c.exec;
        d["protect_dir"] = c.backup;
        d["softdir_protect"] = c.dirs;
        MakePP pp(d, c.platform, c.selections);
        ASSERT_TRUE(pp.generateFc());
        ASSERT_TRUE(pp.generateTe());
        const std::string dir = workdir(pp.secpname);
        compareWithGolden(ravktest::readFile(dir + pp.sename + ".fc"), std::string(c.name) + ".fc");
        compareWithGolden(ravktest::readFile(dir + pp.sename + ".te"), std::string(c.name) + ".te");
    }
}

TEST_F(GoldenTest, ReviewedModulesBuildLinkAndExpand) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const fs::path work = settings.dir().path() / c.name;
        fs::create_directories(work);
        const std::string module = std::string("ravk_gold_") + c.name;
        for (const char *ext : {".te", ".fc"})
            fs::copy_file(std::string(RAVK_GOLDEN_DIR) + "/" + c.name + ext, work / (module + ext));
        const auto built = policytest::run({"make", "-f", settings[c.makefile]}, work);
        ASSERT_EQ(built.status, 0) << built.output;
        const auto linked = policytest::linkAndExpand({work / (module + ".pp")});
        EXPECT_EQ(linked.status, 0) << linked.output;
    }
}

} // namespace
