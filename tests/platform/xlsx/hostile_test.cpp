// Hostile and broken workbooks: each fails with a clear xlsx::Error, opening
// or reading the sheet, within bounded time and memory.
#include "workbookfixture.h"
#include "xlsxreader.h"

#include <gtest/gtest.h>
#include <testsupport.h>

#include <filesystem>

#include <sys/stat.h>

using ravk::Value;
using xlsxtest::attributes;
using xlsxtest::makeWorkbook;
using xlsxtest::repeat;

namespace {

// The DTD nests entities tenfold: lol2 stands for 10 lol and lol3 for 100, which is 300 characters
// in A1. The case passes only when the reader's error names the DTD, so the workbook is refused at
// the declaration and is not read as a sheet of expanded text.
const char *const kLaughs =
    R"(<?xml version="1.0"?><!DOCTYPE lolz [<!ENTITY lol "lol">)"
    R"(<!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">)"
    R"(<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>)"
    R"(<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&lol3;</t></is></c>)"
    R"(</row></sheetData></worksheet>)";

// The workbook part declares an entity that names a file outside the package and uses it inside
// <sheets>. As in the case above, the expected error names the DTD rather than any content the
// entity would bring in.
const char *const kExternalEntity =
    R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY xxe SYSTEM "file:///etc/passwd">]>)"
    R"(<workbook xmlns:r="urn:r"><sheets><sheet name="S" r:id="rId1"/>&xxe;</sheets></workbook>)";

// Wraps rows in a bare worksheet with no XML declaration or namespace. A case that replaces
// sheet1.xml with it then differs from a minimal worksheet only in its rows.
std::string sheetXml(const std::string &rows) {
    return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
}

// Stored, not deflated: a large part of repeats would otherwise be refused
// as a zip bomb before it reaches the cap it is made for.
Value stored(Value layout) {
    layout["stored"] = true;
    return layout;
}

// 2^20 = 1048576 bytes. `mib` below is one such run of 'a', so mib + "a" is one byte past the 1
// MiB piece cap.
const std::size_t kMiB = std::size_t{1} << 20;

// One broken workbook and the fragment its xlsx::Error message must contain. The test passes
// `name` to SCOPED_TRACE so that a failure names its case.
struct Case {
    const char *name;
    Value layout;      // workbook layout, or a text written as the file itself
    std::string error; // part of the error message
};

