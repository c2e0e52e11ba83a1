// Catalogue generation: a workbook written by openpyxl goes through
// generate_mgzy_json into MGZYFILE and back out through get_json_data.
#include "workbookfixture.h"

#include <excelsub.h>
#include <get_json_data.h>
#include <gtest/gtest.h>
#include <platforms.h>
#include <testsupport.h>

using ravk::Value;

namespace {

const Value kHeaders = {"序号", "敏感文件", "文件类型", "类型", "敏感权限"};

Value sheet(const std::string &name, const Value &rows) {
    Value all = Value::array({kHeaders});
    for (const Value &row : rows)
        all.push_back(row);
    return {{"name", name}, {"rows", all}};
}

// The platforms of the generator's table, in its order.
std::vector<std::string> generatorPlatforms() {
    std::vector<std::string> names;
    for (const auto &row : generator::platforms().items())
        names.push_back(row.key());
    return names;
}

class Generation : public ::testing::Test {
protected:
    void workbook(const Value &sheets) {
        xlsxtest::makeWorkbook({{"sheets", sheets}}, settings["EXCELFILE"]);
    }
    Value catalogue() const { return Value::parse(ravktest::readFile(settings["MGZYFILE"])); }
    ravktest::TempSettings settings;
};

// The catalogue cannot link the generator, whose table is the one list of
// platforms: its sheets are held to it here.
TEST(CataloguePlatforms, AreTheGeneratorsPlatformsInTheirOrder) {
    EXPECT_EQ(mgzy_platforms(), generatorPlatforms());
}

TEST_F(Generation, RoundTripOfAllFourSheets) {
    workbook({sheet("Kestrune-服务器",
                    {{1, "/var/log/\naudit/", "目录", "auditd_log_t", "read\ngetattr"}}),
              sheet("Talvane", {{1, "/etc/shadow", "文件", "shadow_t", "getattr"},
                                {2, "/dev/mem", "字符文件", "memory_device_t", "getattr"}}),
              sheet("Pellora", Value::array()),
              sheet("Kestrune",
                    {{"1", "/proc/sys/vm/mmap_min_addr", "内存保护", "kernel_t", "mmap_zero"}})});
    generate_mgzy_json();

    const Value written = catalogue();
    std::vector<std::string> keys;
    for (const auto &item : written.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, generatorPlatforms()); // catalogue order, not sheet order
    EXPECT_EQ(get_json_data("Talvane"),
              Value::parse(R"([[1, "/etc/shadow", "文件", "读写", "shadow_t", "getattr"],
                               [2, "/dev/mem", "字符文件", "读写", "memory_device_t", "getattr"]])"));
    EXPECT_EQ(get_json_data("Pellora"), Value::array());
    EXPECT_EQ(get_json_data("Kestrune")[0][0], "1");
    EXPECT_EQ(
        get_json_data("Kestrune-服务器"),
        Value::parse(R"([[1, "/var/log/audit/", "目录", "读写", "auditd_log_t", "readgetattr"]])"));
}

TEST_F(Generation, UnreadableSheetsKeepTheirRowsOthersAreReplaced) {
    ravktest::writeFile(
        settings["MGZYFILE"],
        R"({"Talvane": [["old"]], "Pellora": [["old P"]], "Kestrune": [["old K"]]})");
    workbook({sheet("Talvane", {{1, "/etc/new", "文件", "etc_t", "read"}}),
              sheet("Pellora ", {{1, "/etc/p", "文件", "etc_t", "read"}}),  // name differs
              sheet("Kestrune", {{1, "/etc/k", "文件", "etc_t", nullptr}}), // bad row
              sheet("Kestrune-服务器", Value::array())});
    generate_mgzy_json();
    EXPECT_EQ(catalogue(),
              Value::parse(R"({"Talvane": [[1, "/etc/new", "文件", "读写", "etc_t", "read"]],
                                            "Pellora": [["old P"]], "Kestrune": [["old K"]],
                                            "Kestrune-服务器": []})"));
}

// The workbook is opened and read once: removed at the first sheet's
// report, the later sheets are still read. The report has each sheet in
// catalogue order, with its rows or the failure that gave no result.
TEST_F(Generation, ReadsTheWorkbookOnceAndReportsEachSheet) {
    workbook({sheet("Talvane", {{1, "/etc/t", "文件", "etc_t", "read"}}),
              sheet("Kestrune", {{1, "/etc/k", "文件", "etc_t", "read"}}),
              sheet("Kestrune-服务器", {{1, "/etc/s", "文件", "etc_t", nullptr}})});
    std::vector<std::string> reported;
    generate_mgzy_json([&](const std::string &platform, const std::optional<Value> &rows,
                           const std::exception_ptr &failure) {
        std::filesystem::remove(settings["EXCELFILE"]);
        std::string what = rows ? std::to_string(rows->size()) + " rows" : "no result";
        try {
            if (failure)
                std::rethrow_exception(failure);
        } catch (const ravk::KeyError &) {
            what += ", KeyError";
        } catch (const ravk::TypeError &) {
            what += ", TypeError";
        }
        reported.push_back(platform + ": " + what);
    });
    EXPECT_EQ(reported, (std::vector<std::string>{"Talvane: 1 rows", "Pellora: no result, KeyError",
                                                  "Kestrune: 1 rows",
                                                  "Kestrune-服务器: no result, TypeError"}));
    EXPECT_EQ(catalogue()["Kestrune"][0][1], "/etc/k");
}

TEST_F(Generation, NoWorkbookFailsAndLeavesTheCatalogue) {
    ravktest::writeFile(settings["MGZYFILE"], "{}");
    EXPECT_THROW(generate_mgzy_json(), xlsx::Error);
    EXPECT_EQ(ravktest::readFile(settings["MGZYFILE"]), "{}");
}

} // namespace
