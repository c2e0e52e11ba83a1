// Sheet rows (excelHandle) and sensitive-resource rows (excel_output) of
// platform sheets written by openpyxl.
#include "workbookfixture.h"

#include <excelsub.h>
#include <gtest/gtest.h>
#include <testsupport.h>

using ravk::Value;

namespace {

// Tests ExcelSub and ExcelBase on workbooks the xlsxtest helpers write into a scratch directory.
// excelHandle turns each row under the header into an object keyed by header text. excel_output
// builds six-field sensitive-resource rows up to the first empty file name, and gives std::nullopt
// when a row or header before that stop is bad. A missing sheet gives "KeyError". The fixture
// numbers each workbook it writes, so several sheets in one test never share a file.
const Value kHeaders = {"序号", "敏感文件", "文件类型", "类型", "敏感权限"};

class SheetReader : public ::testing::Test {
protected:
    // A workbook with one sheet "Talvane" holding `rows`.
    ExcelSub sheet(const Value &rows) {
        const auto path = dir.path() / ("book" + std::to_string(++count) + ".xlsx");
        xlsxtest::makeWorkbook(xlsxtest::oneSheet("Talvane", rows), path);
        return ExcelSub(path.string(), "Talvane");
    }
    ravktest::ScratchDir dir;
    int count = 0;
};

TEST_F(SheetReader, HeaderKeyedRowsOfEverySheetRow) {
    // With two "类型" headers the rightmost value wins ("y"), and a null header becomes the key "".
    // An all-null row still gives an object of nulls, and a short row gets null for its missing
    // keys.
    const ExcelSub reader = sheet({{"序号", "敏感文件", "类型", "类型", nullptr},
                                   {1, "/etc/a", "x", "y", "z"},
                                   {nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {2, "/etc/b"}});
    EXPECT_EQ(reader.excelHandle(), Value::parse(R"([
        {"序号": 1, "敏感文件": "/etc/a", "类型": "y", "": "z"},
        {"序号": null, "敏感文件": null, "类型": null, "": null},
        {"序号": 2, "敏感文件": "/etc/b", "类型": null, "": null}])"));
    // Both file and excelfile hold the path the reader was given.
    EXPECT_EQ(reader.file, reader.excelfile);
    EXPECT_EQ(reader.sheetname, "Talvane");
}

TEST_F(SheetReader, EmptySheetsGiveEmptyLists) {
    // A sheet with no rows and one with only the header both give empty lists.
    for (const Value &rows : {Value::array(), Value::array({kHeaders})}) {
        const ExcelSub reader = sheet(rows);
        EXPECT_EQ(reader.excelHandle(), Value::array()) << rows;
        EXPECT_EQ(reader.excel_output(), Value::array()) << rows;
    }
}

TEST_F(SheetReader, MissingSheetIsKeyErrorAndNoResult) {
    const auto path = dir.path() / "other.xlsx";
    // The sheet name carries a trailing blank, so "Talvane" does not match it: names are compared
    // exactly.
    xlsxtest::makeWorkbook(xlsxtest::oneSheet("Talvane ", Value::array({kHeaders})), path);
    const ExcelSub reader(path.string(), "Talvane");
    // excelHandle reports a missing sheet by returning the string "KeyError", not by throwing.
    EXPECT_EQ(reader.excelHandle(), "KeyError");
    EXPECT_EQ(reader.excel_output(), std::nullopt);
    EXPECT_EQ(reader.import_softexecl(), Value("KeyError"));
}

// Every row holds each header as a key: 1,024 rows under a 32 KiB header
// are the 32 MiB of text a reading may keep, a longer header is refused.
TEST_F(SheetReader, HeadersRepeatedInEveryRowStayWithinTheTextCap) {
    // The raw sheet XML has a header cell of headerBytes 'h' characters and then a single value in
    // row 1025. The rows in between still count, which gives 1024 rows, each repeating the header
    // as a key.
    const auto book = [&](std::size_t headerBytes) {
        const auto path = dir.path() / ("headers" + std::to_string(headerBytes) + ".xlsx");
        xlsxtest::makeWorkbook(
            {{"raw",
              {{{"name", "Talvane"},
                {"data", R"(<row r="1"><c t="inlineStr"><is><t>)" + std::string(headerBytes, 'h') +
                             R"(</t></is></c></row><row r="1025"><c><v>1)"
                             R"(</v></c></row>)"}}}}},
            path);
        return ExcelBase(path.string(), "Talvane");
    };
    // 32 << 10 is 32,768 bytes, and 1024 rows of that fill exactly the 32 MiB cap; one byte more
    // must throw xlsx::Error.
    EXPECT_EQ(book(32 << 10).excelHandle().size(), 1024u);
    try {
        book((32 << 10) + 1).excelHandle();
        ADD_FAILURE() << "no error";
    } catch (const xlsx::Error &e) {
        EXPECT_NE(std::string(e.what()).find("in each of 1024 rows, exceed 32 MiB of text"),
                  std::string::npos)
            << e.what();
    }
}

// Readers made on one open workbook share its reading: the file is not
// opened again, and each reads its own sheet.
TEST_F(SheetReader, ReadersOfAnOpenWorkbookShareItsReading) {
    const auto path = dir.path() / "two.xlsx";
    xlsxtest::makeWorkbook({{"sheets",
                             {{{"name", "Talvane"}, {"rows", {kHeaders, {1, "/etc/a"}}}},
                              {{"name", "Pellora"}, {"rows", {kHeaders, {2, "/etc/b"}}}}}}},
                           path);
    const xlsx::Workbook workbook(path.string());
    // The file is deleted once the workbook is open, so the readers can only work from the open
    // Workbook.
    std::filesystem::remove(path);
    const ExcelSub talvane(workbook, path.string(), "Talvane");
    const ExcelBase pellora(workbook, path.string(), "Pellora");
    EXPECT_EQ(talvane.excelHandle()[0]["敏感文件"], "/etc/a");
    EXPECT_EQ(pellora.excelHandle()[0]["敏感文件"], "/etc/b");
    EXPECT_EQ(talvane.excelfile, path.string());
    EXPECT_EQ(pellora.file, path.string());
}

TEST_F(SheetReader, UnreadableWorkbookFailsConstruction) {
    // A missing file and a file that is not a zip archive both throw during construction.
    EXPECT_THROW(ExcelSub((dir.path() / "none.xlsx").string(), "Talvane"), xlsx::Error);
    ravktest::writeFile(dir.path() / "text.xlsx", "no zip");
    EXPECT_THROW(ExcelBase((dir.path() / "text.xlsx").string(), "Talvane"), xlsx::Error);
}

TEST_F(SheetReader, RowsUpToTheFirstEmptyFileName) {
    // Blanks are not an empty file name, so the "  " row is kept. The null serial of the /dev/x
    // row is kept as well. The all-null row is the stop, so the row after it is never read.
    const ExcelSub reader = sheet({kHeaders,
                                   {1, "/etc/a\nb\r c", "文件", "etc\n_t", "read\nopen"},
                                   {"二", "  ", 7, 8, "getattr"},
                                   {nullptr, "/dev/x", nullptr, nullptr, "p"},
                                   {nullptr, nullptr, nullptr, nullptr, nullptr},
                                   {4, "/after/the/stop", "文件", "etc_t", "read"}});
    // The fixed "读写" is inserted as the fourth field. "\n" is stripped from the file name
    // ("/etc/a\nb\r c" becomes "/etc/ab\r c") and from the permission, while the type label keeps
    // its own "\n".
    EXPECT_EQ(reader.excel_output(), Value::parse(R"([
        [1, "/etc/ab\r c", "文件", "读写", "etc\n_t", "readopen"],
        ["二", "  ", 7, "读写", 8, "getattr"],
        [null, "/dev/x", null, "读写", null, "p"]])"));
}

TEST_F(SheetReader, LineFeedsGoOnlyFromFileNameAndPermission) {
    // The rightmost of two "类型" columns supplies the type label.
    const ExcelSub reader = sheet({{"序号", "类型", "敏感文件", "文件类型", "类型", "敏感权限"},
                                   {"1\n", "left", "/etc/\na", "文\n件", "etc\n_t", "\nread\n"}});
    EXPECT_EQ(reader.excel_output(), Value::parse(R"([
        ["1\n", "/etc/a", "文\n件", "读写", "etc\n_t", "read"]])"));
}

TEST_F(SheetReader, BadRowsBeforeTheStopGiveNoResult) {
    struct Case {
        const char *name;
        Value rows;
    };
    // Each case must give std::nullopt: a row before the stop with no permission, a number where
    // text is needed, a type header with a trailing blank that does not count as "类型", and a sheet
    // with no file-name header.
    const Case cases[] = {
        {"empty permission", {kHeaders, {1, "/etc/a", "文件", "etc_t", "read"}, {2, "/etc/b"}}},
        {"number as file name", {kHeaders, {1, 42, "文件", "etc_t", "read"}}},
        {"number as permission", {kHeaders, {1, "/etc/a", "文件", "etc_t", 5}}},
        {"type header with a trailing blank",
         {{"序号", "敏感文件", "文件类型", "类型 ", "敏感权限"}, {1, "/etc/a", "文件", "t", "r"}}},
        {"no file name header", {{"序号", "文件类型"}, {1, "文件"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sheet(c.rows).excel_output(), std::nullopt) << c.name;
}

TEST_F(SheetReader, StopComesBeforeAnyOtherHeaderIsRead) {
    // The first data row has a null file name, so the result is empty even though most of the
    // required headers are absent.
    const ExcelSub reader = sheet({{"敏感文件", "其他"}, {nullptr, "x"}, {"/etc/a", "y"}});
    EXPECT_EQ(reader.excel_output(), Value::array());
}

} // namespace
