// The platform's policy build for real: a module made of the platform's
// pieces is built by each platform makefile, linked against Debian's base
// policy and the platform base module, and its file contexts give tricky
// paths the intended type.
#include "policybuild.h"

#include <interfaces.h>
#include <rulepatterns.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <sys/stat.h>

namespace fs = std::filesystem;
using interfaces::generate_ravk_te;
using interfaces::ravk_generate_inter_te;
using interfaces::ravk_generate_ravk_fc;
using policytest::contextType;
using policytest::run;
using ravk::Value;

namespace {

const std::string kModule = "ravk_acme_tool";
const std::string kMain = kModule + "_t";
const std::string kPrkill = kModule + "_prkill_t";
const std::string kExec = kModule + "_exec_t";
const std::string kPexec = kModule + "_pexec_t";
const std::string kProtect = kModule + "_protect_t";
const std::string kPrivate = kModule + "_private_t";

// Paths whose file contexts must survive m4 and the regular-expression
// reading unchanged, with the type each must get.
struct TrickyPath {
    std::string path;
    std::string filetype; // as the file-context entry is made
    std::string type;
};
const TrickyPath kPaths[] = {
    {"/opt/acme/bin/a.b+c", "file", kExec},
    {"/opt/acme/bin/my tool", "file", kExec},
    {"/opt/acme/bin/[x](y){z}|^$\\*?", "file", kExec},
    {"/opt/acme/中文/程序", "file", kPexec},
    {"/opt/acme/dnl/divert/interface/index/include/x", "file", kPexec},
    {"/opt/acme/#hash/`tick'/quote", "file", kExec},
    {"/opt/acme/say\"hi\"", "file", kExec},
    {"/opt/acme/line\nbreak", "file", kExec},
    {"/opt/acme/share dir.d(/.*)?", "file1", kProtect},
    {"/opt/acme/share dir.d", "dir", kProtect},
    {"/var/backup/acme.db", "file", kPrivate},
};

// Paths that look alike but must get no type of the module.
const std::string kStrangers[] = {
    "/opt/acme/bin/aXb+c", "/opt/acme/bin/aa.b+c", "/opt/acme/bin/my",        "/opt/acme/line",
    "/opt/acme/say",       "/opt/acme/break",      "/opt/acme/share dirXd/f", "/var/backup/acmeXdb",
};

std::string te(const Value &kwargs) {
    return generate_ravk_te(kwargs);
}
std::string inter(const Value &kwargs) {
    return ravk_generate_inter_te(kwargs);
}
std::string note(const std::string &text) {
    return te({{"label", text}, {"tetype", "policy_explanatory_note"}});
}
std::string allowAll(const std::string &from, const std::string &to) {
    return te({{"label", from}, {"label_t", to}, {"tetype", "policy_allow_file_all"}}) +
           te({{"label", from}, {"label_t", to}, {"tetype", "policy_allow_dir_all"}});
}

// Grants on the catalogue's resources, with the catalogue's permission sets.
std::string grants(const std::string &platform, const std::string &domain) {
    std::string out;
    const auto limit = [&](const std::string &kind, const std::string &label) {
        return interfaces::ravk_get_qor_mgzy_json_seargs(platform, kind, label);
    };
    out += te({{"label", domain},
               {"label_t", "etc_t"},
               {"tetype", "policy_allow_mgzy_dir"},
               {"limit", limit("目录", "etc_t")}});
    out += te({{"label", domain},
               {"label_t", "etc_t"},
               {"tetype", "policy_allow_mgzy_file"},
               {"limit", limit("文件", "etc_t")}});
    const std::pair<std::string, std::string> classed[] = {{"字符文件", "tty_device_t"},
                                                           {"块设备文件", "fixed_disk_device_t"},
                                                           {"软链接文件", "etc_t"}};
    for (const auto &[kind, label] : classed)
        out += te({{"label", domain},
                   {"label_t", label},
                   {"tetype", "te_rules_policy_allow_class_file"},
                   {"tclass", rulepatterns::te_rules_policy_class_dict[kind]},
                   {"limit", limit(kind, label)}});
    return out;
}

// A module of the generator's shape (anti-kill and ordinary executables,
// protected directory, backup path, selections, process status "kill").
std::string typeEnforcement(const std::string &platform) {
    std::string out = te({{"modulename", kModule}, {"tetype", "policy_module"}});
    out += rulepatterns::te_rules_policy_require;
    const std::string required[] = {"etc_t", "tty_device_t", "fixed_disk_device_t",
                                    kPrkill, kPexec,         "ravk_softmanager_t"};
    for (const std::string &t : required)
        out += te({{"label", t}, {"tetype", "policy_type"}});
    if (platform == "Talvane" || platform == "Kestrune-服务器")
        out += te({{"label", "rpm_script_t"}, {"tetype", "policy_type"}});
    if (platform == "Kestrune")
        out += te({{"label", "dpkg_script_t"}, {"tetype", "policy_type"}});
    for (const std::string &t : {kMain, kExec, kProtect, kPrivate})
        out += te({{"label", t}, {"tetype", "policy_type"}});
    for (const std::string *line :
         {&rulepatterns::te_rules_policy_require_allfile,
          &rulepatterns::te_rules_policy_require_alldir,
          &rulepatterns::te_rules_policy_require_file_relabel,
          &rulepatterns::te_rules_policy_require_dir_relabel,
          &rulepatterns::te_rules_policy_require_process,
          &rulepatterns::te_rules_policy_require_lnk_file,
          &rulepatterns::te_rules_policy_require_blk_file,
          &rulepatterns::te_rules_policy_require_memprotect,
          &rulepatterns::te_rules_policy_require_chr_file, &rulepatterns::te_rules_policy_require2})
        out += *line;

    out += note("新标签声明");
    for (const std::string &t : {kPrkill, kMain, kPexec, kExec, kProtect, kPrivate})
        out += te({{"label", t}, {"tetype", "policy_type1"}});

    out += note("域转换调用内置接口");
    for (const std::string &t : {kPexec, kExec, kProtect, kPrivate})
        out += inter({{"domain", t}, {"interface", "ravk_files_type"}});
    out += inter({{"domain", kPrkill}}) + inter({{"domain", kMain}});
    const std::pair<std::string, std::string> pairs[] = {
        {kPrkill, kPexec}, {kMain, kExec}, {kPrkill, kProtect}, {kPrkill, kPrivate}};
    for (const char *interface : {"init_system_domain", "ravk_domtrans_pattern"})
        for (const auto &[d, f] : pairs)
            out += inter({{"domain", d}, {"filelabel", f}, {"interface", interface}});
    const std::string manager = platform == "Kestrune"  ? "dpkg_domtrans_pattern"
                                : platform == "Pellora" ? "pellora_domtrans_pattern"
                                                        : "rpm_domtrans_pattern";
    out += inter({{"domain", kMain}, {"filelabel", kExec}, {"interface", manager}});
    out += inter({{"domain", kPrkill}, {"filelabel", kPexec}, {"interface", manager}});

    out += note("敏感资源放权") + grants(platform, kMain) + grants(platform, kPrkill);
    out += note("防杀死进程放行") + allowAll(kPrkill, kMain) + allowAll(kPrkill, kPrivate);
    out += note("默认域与防杀死域互相访问") + allowAll(kMain, kPrkill) + allowAll(kMain, kPrivate);
    for (const auto &[from, to] : {std::pair{kPrkill, kPrkill}, std::pair{kPrkill, kMain},
                                   std::pair{kMain, kMain}, std::pair{kMain, kPrkill}})
        out += te({{"label", from}, {"label_t", to}, {"tetype", "policy_allow_process"}});
    for (const std::string &d : {kPrkill, kMain})
        for (const std::string &f : {kProtect, kPrivate, kPexec, kExec})
            out += allowAll(d, f);
    out += note("配置管理对新安全软件有管理权限");
    for (const std::string &d : {kPrkill, kMain})
        out += te({{"label", "ravk_softmanager_t"},
                   {"label_t", d},
                   {"tetype", "policy_allow_process"}}) +
               allowAll("ravk_softmanager_t", d);
    for (const std::string &f : {kPexec, kExec, kProtect, kPrivate})
        out += allowAll("ravk_softmanager_t", f);
    return out;
}

std::string fileContexts() {
    std::string out;
    for (const TrickyPath &p : kPaths)
        out += ravk_generate_ravk_fc(
            {{"fcpath", p.path}, {"label_t", p.type}, {"filetype", p.filetype}});
    return out;
}

class PlatformBuild : public ::testing::TestWithParam<std::pair<const char *, const char *>> {
protected:
    void SetUp() override {
        const std::string rows = R"([
            [1, "/etc", "目录", "读写", "etc_t", "search getattr open read"],
            [2, "/etc/hosts", "文件", "读写", "etc_t", "read open getattr"],
            [3, "/dev/tty", "字符文件", "读写", "tty_device_t", "write append"],
            [4, "/dev/sda", "块设备文件", "读写", "fixed_disk_device_t", "getattr"],
            [5, "/etc/localtime", "软链接文件", "读写", "etc_t", "read getattr"]])";
        ravktest::writeFile(settings["MGZYFILE"], R"({"Talvane": )" + rows + R"(, "Pellora": )" +
                                                      rows + R"(, "Kestrune": )" + rows +
                                                      R"(, "Kestrune-服务器": )" + rows + "}");
        work = settings.dir().path() / "work";
        fs::create_directories(work);
    }
    std::string makefile() const { return settings[GetParam().first]; }
    ravktest::TempSettings settings;
    fs::path work;
};

