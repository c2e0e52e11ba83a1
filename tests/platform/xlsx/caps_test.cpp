// Each cap of xlsx::Limits holds at its figure: a workbook at exactly the
// figure reads, one byte (or item) more is refused with the cap's reason,
// from its file and from memory alike.
#include "workbookfixture.h"
#include "xlsxreader.h"

#include <gtest/gtest.h>
#include <testsupport.h>

using ravk::Value;
using xlsxtest::attributes;
using xlsxtest::makeWorkbook;
using xlsxtest::repeat;

namespace {

const std::size_t kMiB = std::size_t{1} << 20;

struct Case {
    const char *name;
    Value atFigure; // workbook layouts of one sheet "S"
    Value onePast;
    const char *error; // part of the error message
};

std::vector<Case> cases() {
    const Value sheet = {{"sheets", {{{"name", "S"}, {"rows", {{"a"}}}}}}};
    // The sheet, with `key` set (and the parts stored when `stored`).
    const auto with = [&](const char *key, const Value &value, bool stored = false) {
        Value layout = sheet;
        layout[key] = value;
        layout["stored"] = stored;
        return layout;
    };
    // The sheet's parts together `total` bytes, the file `size` bytes.
    const auto sized = [&](std::size_t total, std::size_t size) {
        Value layout = with("fill", {{"xl/a.xml", total}});
        layout["size"] = size;
        return layout;
    };
    // The parts together `total` bytes, none beyond the cap on one part.
    const auto total = [&](std::size_t bytes) {
        Value layout = with("fill", {{"xl/a.xml", bytes}}, true);
        layout["pad"] = {{"xl/b.xml", 32 * kMiB}};
        return layout;
    };
    // A sheet written part by part: its rows, its shared strings.
    const auto raw = [](const std::string &rows, const Value &sst = Value::array()) {
        return Value{{"raw", {{{"name", "S"}, {"data", rows}}}}, {"sst", sst}, {"stored", true}};
    };
    const auto cells = [](const std::string &cell, std::size_t n) {
        return "<row r=\"1\">" + repeat(cell, n) + "</row>";
    };
    const std::string cellA1 = R"(<c r="A1"><v>1</v></c>)";
    const std::string shown = R"(<c t="s"><v>0</v></c>)";
    const std::string mib(kMiB, 'a');
    const auto inlineText = [](const std::string &text) {
        return R"(<c t="inlineStr"><is><t>)" + text + "</t></is></c>";
    };
    // A tag of `n` bytes: <c x="..."> before the cell's value.
    const auto tag = [](std::size_t n) {
        return R"(<row><c x=")" + std::string(n - 8, 'a') + R"("><v>1</v></c></row>)";
    };
    // `levels` nested elements inside worksheet and sheetData.
    const auto nested = [&](int levels) {
        return raw("<row>" + cellA1 + "</row>" + repeat("<x>", levels - 3) + "<x/>" +
                   repeat("</x>", levels - 3));
    };
    // The parts are written with their namespaces, two on the worksheet.
    const auto declared = [&](int inScope) {
        return raw("<row" + attributes("xmlns:n", inScope - 2) + ">" + cellA1 + "</row>");
    };
    return {
        {"zip entries", with("entries", 4096), with("entries", 4097),
         "the zip holds more than 4096 entries"},
        {"one part", with("pad", {{"xl/a.xml", 48 * kMiB}}, true),
         with("pad", {{"xl/a.xml", 48 * kMiB + 1}}, true), "part xl/a.xml expands beyond 48 MiB"},
        {"all parts", total(64 * kMiB), total(64 * kMiB + 1),
         "the workbook's parts expand beyond 64 MiB"},
        // Below 16 MiB any ratio passes; beyond it, 100 times the file.
        {"ratio floor", with("fill", {{"xl/a.xml", 16 * kMiB}}),
         with("fill", {{"xl/a.xml", 16 * kMiB + 1}}), "more than 100 times the file's size"},
        {"ratio", sized(17000000, 170000), sized(17000001, 170000),
         "more than 100 times the file's size"},
        {"shared strings", raw(cells(shown, 1), Value(std::vector<std::string>(1048576, ""))),
         raw(cells(shown, 1), Value(std::vector<std::string>(1048577, ""))),
         "more than 1048576 shared strings"},
        {"cells listed", raw(cells(cellA1, 1048576)), raw(cells(cellA1, 1048577)),
         "the sheet lists more than 1048576 cells"},
        {"used range", raw(cells(cellA1, 1) + R"(<row r="65536"><c r="P65536"><v>1</v></c></row>)"),
         raw(cells(cellA1, 1) + R"(<row r="61681"><c r="Q61681"><v>1</v></c></row>)"),
         "used range of 61681 rows and 17 columns exceeds 1048576 cells"},
        {"nesting", nested(64), nested(65), "elements nested more than 64 deep"},
        {"attributes", raw("<row><c" + attributes("a", 64) + "><v>1</v></c></row>"),
         raw("<row><c" + attributes("a", 65) + "><v>1</v></c></row>"),
         "an element with more than 64 attributes"},
        {"namespace declarations", declared(32), declared(33),
         "more than 32 namespace declarations in scope"},
        {"text between two tags", raw("<row>" + inlineText(mib) + "</row>"),
         raw("<row>" + inlineText(mib + "a") + "</row>"),
         "more than 1 MiB of text between two tags"},
        {"one tag", raw(tag(kMiB)), raw(tag(kMiB + 1)), "a tag of more than 1 MiB"},
        {"text of the shared strings",
         raw(cells(shown, 1), Value(std::vector<std::string>(32, mib))),
         raw(cells(shown, 1),
             [&] {
                 Value sst(std::vector<std::string>(32, mib));
                 sst.push_back("a");
                 return sst;
             }()),
         "the shared strings hold more than 32 MiB of text"},
        {"text the sheet's cells show", raw(cells(shown, 32), {mib}),
         raw(cells(shown, 32) + R"(<row r="2">)" + inlineText("a") + "</row>", {mib}),
         "the sheet's cells show more than 32 MiB of text"},
    };
}

TEST(XlsxCaps, ReadAtTheFigureRefusedOneBeyond) {
    ravktest::ScratchDir dir;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto at = dir.path() / "at.xlsx";
        makeWorkbook(c.atFigure, at);
        EXPECT_NO_THROW(xlsx::Workbook(at.string()).sheet("S"));
        const auto past = dir.path() / "past.xlsx";
        makeWorkbook(c.onePast, past);
        const std::string bytes = ravktest::readFile(past);
        for (const bool inMemory : {false, true}) {
            SCOPED_TRACE(inMemory ? "in memory" : "from the file");
            try {
                (inMemory ? xlsx::Workbook::fromBuffer(bytes) : xlsx::Workbook(past.string()))
                    .sheet("S");
                ADD_FAILURE() << "no error";
            } catch (const xlsx::Error &e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            }
        }
    }
}

} // namespace
