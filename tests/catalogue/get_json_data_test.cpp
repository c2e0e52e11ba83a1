// Catalogue lookup: rows by exact platform text, failures before and after
// the log record.
#include <get_json_data.h>
#include <gtest/gtest.h>
#include <testsupport.h>

#include <filesystem>
#include <iterator>

using ravk::Value;

namespace {

const char *const kRecord = "load MGZY json data success.";

// The log's file handler is made once per process, on the first record, so
// every test of this program shares one settings file; records are counted
// as the log grows.
ravktest::TempSettings &settings() {
    // The line get_json_data writes to the log once it has read the catalogue; counting it tells
    // whether a call got past reading the file.
    static ravktest::TempSettings instance;
    return instance;
}

class CatalogueLookup : public ::testing::Test {
protected:
    // Starts each test from the count already in the shared log, so records() gives only the
    // records this test added.
    void SetUp() override { before = count(); }
    void writeCatalogue(const std::string &text) {
        ravktest::writeFile(settings()["MGZYFILE"], text);
    }
    int records() const { return count() - before; }

private:
    static int count() {
        const std::string log = ravktest::readFile(settings()["LOGFILE"]);
        int n = 0;
        // Each search restarts one byte past the last match, so every occurrence is counted once.
        for (auto at = log.find(kRecord); at != std::string::npos; at = log.find(kRecord, at + 1))
            ++n;
        return n;
    }
    int before = 0;
};

TEST_F(CatalogueLookup, EachPlatformGetsItsOwnRowsUnchanged) {
    writeCatalogue(R"({"Talvane": [[7, "/etc/a", "文件", "读写", "etc_t", "read"]],
                       "Pellora": [["1", "/b", "目录", "读写", null, "x"], [2, "/c"]],
                       "Kestrune": [],
                       "Kestrune-服务器": [[3, "/d", "字符文件", "读写", "a\nb", "r"]],
                       "Other": 1})");
    // Five lookups, counting the repeated Talvane one, give five records; the non-array value
    // under "Other" stops none of them.
    EXPECT_EQ(get_json_data("Talvane"),
              Value::parse(R"([[7, "/etc/a", "文件", "读写", "etc_t", "read"]])"));
    // The integer in the file comes back as an integer, not as a string or a float.
    EXPECT_TRUE(get_json_data("Talvane")[0][0].is_number_integer());
    EXPECT_EQ(get_json_data("Pellora"),
              Value::parse(R"([["1", "/b", "目录", "读写", null, "x"], [2, "/c"]])"));
    EXPECT_EQ(get_json_data("Kestrune"), Value::array());
    // An embedded newline in a cell is returned as it was written.
    EXPECT_EQ(get_json_data("Kestrune-服务器")[0][4], "a\nb");
    EXPECT_EQ(records(), 5);
}

TEST_F(CatalogueLookup, MissingPlatformFailsAfterTheRecord) {
    writeCatalogue(R"({"Kestrune-服务器": []})");
    // Matching is exact: a different case, a trailing space and the empty name each throw
    // KeyError, yet each call still logs, so four records.
    for (const char *system : {"Kestrune", "kestrune-服务器", "Kestrune-服务器 ", ""})
        EXPECT_THROW(get_json_data(system), ravk::KeyError) << system;
    EXPECT_EQ(records(), 4);
}

TEST_F(CatalogueLookup, CatalogueThatIsNoMapFailsAfterTheRecord) {
    // A top-level array is read, so its record is logged, and then it fails as no map: one record.
    writeCatalogue(R"([["Talvane"]])");
    EXPECT_THROW(get_json_data("Talvane"), ravk::TypeError);
    EXPECT_EQ(records(), 1);
}

TEST_F(CatalogueLookup, UnreadableCatalogueFailsBeforeTheRecord) {
    const std::pair<const char *, std::string> cases[] = {
        {"syntax error", R"({"Talvane": [)"},
        {"empty file", ""},
        {"not UTF-8", "{\"Talvane\": [[\"/etc/\xe9t\xe9\"]]}"},
        {"UTF-16", std::string("\xff\xfe{\0}\0", 6)},
    };
    // Counts the process's open descriptors through /proc/self/fd, so a descriptor left open by a
    // failing read shows as a difference.
    const auto openFiles = [] {
        const std::filesystem::directory_iterator fds("/proc/self/fd");
        return std::distance(begin(fds), end(fds));
    };
    const auto filesBefore = openFiles();
    for (const auto &[name, text] : cases) {
        writeCatalogue(text);
        EXPECT_THROW(get_json_data("Talvane"), std::runtime_error) << name;
    }
    // A missing catalogue and a directory in its place must fail the same way; the file is removed
    // again at the end.
    std::filesystem::remove(settings()["MGZYFILE"]);
    EXPECT_THROW(get_json_data("Talvane"), std::runtime_error);
    std::filesystem::create_directory(settings()["MGZYFILE"]);
    EXPECT_THROW(get_json_data("Talvane"), std::runtime_error);
    std::filesystem::remove(settings()["MGZYFILE"]);
    // None of the six failing reads reached the record.
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(openFiles(), filesBefore) << "the catalogue stays open after a failure";
}

// Nesting 100,000 levels deep would overflow the stack where the value is
// copied; it is refused with the reason, before the record.
TEST_F(CatalogueLookup, CatalogueNestedTooDeepFailsBeforeTheRecord) {
    const std::size_t depth = 100000;
    // The first element is 100,000 opening and 100,000 closing brackets.
    writeCatalogue("{\"Talvane\": " + std::string(depth, '[') + std::string(depth, ']') + "}");
    try {
        get_json_data("Talvane");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("nested deeper than 64 levels"), std::string::npos)
            << e.what();
    }
    // The object plus 63 arrays make 64 levels, the deepest allowed; the outer array holds one
    // element, so its size is 1.
    writeCatalogue("{\"Talvane\": " + std::string(63, '[') + std::string(63, ']') + "}");
    EXPECT_EQ(get_json_data("Talvane").size(), 1u);
    // Only the accepted 64-level read logged its record.
    EXPECT_EQ(records(), 1);
}

TEST_F(CatalogueLookup, ChangedFileTakesEffectAtTheNextCall) {
    // Nothing is cached between calls: the second write is read at the second lookup.
    writeCatalogue(R"({"Talvane": [[1]]})");
    EXPECT_EQ(get_json_data("Talvane"), Value::parse("[[1]]"));
    writeCatalogue(R"({"Talvane": [[2], [3]]})");
    EXPECT_EQ(get_json_data("Talvane"), Value::parse("[[2], [3]]"));
}

} // namespace