TEST_P(PlatformBuild, BuildsLinksAndLabelsTrickyPaths) {
    ravktest::writeFile(work / (kModule + ".te"), typeEnforcement(GetParam().second));
    const std::string fc = fileContexts();
    ravktest::writeFile(work / (kModule + ".fc"), fc);
    EXPECT_EQ(std::count(fc.begin(), fc.end(), '\n'), std::size(kPaths));
    // A sub-folder with module sources is no policy layer of the build.
    fs::create_directories(work / "sub");
    ravktest::writeFile(work / "sub" / "stray.te", "policy_module(stray, 1.0.0)\n");

    // The build ignores NAME and TYPE of the environment: a non-MCS module
    // would not link with Debian's MCS base policy.
    const auto built = run({"make", "-f", makefile()}, work, {"NAME=evil", "TYPE=standard"});
    ASSERT_EQ(built.status, 0) << built.output;
    ASSERT_TRUE(fs::is_regular_file(work / (kModule + ".pp")));
    EXPECT_FALSE(fs::exists(work / "stray.pp"));
    EXPECT_FALSE(fs::exists(work / "sub" / "stray.if"));

    const auto linked =
        run({"semodule_link", "-o", "linked.lnk", policytest::processDebianBase().string(),
             policytest::baseModule().string(), kModule + ".pp"},
            work);
    ASSERT_EQ(linked.status, 0) << linked.output;
    const auto expanded = run({"semodule_expand", "linked.lnk", "policy.bin"}, work);
    ASSERT_EQ(expanded.status, 0) << expanded.output;

    // The file contexts as the module carries them, checked against the
    // linked policy and looked up in a scratch store of their own.
    const auto unpacked =
        run({"semodule_unpackage", kModule + ".pp", "module.mod", "file_contexts"}, work);
    ASSERT_EQ(unpacked.status, 0) << unpacked.output;
    const auto valid = run({"setfiles", "-c", "policy.bin", "file_contexts"}, work);
    EXPECT_EQ(valid.status, 0) << valid.output;
    const fs::path contexts = work / "file_contexts";
    for (const TrickyPath &p : kPaths) {
        const bool dir = p.filetype == "dir";
        std::string path = p.path;
        if (p.filetype == "file1")
            path = path.substr(0, path.size() - 6) + "/lib/x.so";
        EXPECT_EQ(contextType(contexts, path, dir ? S_IFDIR : S_IFREG), p.type) << path;
    }
    for (const std::string &path : kStrangers)
        EXPECT_EQ(contextType(contexts, path, S_IFREG), "") << path;
}

