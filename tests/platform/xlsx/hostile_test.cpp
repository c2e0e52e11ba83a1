// Hostile and broken workbooks: each fails with a clear xlsx::Error, opening
// or reading the sheet, within bounded time and memory.
#include "workbookfixture.h"
#include "xlsxreader.h"

#include <gtest/gtest.h>
#include <testsupport.h>

using ravk::Value;
using xlsxtest::makeWorkbook;

namespace {

const char *const kLaughs =
    R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
    R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
    R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)"
    R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&lol3;</t></is></c>)"
    R"(</row></sheetData></worksheet>)";

const char *const kExternalEntity =
    R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>)"
    R"(<workbook xmlns:r="urn:r"><sheets><sheet name="S" r:id="rId1"/>&xxe;</sheets></workbook>)";

std::string sheetXml(const std::string &rows) {
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

struct Case {
    const char *name;
    Value layout;      // workbook layout, or a text written as the file itself
    const char *error; // part of the error message
    xlsx::Limits limits = {};
};

std::vector<Case> cases() {
    const Value sheet = {{"sheets", {{{"name", "S"}, {"rows", {{"a"}}}}}}};
    auto with = [&](const char *key, const Value &value) {
        Value layout = sheet;
        layout[key] = value;
        return layout;
    };
    const char *s1 = "xl/worksheets/sheet1.xml";
    xlsx::Limits small;
    small.partBytes = 1 << 20;
    xlsx::Limits smallTotal;
    smallTotal.totalBytes = 1 << 20;
    xlsx::Limits fewItems;
    fewItems.sharedStrings = 10;
    fewItems.usedCells = 10;
    std::string repeats;
    for (int i = 0; i < 11; ++i)
        repeats += R"(<c r="A1"><v>1</v></c>)";
    return {
        {"not a zip", "this is no workbook", "not a workbook"},
        {"empty file", "", "not a workbook"},
        {"zip bomb", with("pad", {{s1, 40 << 20}}), "zip bomb"},
        {"part cap", with("pad", {{s1, 2 << 20}}), "expands beyond 1 MiB", small},
        {"total cap", with("pad", {{"xl/a.xml", 600 << 10}, {"xl/b.xml", 600 << 10}}),
         "parts expand beyond 1 MiB", smallTotal},
        {"billion laughs", with("replace", {{s1, kLaughs}}), "DTD"},
        {"external entity", with("replace", {{"xl/workbook.xml", kExternalEntity}}), "DTD"},
        {"column beyond limit",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)")}}),
         "beyond the sheet limits"},
        {"row beyond limit",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1048577"><v>1</v></c></row>)")}}),
         "beyond the sheet limits"},
        {"row number beyond limit",
         with("replace", {{s1, sheetXml(R"(<row r="99999999999"><c><v>1</v></c></row>)")}}),
         "beyond the sheet limit"},
        {"used range too large",
         with("replace",
              {{s1, sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"
                             R"(<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>)")}}),
         "used range"},
        {"shared strings beyond the cap",
         {{"raw", {{{"name", "S"}, {"data", R"(<row><c t="s"><v>0</v></c></row>)"}}}},
          {"sst", Value(std::vector<std::string>(11, ""))}},
         "more than 10 shared strings",
         fewItems},
        {"cells beyond the cap, all at A1",
         with("replace", {{s1, sheetXml("<row r=\"1\">" + repeats + "</row>")}}),
         "lists more than 10 cells", fewItems},
        {"malformed reference",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="1A"><v>1</v></c></row>)")}}),
         "malformed cell reference"},
        {"missing workbook part", with("drop", {"xl/workbook.xml"}),
         "missing part xl/workbook.xml"},
        {"missing package relationships", with("drop", {"_rels/.rels"}),
         "missing part _rels/.rels"},
        {"missing sheet part", with("drop", {s1}), "missing part"},
        {"missing shared strings",
         {{"raw", {{{"name", "S"}, {"data", R"(<row><c t="s"><v>0</v></c></row>)"}}}},
          {"sst", {"a"}},
          {"drop", {"xl/sharedStrings.xml"}}},
         "missing part xl/sharedstrings.xml"},
        {"malformed sheet XML", with("replace", {{s1, "<worksheet><sheetData><row>"}}),
         "xl/worksheets/sheet1.xml"},
        {"shared string out of range",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1" t="s"><v>7</v></c></row>)")}}),
         "shared string 7"},
        {"malformed number",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1"><v>1,5</v></c></row>)")}}),
         "malformed number"},
        {"unknown cell type",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1" t="q"><v>1</v></c></row>)")}}),
         "unknown cell type"},
        {"NUL in an inline text",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_x0000_b)"
                                        R"(</t></is></c></row>)")}}),
         "_x0000_, a NUL character"},
        {"lone surrogate in an inline text",
         with("replace", {{s1, sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_xD800_b)"
                                        R"(</t></is></c></row>)")}}),
         "_xD800_, half of a UTF-16 pair"},
        {"lone low surrogate in a shared string",
         {{"raw", {{{"name", "S"}, {"data", R"(<row><c t="s"><v>0</v></c></row>)"}}}},
          {"sst", {"_xDC00__xD800_"}}},
         "_xDC00_, half of a UTF-16 pair"},
        {"target leaves the package",
         with("replace", {{"xl/_rels/workbook.xml.rels",
                           R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" )"
                           R"(Target="../../../etc/passwd.xml"/></Relationships>)"}}),
         "leaves the package"},
    };
}

TEST(XlsxHostile, EachFailsWithAClearError) {
    ravktest::ScratchDir dir;
    int n = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        const auto path = dir.path() / ("case" + std::to_string(++n) + ".xlsx");
        if (c.layout.is_string())
            ravktest::writeFile(path, c.layout.get<std::string>());
        else
            makeWorkbook(c.layout, path);
        try {
            xlsx::Workbook book(path.string(), c.limits);
            book.sheet("S");
            ADD_FAILURE() << "no error";
        } catch (const xlsx::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

// Both halves of a UTF-16 pair, each escaped, are one character.
TEST(XlsxHostile, EscapedSurrogatePairIsOneCharacter) {
    ravktest::ScratchDir dir;
    const auto path = dir.path() / "pair.xlsx";
    makeWorkbook({{"raw",
                   {{{"name", "S"},
                     {"data", R"(<row r="1"><c r="A1" t="inlineStr"><is><t>a_xD83D__xDE00_b)"
                              R"(</t></is></c></row>)"}}}}},
                 path);
    EXPECT_EQ(xlsx::Workbook(path.string()).sheet("S").cell(1, 1), "a\U0001F600b");
}

TEST(XlsxHostile, MissingFileFails) {
    EXPECT_THROW(xlsx::Workbook("/nonexistent/book.xlsx"), xlsx::Error);
}

} // namespace
