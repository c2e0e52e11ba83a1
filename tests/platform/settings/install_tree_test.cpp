// A plain install into a DESTDIR tree gives every folder and file that the
// settings' defaults name, and a tool installed that way can generate: its
// makefiles find the base module beside them and POLICYPATH exists.
#include <policybuild.h>
#include <qorcompilepp.h>
#include <settings.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

TEST(InstallTree, HoldsWhatTheDefaultsNameAndGenerates) {
    const ravktest::ScratchDir dest;
    const auto installed =
        policytest::run({RAVK_CMAKE, "--install", RAVK_BUILD_DIR}, "/", {"DESTDIR=" + dest.str()});
    ASSERT_EQ(installed.status, 0) << installed.output;

    unsetenv("VANTORIL_SETTINGS");
    const auto in = [&](const std::string &path) { return fs::path(dest.str() + path); };
    EXPECT_TRUE(fs::is_directory(in(settings::POLICYPATH())));
    for (const std::string &file : {settings::LOGFILE(), settings::JSONFILE()})
        EXPECT_TRUE(fs::is_directory(in(fs::path(file).parent_path().string()))) << file;
    for (const std::string &file :
         {settings::MGZYFILE(), settings::EXCELFILE(), settings::TVMAKEFILE(),
          settings::PLMAKEFILE(), settings::KSMAKEFILE(), settings::KSMAKEFILE_SERVER()})
        EXPECT_TRUE(fs::is_regular_file(in(file))) << file;
    EXPECT_TRUE(
        fs::is_regular_file(in(fs::path(settings::PLMAKEFILE()).parent_path() / "ravkbase.pp")));

    // The installed tree at work: the defaults moved into it (the log
    // stays in the scratch settings).
    std::vector<std::pair<std::string, std::string>> moved;
    for (const std::string &name : settings::names())
        if (name != "LOGFILE" && name != "ENCODING" && name != "VERSION")
            moved.emplace_back(name, in(settings::value(name)).string());
    ravktest::TempSettings s;
    for (const auto &[name, value] : moved)
        s.set(name, value);
    s.set("POLICYPATH", s["POLICYPATH"] + "/");
    const std::string name = "install_" + std::to_string(getpid());
    ravk::Value d = {{"softname", name},
                     {"secpname", name},
                     {"process_status", "nokill"},
                     {"protect_dir", ""},
                     {"version", "QOR-test"}};
    d["execprocess"] = ravk::Value::array({"/opt/inst/bin/app"});
    for (const char *list : {"prkillprocess", "allowkillprocess", "softdir_protect"})
        d[list] = ravk::Value::array();
    const ravk::Value none = ravk::Value::array();
    EXPECT_TRUE(QorCompilePP(d, "Pellora", none).compile());
    fs::remove("/root/" + name + ".secp");
}

} // namespace