INSTANTIATE_TEST_SUITE_P(EachPlatform, PlatformBuild,
                         ::testing::Values(std::pair{"TVMAKEFILE", "Talvane"},
                                           std::pair{"PLMAKEFILE", "Pellora"},
                                           std::pair{"KSMAKEFILE", "Kestrune"},
                                           std::pair{"KSMAKEFILE_SERVER", "Kestrune-服务器"}),
                         [](const auto &info) { return std::string(info.param.first); });

// A module that builds but could not be installed fails the build: one
// that names a type no base policy declares (it does not link), one that
// breaks a neverallow rule of Debian's base policy (it does not expand), and
// two whose file contexts the installer would refuse: a type the policy does
// not know, and a double quote, which ends the CIL string that carries a
// path.
TEST(PlatformMakefile, FailsForAModuleThatCannotBeInstalled) {
    struct Module {
        const char *name;
        const char *rules;
        const char *fc;
        const char *cause;
    };
    const char *kNoLink = "does not link with the platform base policy";
    const char *kNoFc = "its file contexts would not install";
    const Module modules[] = {
        {"missing_type",
         "require { type ravk_nosuch_exec_t; }\n"
         "type ravk_missing_type_t;\n"
         "allow ravk_missing_type_t ravk_nosuch_exec_t:file read;\n",
         "", kNoLink},
        {"neverallow",
         "require { type shadow_t; class file { read }; }\n"
         "type ravk_neverallow_t;\n"
         "domain_type(ravk_neverallow_t)\n"
         "allow ravk_neverallow_t shadow_t:file read;\n",
         "", kNoLink},
        {"fc_type", "type ravk_fc_type_t;\n",
         "/opt/acme/x\t--\tgen_context(system_u:object_r:ravk_nosuch_t,s0)\n", kNoFc},
        {"fc_quote", "type ravk_fc_quote_t;\n",
         "/opt/acme/say\"hi\t--\tgen_context(system_u:object_r:ravk_fc_quote_t,s0)\n", kNoFc},
    };
    for (const Module &m : modules) {
        SCOPED_TRACE(m.name);
        ravktest::TempSettings settings;
        const fs::path work = settings.dir().path();
        const std::string module = std::string("ravk_") + m.name;
        ravktest::writeFile(work / (module + ".te"),
                            "policy_module(" + module + ", 1.0.0)\n" + m.rules);
        ravktest::writeFile(work / (module + ".fc"), m.fc);
        const auto built = run({"make", "-f", settings["TVMAKEFILE"]}, work);
        EXPECT_TRUE(fs::is_regular_file(work / (module + ".pp"))) << built.output;
        EXPECT_NE(built.status, 0) << built.output;
        EXPECT_NE(built.output.find(m.cause), std::string::npos) << built.output;
    }
}

