// The workbook reader on workbooks written by openpyxl and on parts written
// the way Excel and LibreOffice write them.
#include "workbookfixture.h"
#include "xlsxreader.h"

#include <gtest/gtest.h>
#include <testsupport.h>

using ravk::Value;
using xlsxtest::makeWorkbook;

namespace {

// Each write() makes a new file, book1.xlsx, book2.xlsx and so on, in the fixture's scratch
// folder, so several workbooks in one test never overwrite each other.
class XlsxReader : public ::testing::Test {
protected:
    std::string write(const Value &layout) {
        const auto path = dir.path() / ("book" + std::to_string(++count) + ".xlsx");
        makeWorkbook(layout, path);
        return path.string();
    }
    // The one sheet of a raw workbook holding `data` as its sheetData.
    xlsx::Sheet rawSheet(const std::string &data, const Value &sst = Value::array()) {
        // `book` is destroyed on return while the caller keeps using the Sheet it gave. The tests
        // that use rawSheet therefore rely on a Sheet staying readable after its Workbook is gone.
        xlsx::Workbook book(write({{"raw", {{{"name", "S"}, {"data", data}}}}, {"sst", sst}}));
        return book.sheet("S");
    }
    ravktest::ScratchDir dir;
    int count = 0;
};

TEST_F(XlsxReader, ReadsOpenpyxlCellsAndUsedRange) {
    const Value rows = {{"序号", "敏感文件", "类型"},
                        {1, "/etc/shadow", "shadow_t"},
                        {2.5, nullptr, true},
                        {nullptr, "  ", false}};
    xlsx::Workbook book(write(xlsxtest::oneSheet("Kestrune-服务器", rows)));
    EXPECT_EQ(book.sheetNames(), std::vector<std::string>{"Kestrune-服务器"});
    const xlsx::Sheet sheet = book.sheet("Kestrune-服务器");
    EXPECT_EQ(sheet.maxRow(), 4);
    EXPECT_EQ(sheet.maxColumn(), 3);
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(sheet.cell(r, c), rows[r - 1][c - 1]) << r << "," << c;
    // The 1 that openpyxl wrote must come back as an integer, not a floating-point number.
    EXPECT_TRUE(sheet.cell(2, 1).is_number_integer());
    // A cell outside the used range reads as null, not as an error.
    EXPECT_TRUE(sheet.cell(9, 9).is_null());
}

// Names are compared exactly: a trailing blank or a change of case is another name. An unknown
// name throws ravk::KeyError.
TEST_F(XlsxReader, SheetNamesMatchExactly) {
    Value layout = {
        {"sheets",
         {{{"name", "Kestrune"}, {"rows", {{"a"}}}}, {{"name", "Pellora "}, {"rows", {{"b"}}}}}}};
    xlsx::Workbook book(write(layout));
    EXPECT_EQ(book.sheet("Kestrune").cell(1, 1), "a");
    for (const char *name : {"Pellora", "kestrune", "Kestrune-服务器", ""})
        EXPECT_THROW(book.sheet(name), ravk::KeyError) << name;
    EXPECT_EQ(book.sheet("Pellora ").cell(1, 1), "b");
}

TEST_F(XlsxReader, EmptySheetHasNoUsedRange) {
    xlsx::Workbook book(write(xlsxtest::oneSheet("S", Value::array())));
    EXPECT_EQ(book.sheet("S").maxRow(), 0);
    EXPECT_EQ(book.sheet("S").maxColumn(), 0);
}

TEST_F(XlsxReader, CellKindsAsOfficeSuitesWriteThem) {
    struct Case {
        const char *cell;
        Value expected;
    };
    const Case cases[] = {
        {R"(<c r="A1" t="s"><v>0</v></c>)", "共享"},
        {R"(<c r="A1" t="s"><v>1</v></c>)", nullptr}, // empty shared string
        {R"(<c r="A1" t="inlineStr"><is><t>内联</t></is></c>)", "内联"},
        {R"(<c r="A1" t="inlineStr"><is><r><t>ab</t></r><r><rPr><b/></rPr><t xml:space="preserve"> c</t></r><rPh><t>x</t></rPh></is></c>)",
         "ab c"},
        {R"(<c r="A1"><v>42</v></c>)", 42},
        {R"(<c r="A1" t="n"><v>1.0</v></c>)", 1},
        {R"(<c r="A1"><v>1E3</v></c>)", 1000},
        {R"(<c r="A1"><v>-2.5</v></c>)", -2.5},
        {R"(<c r="A1"><v>0.1</v></c>)", 0.1},
        {R"(<c r="A1" t="b"><v>1</v></c>)", true},
        {R"(<c r="A1" t="b"><v>0</v></c>)", false},
        {R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)", "#DIV/0!"},
        {R"(<c r="A1" t="str"><f>CONCAT("a","b")</f><v>ab</v></c>)", "ab"},
        {R"(<c r="A1"><f>1+1</f><v>2</v></c>)", 2},
        {R"(<c r="A1"><f>1+1</f></c>)", nullptr}, // no cached result
        {R"(<c r="A1" s="3"/>)", nullptr},
        {R"(<c r="A1" t="s"><v>2</v></c>)", "a\r\nb_x0041_"},
        {R"(<c r="A1" t="inlineStr"><is><t>x&amp;&lt;y&#13;</t></is></c>)", "x&<y\r"},
    };
    // Shared string 2 shows the escapes: _x000D_ becomes "\r", and _x005F_ becomes "_". That
    // leaves a literal "_x0041_" which is not decoded again, giving "a\r\nb_x0041_".
    const Value sst = {"共享", "", "a_x000D_\nb_x005F_x0041_"};
    for (const auto &c : cases) {
        const xlsx::Sheet sheet = rawSheet(std::string("<row r=\"1\">") + c.cell + "</row>", sst);
        EXPECT_EQ(sheet.cell(1, 1), c.expected) << c.cell;
        // The kinds must also match, so 1.0 and 1E3 must come back as the integers 1 and 1000.
        EXPECT_EQ(sheet.cell(1, 1).type(), c.expected.type()) << c.cell;
    }
}

// Row 1: the first cell is A1, then C1, and the next cell without a reference is D1. Row 5: A5.
// The next row without a reference is 6. Its empty <c/> is A6, so the 6 lands in B6. D1 gives the
// maximum column, 4.
TEST_F(XlsxReader, CellsAndRowsWithoutReferenceFollowThePreviousOne) {
    const xlsx::Sheet sheet = rawSheet("<row><c><v>1</v></c><c r=\"C1\"><v>3</v></c><c><v>4</v></c>"
                                       "</row><row r=\"5\"><c><v>5</v></c></row><row><c/><c>"
                                       "<v>6</v></c></row>");
    EXPECT_EQ(sheet.cell(1, 1), 1);
    EXPECT_EQ(sheet.cell(1, 3), 3);
    EXPECT_EQ(sheet.cell(1, 4), 4);
    EXPECT_EQ(sheet.cell(5, 1), 5);
    EXPECT_EQ(sheet.cell(6, 2), 6);
    EXPECT_EQ(sheet.maxRow(), 6);
    EXPECT_EQ(sheet.maxColumn(), 4);
}

// Row 3 comes before row 1, and A1 appears twice, so the later value 3 wins. XFD is the last
// column, 16384.
TEST_F(XlsxReader, CellsOutOfOrderAndRepeatedCells) {
    const xlsx::Sheet sheet = rawSheet(R"(<row r="3"><c r="B3"><v>1</v></c></row>)"
                                       R"(<row r="1"><c r="A1"><v>2</v></c><c r="A1"><v>3</v></c>)"
                                       R"(<c r="XFD1"><v>4</v></c></row>)");
    EXPECT_EQ(sheet.cell(3, 2), 1);
    EXPECT_EQ(sheet.cell(1, 1), 3);
    EXPECT_EQ(sheet.cell(1, 16384), 4);
    EXPECT_EQ(sheet.maxColumn(), 16384);
}

} // namespace