// The caps are the figures the reader's Limits promise, so a changed cap
// fails its case.
std::vector<Case> cases() {
    // The base layout: one sheet "S" with "a" in A1. with() copies it and sets one key, so each
    // case is a valid workbook with one change.
    const Value sheet = {{"sheets", {{{"name", "S"}, {"rows", {{"a"}}}}}}};
    // The lambda copies `sheet` on each call, so a key that one case sets never reaches another
    // case.
    auto with = [&](const char *key, const Value &value) {
        Value layout = sheet;
        layout[key] = value;
        return layout;
    };
    // A layout whose sheet "S" takes `data` verbatim as its sheetData, plus the shared strings
    // `sst` (none by default). Unlike with(), it has no "rows" key.
    auto raw = [](const std::string &data, const Value &sst = Value::array()) {
        return Value{{"raw", {{{"name", "S"}, {"data", data}}}}, {"sst", sst}};
    };
    // The sheet's part, which the "pad", "replace" and "drop" keys name.
    const char *s1 = "xl/worksheets/sheet1.xml";
    const std::string cellA1 = R"(<c r="A1"><v>1</v></c>)";
    const std::string mib(kMiB, 'a');
    // The workbook's relationships: the sheet's (rId1) of type `type` to
    // `target`, then `more`.
    const auto rels = [](const std::string &type, const std::string &target,
                         const std::string &more = "") {
        // For example, rels("chartsheet", "worksheets/sheet1.xml") gives one Relationship with Id
        // rId1, Type "x/chartsheet" and that Target. The expected messages quote that "x/" type
        // back.
        return R"(<Relationships><Relationship Id="rId1" Type="x/)" + type + R"(" Target=")" +
               target + R"("/>)" + more + "</Relationships>";
    };
    const char *wbRels = "xl/_rels/workbook.xml.rels";
    // The shared prefix of the SpreadsheetML content types; the cases append "sheet.main+xml" or
    // "worksheet+xml".
    const std::string sml = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // Each capped case crosses its cap by the smallest step. The part cap is 48 MiB + 1 byte, and
    // the total cap is 33 + 33 = 66 MiB against 64. The string and cell caps take 1048577 = 2^20 +
    // 1. The text caps take 33 × 1 MiB against 32 MiB, counted even when one shared string is
    // shown 33 times. The other caps are 65 attributes against 64 and 33 declarations against 32.
    // Nesting is worksheet, sheetData, 62 <x> and one <x/>, which is 65 levels. The NUL case gives
    // its length, 12, because the literal's \0 would otherwise end the string after "<row>".
    return {
        {"not a zip", "this is no workbook", "not a workbook"},
        {"empty file", "", "not a workbook"},
        {"zip bomb", with("pad", {{s1, 40 << 20}}), "zip bomb"},
        {"part cap", stored(with("pad", {{s1, 48 * kMiB + 1}})), "expands beyond 48 MiB"},
        {"total cap", stored(with("pad", {{"xl/a.xml", 33 * kMiB}, {"xl/b.xml", 33 * kMiB}})),
         "parts expand beyond 64 MiB"},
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
         stored(raw(R"(<row><c t="s"><v>0</v></c></row>)",
                    Value(std::vector<std::string>(1048577, "")))),
         "more than 1048576 shared strings"},
        {"cells beyond the cap, all at A1",
         stored(with("replace",
                     {{s1, sheetXml("<row r=\"1\">" + repeat(cellA1, 1048577) + "</row>")}})),
         "lists more than 1048576 cells"},
        // The shapes whose cost grows faster than their file: a long shared
        // string shown by many cells, a long inline text, many attributes or
        // declarations, deep nesting, and markup hidden in another encoding.
        {"a shared string shown by cells beyond the text cap",
         raw("<row>" + repeat(R"(<c t="s"><v>0</v></c>)", 33) + "</row>", {mib}),
         "the sheet's cells show more than 32 MiB of text"},
        {"an inline text beyond the text cap",
         stored(raw(R"(<row><c t="inlineStr"><is>)" + repeat("<r><t>" + mib + "</t></r>", 33) +
                    "</is></c></row>")),
         "the sheet's cells show more than 32 MiB of text"},
        {"shared strings beyond the text cap",
         stored(
             raw(R"(<row><c t="s"><v>0</v></c></row>)", Value(std::vector<std::string>(33, mib)))),
         "the shared strings hold more than 32 MiB of text"},
        {"one text beyond the piece cap",
         raw(R"(<row><c t="inlineStr"><is><t>)" + mib + "a</t></is></c></row>"),
         "more than 1 MiB of text between two tags"},
        {"one tag beyond the piece cap", raw(R"(<row><c x=")" + mib + R"("><v>1</v></c></row>)"),
         "a tag of more than 1 MiB"},
        {"attributes beyond the cap", raw("<row><c" + attributes("a", 65) + "><v>1</v></c></row>"),
         "an element with more than 64 attributes"},
        {"namespace declarations beyond the cap",
         with("replace",
              {{s1, sheetXml("<row" + attributes("xmlns:n", 33) + ">" + cellA1 + "</row>")}}),
         "more than 32 namespace declarations in scope"},
        {"nesting beyond the cap, an empty element at level 65",
         with("replace", {{s1, sheetXml("<row>" + cellA1 + "</row>" + repeat("<x>", 62) + "<x/>" +
                                        repeat("</x>", 62))}}),
         "elements nested more than 64 deep"},
        {"a part in another encoding",
         with("replace", {{s1, R"(<?xml version="1.0" encoding="IBM037"?>)" + sheetXml("")}}),
         "the encoding IBM037: workbook parts are read in UTF-8 only"},
        {"a NUL byte", with("replace", {{s1, sheetXml(std::string("<row>\0</row>", 12))}}),
         "a NUL byte"},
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
        // A sheet's part must be a worksheet, by its relationship, its
        // content type and its root element.
        {"a sheet pointing at the workbook part",
         with("replace", {{wbRels, rels("worksheet", "/xl/workbook.xml")}}),
         "sheet \"S\": part xl/workbook.xml is no worksheet (its content type is " + sml +
             "sheet.main+xml)"},
        {"a sheet pointing at its own relationships",
         with("replace", {{wbRels, rels("worksheet", "worksheets/_rels/sheet1.xml.rels")},
                          {"xl/worksheets/_rels/sheet1.xml.rels", "<Relationships/>"}}),
         "part xl/worksheets/_rels/sheet1.xml.rels is no worksheet (its content type is "
         "application/vnd.openxmlformats-package.relationships+xml)"},
        {"a sheet whose relationship is a chart sheet's",
         with("replace", {{wbRels, rels("chartsheet", "worksheets/sheet1.xml")}}),
         "part xl/worksheets/sheet1.xml is no worksheet (its relationship is of type "
         "\"x/chartsheet\")"},
        {"a sheet part without a content type",
         with("replace", {{"[Content_Types].xml", "<Types/>"}}),
         "part xl/worksheets/sheet1.xml is no worksheet (it has no content type)"},
        {"the workbook part given a worksheet's content type",
         with("replace", {{wbRels, rels("worksheet", "/xl/workbook.xml")},
                          {"[Content_Types].xml",
                           R"(<Types><Override PartName="/XL/Workbook.xml" ContentType=")" + sml +
                               R"(worksheet+xml"/></Types>)"}}),
         "xl/workbook.xml: the part holds <workbook>, not a worksheet"},
        {"a part given two content types",
         with("replace", {{"[Content_Types].xml",
                           R"(<Types><Override PartName="/a.xml" ContentType="x"/>)"
                           R"(<Override PartName="/A.xml" ContentType="x"/></Types>)"}}),
         "part a.xml is given a content type twice"},
        {"an extension given two content types",
         with("replace",
              {{"[Content_Types].xml", R"(<Types><Default Extension="xml" ContentType="x"/>)"
                                       R"(<Default Extension="XML" ContentType="x"/></Types>)"}}),
         "extension xml is given a content type twice"},
        {"two shared-string parts",
         with("replace",
              {{wbRels, rels("worksheet", "worksheets/sheet1.xml",
                             R"(<Relationship Id="s1" Type="x/sharedStrings" Target="s1.xml"/>)"
                             R"(<Relationship Id="s2" Type="x/sharedStrings" Target="s2.xml"/>)")},
               {"xl/s1.xml", "<sst/>"},
               {"xl/s2.xml", "<sst/>"}}),
         "the workbook names two shared-string parts, xl/s1.xml and xl/s2.xml"},
        {"more zip entries than the cap", with("entries", 4097),
         "the zip holds more than 4096 entries"},
        {"more zip entries than the cap, a directory header across two blocks read",
         [&] {
             // The same 4097 entries, with "directory_at" set to 2^20 - 2 = 1048574. By the case's
             // name, this puts a central-directory header across two blocks that the reader reads,
             // and the error must be the same.
             Value layout = with("entries", 4097);
             layout["directory_at"] = (1 << 20) - 2;
             // The lambda is called at once, so this case's layout can be built in two steps
             // inside the braced list.
             return layout;
         }(),
         "the zip holds more than 4096 entries"},
        {"target leaves the package",
         with("replace", {{"xl/_rels/workbook.xml.rels",
                           R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" )"
                           R"(Target="../../../etc/passwd.xml"/></Relationships>)"}}),
         "leaves the package"},
    };
}