// A module that does not link still has its paths checked, so that one
// refusal can name every cause; when the check cannot run (here the
// platform's file contexts are missing), the build says so, whether the
// module links or not.
TEST(PlatformMakefile, ChecksThePathsOfAModuleThatDoesNotLink) {
    struct Row {
        const char *name;
        const char *rules;
        const char *platformContexts; // nullptr: the installed ones
        std::string said;
    };
    const char *kMissing = "/nonexistent/file_contexts";
    const Row rows[] = {
        {"nolink_taken", "require { type ravk_nosuch_t; }\n", nullptr,
         "ravk_nolink_taken: /usr/bin/sudo is sudo_exec_t on the platform"},
        {"nolink_unchecked", "require { type ravk_nosuch_t; }\n", kMissing,
         std::string("ravk_nolink_unchecked: ") + RAVK_UNCHECKED_PATHS},
        {"unchecked", "", kMissing, std::string("ravk_unchecked: ") + RAVK_UNCHECKED_PATHS},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ravktest::TempSettings settings;
        const fs::path work = settings.dir().path();
        const std::string module = std::string("ravk_") + r.name;
        ravktest::writeFile(work / (module + ".te"), "policy_module(" + module + ", 1.0.0)\n" +
                                                         r.rules + "type " + module + "_t;\n" +
                                                         "files_type(" + module + "_t)\n");
        ravktest::writeFile(work / (module + ".fc"),
                            "/usr/bin/sudo\t--\tgen_context(system_u:object_r:" + module +
                                "_t,s0)\n");
        std::vector<std::string> make = {"make", "-f", settings["TVMAKEFILE"]};
        if (r.platformContexts)
            make.push_back(std::string("RAVK_PLATFORM_FILE_CONTEXTS=") + r.platformContexts);
        const auto built = run(make, work);
        EXPECT_NE(built.status, 0) << built.output;
        EXPECT_NE(built.output.find(r.said), std::string::npos) << built.output;
    }
}

