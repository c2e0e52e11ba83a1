// Real builds: each platform's makefile builds the generated module, the
// module links against Debian's base policy and the platform's base module,
// and the file contexts of awkward paths resolve to the intended types.
#include "generatorfixture.h"

#include <policybuild.h>
#include <qorcompilepp.h>
#include <runcommand.h>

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

} // namespace