// Each case is written to its own file, then opened, and sheet "S" is read. The case passes only
// if an xlsx::Error is thrown whose message holds both the case's fragment and the file's path. An
// exception of any other type is not caught here and fails the test.
TEST(XlsxHostile, EachFailsWithAClearError) {
    ravktest::ScratchDir dir;
    int n = 0;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // ++n numbers the files case1, case2 and so on. Each case gets a fresh path, so no case
        // reads a file left by another.
        const auto path = dir.path() / ("case" + std::to_string(++n) + ".xlsx");
        // A string layout ("not a zip", "empty file") is written as the file's bytes. Any other
        // layout goes to the workbook writer.
        if (c.layout.is_string())
            ravktest::writeFile(path, c.layout.get<std::string>());
        else
            makeWorkbook(c.layout, path);
        try {
            // The error may come from the constructor or from sheet(). Both calls are inside the
            // try, so either one counts.
            xlsx::Workbook book(path.string());
            book.sheet("S");
            // Reached only when neither the open nor the read threw.
            ADD_FAILURE() << "no error";
        } catch (const xlsx::Error &e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            // The message must also name the workbook's path, so each error says which file it is
            // about.
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
        }
    }
}

// A workbook at every shape cap still reads, and a shared string is held
// once however many cells show it.
TEST(XlsxHostile, ReadsAtTheCaps) {
    ravktest::ScratchDir dir;
    const auto path = dir.path() / "caps.xlsx";
    // The worksheet element declares two namespaces, the row 30 more; the
    // worksheet, sheetData and 62 more elements are 64 levels.
    const std::string data = "<row r=\"1\"" + attributes("xmlns:n", 30) + ">" +
                             repeat(R"(<c t="s"><v>0</v></c>)", 32) + "<c" + attributes("a", 64) +
                             "><v>7</v></c></row>" + repeat("<x>", 62) + repeat("</x>", 62);
    // The row's first 32 cells all show shared string 0, one MiB of 'a': 32 × 1 MiB = 32 MiB of
    // text, at the text cap but not over it. The 33rd cell has 64 attributes, exactly the
    // attribute cap, and the value 7. The shared strings hold 1 MiB, which is exactly the piece
    // cap.
    makeWorkbook({{"raw", {{{"name", "S"}, {"data", data}}}}, {"sst", {std::string(kMiB, 'a')}}},
                 path);
    const xlsx::Sheet sheet = xlsx::Workbook(path.string()).sheet("S");
    // The cells carry no reference, so each follows the one before from A1. The 32 string cells
    // fill columns 1 to 32, and the attribute cell lands in column 33.
    EXPECT_EQ(sheet.maxColumn(), 33);
    EXPECT_EQ(sheet.cell(1, 33), 7);
    EXPECT_EQ(sheet.cell(1, 1).get_ref<const std::string &>().size(), kMiB);
    // Columns 1 and 32 return the same object, so the 1 MiB string is stored once and not 32
    // times.
    EXPECT_EQ(&sheet.cell(1, 1), &sheet.cell(1, 32));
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
    // The two escapes are a high and a low surrogate. They must decode together into U+1F600, read
    // back as one character in UTF-8 between "a" and "b".
    EXPECT_EQ(xlsx::Workbook(path.string()).sheet("S").cell(1, 1), "a\U0001F600b");
}