// The platform's policy gives some paths a type of its own, others the type
// any newcomer in their folder gets. A module may take only the latter: one
// that takes the former fails the build with each such path and its type,
// in the form the platform looks it up (/sbin is /usr/sbin). Only the types
// the module declares are its own: platform types named on other lines of
// its file contexts make no taken path free, and a free path given one is
// refused too.
TEST(PlatformMakefile, RefusesPathsThePlatformGivesATypeOfItsOwn) {
    struct Row {
        const char *fcpath, *filetype;
        const char *taken;          // the line naming the path, or nullptr when it is free
        const char *type = nullptr; // a platform type in place of the module's
    };
    const Row rows[] = {
        {"/usr/bin/sudo", "file", "/usr/bin/sudo is sudo_exec_t on the platform"},
        {"/etc/shadow", "file", "/etc/shadow is shadow_t on the platform"},
        {"/etc/gshadow", "file", "/etc/gshadow is shadow_t on the platform", "etc_t"},
        {"/etc/acme-decoy", "file",
         "/etc/acme-decoy would be shadow_t, which the module does not declare", "shadow_t"},
        {"/opt/acme/bin/acmed", "file",
         "/opt/acme/bin/acmed would be init_exec_t, which the module does not declare",
         "init_exec_t"},
        {"/sbin/sshd", "file", "/usr/sbin/sshd is sshd_exec_t on the platform"},
        {"/var/lib/mysql(/.*)?", "file1", "/var/lib/mysql is mysqld_db_t on the platform"},
        {"/var/lib/mysql/", "dir", "/var/lib/mysql is mysqld_db_t on the platform"},
        {"/usr/bin/acme", "file", nullptr},
        {"/etc/init.d/acme", "file", nullptr},
        {"/sbin/acmed", "file", nullptr},
        {"/opt/acme/bin/acme", "file", nullptr},
        {"/opt/acme(/.*)?", "file1", nullptr},
        {"/opt/acme", "dir", nullptr},
        {"/var/lib/acme(/.*)?", "file1", nullptr},
        {"/var/lib/acme/", "dir", nullptr},
        {"/var/backups/shadow.bak/", "dir", nullptr},
    };
    ravktest::TempSettings settings;
    for (const bool taken : {false, true}) {
        SCOPED_TRACE(taken ? "taken" : "free");
        const std::string module = taken ? "ravk_taker" : "ravk_newcomer";
        const fs::path work = settings.dir().path() / module;
        fs::create_directories(work);
        // The taker's file contexts hold the free paths too, decoys among them.
        std::string fc;
        for (const Row &r : rows)
            if (taken || !r.taken)
                fc += ravk_generate_ravk_fc({{"fcpath", r.fcpath},
                                             {"label_t", r.type ? r.type : module + "_t"},
                                             {"filetype", r.filetype}});
        ravktest::writeFile(work / (module + ".fc"), fc);
        ravktest::writeFile(work / (module + ".te"), "policy_module(" + module + ", 1.0.0)\n" +
                                                         "type " + module + "_t;\n" +
                                                         "files_type(" + module + "_t)\n");
        const auto built = run({"make", "-f", settings["TVMAKEFILE"]}, work);
        EXPECT_EQ(built.status == 0, !taken) << built.output;
        for (const Row &r : rows) {
            if (!r.taken)
                continue;
            EXPECT_EQ(built.output.find(module + ": " + r.taken) != std::string::npos, taken)
                << r.fcpath << "\n"
                << built.output;
        }
    }
}

// The check itself against file contexts of the test's own: a path that the
// platform already gives one of the module's own types (the module installed
// before) is free, another module's is taken, and a line that is not one
// literal path is refused. The module's own types are those its CIL form
// declares: one it only requires, or that only its file contexts name, is
// not.
TEST(PlatformMakefile, CheckKnowsTheModulesOwnTypes) {
    ravktest::ScratchDir dir;
    const fs::path platform = dir.path() / "file_contexts";
    ravktest::writeFile(platform, "/usr/bin(/.*)?\tsystem_u:object_r:bin_t:s0\n"
                                  "/usr/bin/acme\t--\tsystem_u:object_r:ravk_acme_exec_t:s0\n"
                                  "/usr/bin/other\t--\tsystem_u:object_r:ravk_other_exec_t:s0\n"
                                  "/usr/bin/tree\t--\tsystem_u:object_r:ravk_other_exec_t:s0\n");
    ravktest::writeFile(dir.path() / "module.cil",
                        "(type ravk_acme_exec_t)\n"
                        "(roletype object_r ravk_acme_exec_t)\n"
                        "(type ravk_acme_pexec_t)\n"
                        "(typeattributeset cil_gen_require ravk_other_exec_t)\n"
                        "(filecon \"/usr/bin/x\" file (system_u object_r ravk_other_exec_t "
                        "((s0) (s0))))\n");
    struct Row {
        const char *line;
        int status;
        const char *said;
    };
    const Row rows[] = {
        {"/usr/bin/acme\t--\tsystem_u:object_r:ravk_acme_exec_t:s0", 0, ""},
        {"/usr/bin/acme\t--\tsystem_u:object_r:ravk_acme_pexec_t:s0\n"
         "/usr/bin/x\t--\tsystem_u:object_r:ravk_acme_exec_t:s0",
         0, ""},
        {"/usr/bin/other\t--\tsystem_u:object_r:ravk_acme_exec_t:s0", 1,
         "ravk_acme: /usr/bin/other is ravk_other_exec_t on the platform\n"},
        {"/usr/bin/other\t--\tsystem_u:object_r:ravk_acme_exec_t:s0\n"
         "/usr/bin/y\t--\tsystem_u:object_r:ravk_other_exec_t:s0",
         1,
         "ravk_acme: /usr/bin/other is ravk_other_exec_t on the platform\n"
         "ravk_acme: /usr/bin/y would be ravk_other_exec_t, which the module does not "
         "declare\n"},
        // A folder is judged as a folder, whatever its line's kind: the
        // platform's "--" line names a file of that name only.
        {"/usr/bin/tree/.*\tsystem_u:object_r:ravk_acme_exec_t:s0\n"
         "/usr/bin/tree\t-d\tsystem_u:object_r:ravk_acme_exec_t:s0",
         0, ""},
        {"/usr/bin/a(b)?\t--\tsystem_u:object_r:ravk_acme_exec_t:s0", 1,
         "ravk_acme: /usr/bin/a(b)? is not one absolute path\n"},
        {"/usr/bin/x -q system_u:object_r:ravk_acme_exec_t:s0", 1,
         "ravk_acme: file-context line of an unknown form: "
         "/usr/bin/x -q system_u:object_r:ravk_acme_exec_t:s0\n"},
    };
    const fs::path check = policytest::baseModule().parent_path() / "ravk-fccheck";
    for (const Row &r : rows) {
        SCOPED_TRACE(r.line);
        ravktest::writeFile(dir.path() / "module.fc", std::string(r.line) + "\n");
        const auto checked =
            run({check.string(), platform.string(), "ravk_acme", "module.fc", "module.cil"},
                dir.path());
        EXPECT_EQ(checked.status, r.status);
        EXPECT_EQ(checked.output, r.said);
    }
}

