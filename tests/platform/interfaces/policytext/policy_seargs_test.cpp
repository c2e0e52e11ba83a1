// Permission sets looked up in the sensitive-resource catalogue.
#include <interfaces.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

using interfaces::ravk_get_qor_mgzy_json_seargs;
using ravk::Value;

namespace {

class SeargsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ravktest::writeFile(settings["MGZYFILE"], R"({
  "Talvane": [
    [1, "/etc/shadow", "文件", "读写", "shadow_t", "read open getattr"],
    [2, "/etc/pam.d/", "目录", "读写", "etc_pam_d_t\n", "search  read\topen"],
    [3, "/dev/tty", "字符文件", "读写", "tty_device_t", "write"],
    [4, "/etc/shadow", "文件", "读写", "shadow_t", "write"],
    ["x", "/broken"],
    [5, "/etc/odd", "文件", "读写", "odd_t", "read; allow x y:file *"],
    [6, "/etc/none", "文件", "读写", "none_t", "  "],
    [7, "/etc/num", "文件", "读写", "num_t", 5],
    [8, "/etc/hosts", "文件", "读写", "net_conf_t", "read open getattr"],
    [9, "/etc/resolv.conf", "文件", "读写", "net_conf_t", "getattr lock"],
    [10, "/etc/hosts", "文件", "读写", "net_conf_t", "getattr read open"]
  ],
  "Kestrune-服务器": [
    [1, "/etc/shadow", "文件", "读写", "shadow_t", "read"]
  ]
})");
    }
    ravktest::TempSettings settings;
};

TEST_F(SeargsTest, GivesThePermissionItemAsASet) {
    EXPECT_EQ(ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "shadow_t"),
              "{ read open getattr }");
    EXPECT_EQ(ravk_get_qor_mgzy_json_seargs("Talvane", "目录", "etc_pam_d_t"),
              "{ search read open }");
    EXPECT_EQ(ravk_get_qor_mgzy_json_seargs("Talvane", "字符文件", "tty_device_t"), "{ write }");
    EXPECT_EQ(ravk_get_qor_mgzy_json_seargs("Kestrune-服务器", "文件", "shadow_t"), "{ read }");
}

// One type in several rows with different permissions: a grant carries the
// permissions of the rows ticked, named by their files, and no other row's.
TEST_F(SeargsTest, TickedRowsGiveTheirOwnPermissions) {
    const auto lookup = [](const Value &files) {
        return ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "net_conf_t", files);
    };
    const std::pair<Value, std::string> ticked[] = {
        {Value::array({"/etc/hosts"}), "{ read open getattr }"},
        {Value::array({"/etc/resolv.conf"}), "{ getattr lock }"},
        {Value::array({"/etc/resolv.conf", "/etc/hosts"}), "{ read open getattr lock }"},
        {Value::array({"/etc/hosts", "/etc/hosts"}), "{ read open getattr }"},
    };
    for (const auto &[files, set] : ticked)
        EXPECT_EQ(lookup(files), set) << files.dump();
    // The lookup by kind and type alone keeps its first row.
    EXPECT_EQ(ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "net_conf_t"),
              "{ read open getattr }");

    // Never granted by guess: a ticked file that no row of the kind and type
    // holds, one held by two rows of different permissions (/etc/shadow,
    // rows 1 and 4), or no file at all.
    const std::pair<const char *, Value> refused[] = {
        {"net_conf_t", Value::array({"/etc/hosts", "/etc/gone"})},
        {"net_conf_t", Value::array({"/etc/shadow"})},
        {"net_conf_t", Value::array({7})},
        {"shadow_t", Value::array({"/etc/shadow"})},
        {"net_conf_t", Value::array()},
        {"net_conf_t", Value("/etc/hosts")},
    };
    for (const auto &[label, files] : refused)
        EXPECT_THROW(ravk_get_qor_mgzy_json_seargs("Talvane", "文件", label, files),
                     std::runtime_error)
            << label << " " << files.dump();
    try {
        lookup(Value::array({"/etc/gone"}));
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("/etc/gone (文件 net_conf_t) is not in the catalogue"),
                  std::string::npos)
            << e.what();
    }
}

// A resource the catalogue lacks, or whose permission item is unusable,
// gives no permission set at all rather than a rule that breaks the build
// or grants something else.
TEST_F(SeargsTest, UnknownOrUnusableResourcesThrow) {
    const char *const missing[][3] = {
        {"Talvane", "目录", "shadow_t"}, {"Talvane", "文件", "etc_pam_d_t"},
        {"Pellora", "文件", "shadow_t"}, {"Kestrune", "文件", "shadow_t"},
        {"Talvane", "文件", "odd_t"},    {"Talvane", "文件", "none_t"},
        {"Talvane", "文件", "num_t"},    {"Talvane", "文件", "etc_pam_d_t\n"},
    };
    for (const auto &m : missing)
        EXPECT_THROW(ravk_get_qor_mgzy_json_seargs(m[0], m[1], m[2]), std::runtime_error)
            << m[0] << " " << m[1] << " " << m[2];
}

TEST_F(SeargsTest, AMissingOrBrokenCatalogueThrows) {
    ravktest::writeFile(settings["MGZYFILE"], "{ broken");
    EXPECT_THROW(ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "shadow_t"), std::runtime_error);
    settings.set("MGZYFILE", settings.dir().str() + "/absent.json");
    try {
        ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "shadow_t");
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        // The failure names the file and the system's cause.
        EXPECT_NE(std::string(e.what()).find("absent.json: No such file or directory"),
                  std::string::npos)
            << e.what();
    }
    // Nesting that would overflow the stack of a later copy is refused.
    ravktest::writeFile(settings["MGZYFILE"], R"({"Talvane": )" + std::string(100000, '[') +
                                                  std::string(100000, ']') + "}");
    try {
        ravk_get_qor_mgzy_json_seargs("Talvane", "文件", "shadow_t");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
            << e.what();
    }
}

} // namespace
