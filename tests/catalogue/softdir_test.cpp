// Software-directory sheets (import_softexecl).
#include "workbookfixture.h"

#include <excelsub.h>
#include <gtest/gtest.h>
#include <testsupport.h>

using ravk::Value;

namespace {

// Each case writes its own one-sheet workbook and compares import_softexecl's result; a missing
// header comes back as the string value "KeyError", not as a thrown exception.
TEST(SoftdirSheet, Cases) {
    const Value headers = {"软件名", "安全软件目录及文件", "说明"};
    struct Case {
        const char *name;
        Value rows;
        std::optional<Value> expected;
    };
    // An empty object means no result: a header alone, two names, or a name without a directory.
    // Rows with no directory are skipped without ending the read, and directories keep sheet
    // order, repeats and numbers.
    const Case cases[] = {
        {"header only", {headers}, Value::object()},
        {"header only, other headers", Value::array({Value::array({"甲", "乙"})}), Value::object()},
        {"one name, directories in sheet order with repeats and numbers",
         {headers,
          {nullptr, "/opt/a", "x"},
          {"产品", "/opt/b\n", nullptr},
          {nullptr, nullptr, "skipped, not a stop"},
          {nullptr, "/opt/a"},
          {nullptr, 5}},
         Value::parse(R"({"softname": ["产品"], "softdir": ["/opt/a", "/opt/b\n", "/opt/a", 5]})")},
        {"two names", {headers, {"a", "/opt/a"}, {"a", "/opt/b"}}, Value::object()},
        {"name without a directory is not collected",
         {headers, {"a", nullptr}, {nullptr, "/opt/a"}},
         Value::object()},
        {"number as name",
         {headers, {7, "/opt/a"}},
         Value::parse(R"({"softname": [7], "softdir": ["/opt/a"]})")},
        {"no directory header", {{"软件名"}, {"a"}}, Value("KeyError")},
        {"no name header", {{"安全软件目录及文件"}, {"/opt/a"}}, Value("KeyError")},
        {"no name header, no directory",
         {{"安全软件目录及文件", "x"}, {nullptr, 1}},
         Value::object()},
    };
    ravktest::ScratchDir dir;
    int n = 0;
    for (const Case &c : cases) {
        // Numbering the files from 1 keeps each case's workbook apart in the scratch directory.
        const auto path = dir.path() / ("soft" + std::to_string(++n) + ".xlsx");
        xlsxtest::makeWorkbook(xlsxtest::oneSheet("软件目录", c.rows), path);
        EXPECT_EQ(ExcelSub(path.string(), "软件目录").import_softexecl(), c.expected) << c.name;
    }
}

} // namespace