TEST(XlsxHostile, MissingFileFails) {
    // The constructor alone must throw, with no sheet read.
    EXPECT_THROW(xlsx::Workbook("/nonexistent/book.xlsx"), xlsx::Error);
}

// A folder or a FIFO (which no writer opens: never waited on) is refused
// as no regular file, and the descriptor opened to tell is closed again.
TEST(XlsxHostile, NoRegularFileIsRefusedAndClosed) {
    ravktest::ScratchDir dir;
    const auto fifo = dir.path() / "book.xlsx";
    // The FIFO is made at 0600 under the name book.xlsx. It never gets a writer, so a read that
    // opened it and waited would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Counts the entries of /proc/self/fd. The iterator's own descriptor is in every count, so
    // only the difference between two counts matters.
    const auto openDescriptors = [] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto &fd : std::filesystem::directory_iterator("/proc/self/fd"))
            ++n;
        return n;
    };
    // The scratch folder itself, then the FIFO.
    for (const std::string &path : {dir.str(), fifo.string()}) {
        SCOPED_TRACE(path);
        const std::size_t before = openDescriptors();
        // 100 tries, so a leak of one descriptor per try shows as 100 more open descriptors.
        for (int i = 0; i < 100; ++i) {
            try {
                xlsx::Workbook book(path);
                ADD_FAILURE() << "no error";
            } catch (const xlsx::Error &e) {
                // The whole message is compared: the path, then the fixed text.
                EXPECT_EQ(std::string(e.what()),
                          path + ": cannot read the workbook: not a regular file");
            }
        }
        // No descriptor opened to test the file may remain open after it is refused.
        EXPECT_EQ(openDescriptors(), before);
    }
}

} // namespace
