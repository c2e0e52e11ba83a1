// Real builds: each platform's makefile builds the generated module, the
// module links against Debian's base policy and the platform's base module,
// and the file contexts of awkward paths resolve to the intended types.
#include "generatorfixture.h"

#include <policybuild.h>
#include <qorcompilepp.h>
#include <runcommand.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using gentest::Record;
using gentest::selection;
using ravk::Value;

namespace {

class BuildTest : public gentest::GeneratorTest {
protected:
    // Runs a tool in the scratch folder; the test fails with its output
    // when it does not succeed.
    std::string run(const std::vector<std::string> &argv) {
        const CommandResult r = runCommand(argv, settings.dir().str());
        EXPECT_EQ(r.status, 0) << argv[0] << ": " << r.output;
        return r.output;
    }

    // The type that the module's file contexts give `path`.
    std::string typeOf(const std::string &fc, const std::string &path) {
        const CommandResult r =
            runCommand({"selabel_lookup", "-b", "file", "-f", fc, "-k", path}, "/");
        const std::size_t from = r.output.find("object_r:");
        if (r.status != 0 || from == std::string::npos)
            return "<none>";
        const std::size_t start = from + 9;
        return r.output.substr(start, r.output.find(':', start) - start);
    }
};

// Paths with regular-expression characters, a blank, Chinese text, m4
// words, a comment sign and m4's quote characters.
const std::vector<std::string> kTricky = {
    "/opt/tricky/a+b (1).bin", "/opt/tricky/工具/启动", "/opt/tricky/dnl/divert/index",
    "/opt/tricky/include/x#y", "/opt/tricky/q`u'ote",   "/opt/tricky/[set]*?{1}|^$\\"};

TEST_F(BuildTest, EachPlatformBuildsLinksAndPackagesItsModule) {
    const fs::path scratch = settings.dir().path();
    for (const char *platform : {"Talvane", "Pellora", "Kestrune", "Kestrune-服务器"}) {
        SCOPED_TRACE(platform);
        mark();
        const std::string name =
            gentest::unique(std::string("build_") + (platform[0] == 'T'   ? "tv"
                                                     : platform[0] == 'P' ? "pl"
                                                                          : "ks"));
        const std::string secpname = name + "_" + std::to_string(std::string(platform).size());
        Value d = gentest::description(name, secpname);
        d["prkillprocess"] = {kTricky[0]};
        d["allowkillprocess"] = {kTricky[0]};
        d["process_status"] = "kill";
        d["execprocess"] = Value(kTricky);
        d["protect_dir"] = "/var/backup/tricky dir/";
        d["softdir_protect"] = {"/opt/tricky/share.d"};
        const Value selections = {selection("目录", "etc_t", "/etc/pam.d/"),
                                  selection("文件", "etc_runtime_t", "/etc/motd"),
                                  selection("字符文件", "null_device_t", "/dev/null")};
        QorCompilePP pp(d, platform, selections);
        ASSERT_TRUE(pp.compile()) << ravktest::readFile(gentest::processLog());

        const std::string dir = workdir(secpname);
        const std::string package = "/root/" + secpname + ".secp";
        EXPECT_TRUE(fs::is_regular_file(package));
        fs::remove(package);
        EXPECT_TRUE(fs::is_regular_file(dir + pp.sename + ".pp"));
        EXPECT_FALSE(fs::exists(dir + "tmp"));
        EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
        const Value handed = Value::parse(ravktest::readFile(dir + "mgzylabel.json"));
        EXPECT_EQ(handed["mgzylabel"], selections);
        EXPECT_EQ(handed["scontext_dict"]["system"], platform);

        const auto r = records();
        ASSERT_GE(r.size(), 10u);
        EXPECT_EQ(r[4], (Record{"DEBUG", "compilePP make status: 0"}));
        EXPECT_EQ(
            std::vector<Record>(r.end() - 4, r.end()),
            (std::vector<Record>{{"DEBUG", "compilePP start secp tar package .... "},
                                 {"DEBUG", "compilePP generate tar package patch: " + package},
                                 {"DEBUG", "generateIfFcTe workflow Success."},
                                 {"DEBUG", "generateIfFcTe workflow Success. "}}));

        const std::string pp_file = dir + pp.sename + ".pp";
        const auto linked = policytest::linkAndExpand({pp_file});
        EXPECT_EQ(linked.status, 0) << linked.output;

        run({"semodule_unpackage", pp_file, "module.mod", "module.fc"});
        const std::string fc = (scratch / "module.fc").string();
        EXPECT_EQ(typeOf(fc, kTricky[0]), pp.selabel_pexec_t);
        for (std::size_t i = 1; i < kTricky.size(); ++i)
            EXPECT_EQ(typeOf(fc, kTricky[i]), pp.selabel_exec_t) << kTricky[i];
        // A metacharacter stands for itself only.
        EXPECT_EQ(typeOf(fc, "/opt/tricky/aab (1)xbin"), "<none>");
        EXPECT_EQ(typeOf(fc, "/var/backup/tricky dir"), pp.selabel_private_t);
        EXPECT_EQ(typeOf(fc, "/var/backup/tricky dir/sub/file"), pp.selabel_private_t);
        EXPECT_EQ(typeOf(fc, "/opt/tricky/share.d/x"), pp.selabel_protect_t);
        EXPECT_EQ(typeOf(fc, "/opt/tricky/sharexd"), "<none>");
    }
}

// The longest names that the file-name limit lets through still build,
// link and make their package: the limits refuse only what cannot work.
TEST_F(BuildTest, LongestAcceptedNamesBuild) {
    std::string softname = gentest::unique("long"), secpname = softname;
    softname.resize(243, 's');
    secpname.resize(250, 'p'); // <secpname>.secp: 255 bytes
    const Value d = gentest::description(softname, secpname);
    const Value none = Value::array();
    QorCompilePP pp(d, "Pellora", none);
    ASSERT_EQ(pp.sename.size() + 7, 255u); // <module>.mod.fc of the build
    EXPECT_TRUE(pp.compile()) << ravktest::readFile(gentest::processLog());
    const std::string package = "/root/" + pp.secpname + ".secp";
    EXPECT_TRUE(fs::is_regular_file(package));
    fs::remove(package);
}

// Requests that the platform's policy refuses end with one record naming the
// cause as the user ticked it, and leave no module behind: no .pp that could
// be installed by mistake, no scratch folder, the sources kept and private.
TEST_F(BuildTest, RefusedRequestNamesItsCauseAndLeavesNoModule) {
    // Rows that Debian's base policy refuses: its neverallow rules keep
    // everyone but the system's own domains from reading shadow_t and raw
    // memory, and it has no ravk_nosuch_t.
    Value rows = gentest::catalogue()["Pellora"];
    rows.push_back({"7", "/etc/shadow", "文件", "读写", "shadow_t", "read"});
    rows.push_back({"8", "/dev/mem", "字符文件", "读写", "memory_device_t", "read write"});
    rows.push_back({"9", "/etc/nosuch", "文件", "读写", "ravk_nosuch_t", "read"});
    ravktest::writeFile(settings["MGZYFILE"], Value({{"Pellora", rows}}).dump());
    const Value none = Value::array();
    const Value motd = selection("文件", "etc_runtime_t", "/etc/motd");
    const std::string refused = "compilePP: the platform refuses the module: ";
    struct Row {
        const char *what;
        Value execprocess;
        Value softdir_protect;
        Value selections;
        std::string cause;
        // The platform's file contexts the check reads in place of the
        // installed ones.
        std::string platformContexts = "";
    };
    const Row table[] = {
        {"an init script the platform types",
         {"/etc/init.d/mysqld", "/opt/acme/bin/acme"},
         none,
         none,
         refused + "a ticked path that the platform types as its own: /etc/init.d/mysqld is "
                   "mysqld_initrc_exec_t; untick it to let the module build"},
        {"several taken paths, under aliases and a folder",
         {"/sbin/sshd", "/etc/init.d/mysqld", "/opt/acme/bin/acme"},
         {"/var/lib/mysql/", "/opt/acme/share"},
         none,
         refused + "ticked paths that the platform types as its own: /sbin/sshd is sshd_exec_t, "
                   "/etc/init.d/mysqld is mysqld_initrc_exec_t, /var/lib/mysql/ is mysqld_db_t; "
                   "untick them to let the module build"},
        {"resources whose permissions the platform forbids",
         {"/opt/acme/bin/acme"},
         none,
         {motd, selection("文件", "shadow_t", "/etc/shadow"),
          selection("字符文件", "memory_device_t", "/dev/mem")},
         refused + "ticked sensitive resources whose permissions the platform forbids: "
                   "/etc/shadow (shadow_t) read, /dev/mem (memory_device_t) read write; untick "
                   "them to let the module build"},
        {"a resource whose type the platform lacks",
         {"/opt/acme/bin/acme"},
         none,
         {motd, selection("文件", "ravk_nosuch_t", "/etc/nosuch")},
         refused + "a ticked sensitive resource whose type the platform lacks: /etc/nosuch "
                   "(ravk_nosuch_t); untick it to let the module build"},
        // The module does not link, and its paths are checked all the same.
        {"a resource whose type the platform lacks and a taken path",
         {"/etc/init.d/mysqld", "/opt/acme/bin/acme"},
         none,
         {motd, selection("文件", "ravk_nosuch_t", "/etc/nosuch")},
         refused + "a ticked path that the platform types as its own: /etc/init.d/mysqld is "
                   "mysqld_initrc_exec_t; untick it to let the module build; a ticked sensitive "
                   "resource whose type the platform lacks: /etc/nosuch (ravk_nosuch_t); untick "
                   "it to let the module build"},
        // The makefile's own line says so.
        {"paths the check cannot judge",
         {"/opt/acme/bin/acme"},
         none,
         none,
         refused + "the ticked paths could not be checked against the platform's file contexts "
                   "(make's output above says why)",
         "/nonexistent/file_contexts"},
    };
    const std::string makefile = settings["PLMAKEFILE"];
    for (const Row &row : table) {
        SCOPED_TRACE(row.what);
        const std::string name = gentest::unique("refused");
        Value d = gentest::description(name, name);
        d["execprocess"] = row.execprocess;
        d["softdir_protect"] = row.softdir_protect;
        settings.set("PLMAKEFILE", makefile);
        if (!row.platformContexts.empty()) {
            const fs::path other = settings.dir().path() / "Makefile.contexts";
            ravktest::writeFile(other, "include " + makefile + "\nRAVK_PLATFORM_FILE_CONTEXTS := " +
                                           row.platformContexts + "\n");
            settings.set("PLMAKEFILE", other.string());
        }
        mark();
        QorCompilePP pp(d, "Pellora", row.selections);
        EXPECT_FALSE(pp.compile());
        EXPECT_FALSE(fs::exists("/root/" + name + ".secp"));
        fs::remove("/root/" + name + ".secp");

        std::vector<Record> errors;
        for (const Record &r : records())
            if (r.logger == "ERROR")
                errors.push_back(r);
        EXPECT_EQ(errors, (std::vector<Record>{{"ERROR", row.cause},
                                               {"ERROR", "compile PP generate secp package ERROR"},
                                               {"ERROR", "generateIfFcTe workflow ERROR"}}));

        std::vector<std::string> left;
        for (const auto &e : fs::directory_iterator(workdir(name))) {
            left.push_back(e.path().filename().string());
            EXPECT_EQ(fs::status(e.path()).permissions(),
                      fs::perms::owner_read | fs::perms::owner_write)
                << e.path();
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{pp.sename + ".fc", pp.sename + ".if",
                                                  pp.sename + ".te"}));
    }
}

} // namespace