// Debian's base module is decompressed once per version of the compressed
// file, beside the makefiles: two builds at once on an empty cache both link
// against one whole copy, and a changed file is never stood in for by the
// copy of the earlier one (here a damaged one fails the build and leaves no
// part of a copy behind).
TEST(PlatformMakefile, DecompressesEachVersionOfTheBasePolicyOnce) {
    ravktest::TempSettings settings;
    const fs::path policy = settings.dir().path() / "policy";
    fs::create_directories(policy);
    const fs::path shipped = fs::path(settings["TVMAKEFILE"]).parent_path();
    for (const char *file :
         {"Makefile.talvane", "ravk-module.mk", "ravk_base.if", "ravkbase.pp", "ravk-fccheck"})
        fs::copy_file(shipped / file, policy / file);
    const fs::path source = policy / "base.pp.bz2";
    fs::copy_file("/usr/share/selinux/default/base.pp.bz2", source);
    const auto build = [&](const std::string &module) {
        const fs::path work = settings.dir().path() / module;
        fs::create_directories(work);
        ravktest::writeFile(work / (module + ".te"),
                            "policy_module(" + module + ", 1.0.0)\n" + "type " + module + "_t;\n");
        ravktest::writeFile(work / (module + ".fc"), "");
        return run({"make", "-f", (policy / "Makefile.talvane").string(),
                    "RAVK_DEBIAN_BASE=" + source.string()},
                   work);
    };
    const auto cached = [&] {
        std::vector<fs::path> files;
        for (const auto &entry : fs::directory_iterator(policy / "base-cache"))
            files.push_back(entry.path());
        return files;
    };

    auto concurrent = std::async(std::launch::async, build, "ravk_cache_a");
    const auto second = build("ravk_cache_b");
    const auto first = concurrent.get();
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_EQ(second.status, 0) << second.output;
    const std::vector<fs::path> copies = cached();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(ravktest::readFile(copies[0]) ==
                ravktest::readFile(policytest::processDebianBase()));

    ravktest::writeFile(source, "BZh91AY&SY damaged");
    const auto damaged = build("ravk_cache_c");
    EXPECT_NE(damaged.status, 0) << damaged.output;
    EXPECT_EQ(cached(), copies);
}

TEST(PlatformMakefile, FailsWithoutAModuleSource) {
    ravktest::TempSettings settings;
    const auto built = run({"make", "-f", settings["PLMAKEFILE"]}, settings.dir().path());
    EXPECT_NE(built.status, 0);
    EXPECT_NE(built.output.find("no policy module source"), std::string::npos) << built.output;
}

} // namespace
