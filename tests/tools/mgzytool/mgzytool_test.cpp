// The maintenance command: rebuilds the catalogue from a workbook written by
// openpyxl, keeps a broken sheet's previous rows, and changes nothing when
// the workbook cannot be read.
#include "workbookfixture.h"

#include <gtest/gtest.h>
#include <testsupport.h>

#include <cstdio>
#include <set>
#include <sys/wait.h>

using ravk::Value;

namespace {

// `status` is the exit code, or -1 when the tool did not exit normally.
struct ToolRun {
    int status;
    std::string output; // stdout and stderr
};

ToolRun runTool() {
    // popen runs the command through the shell, and the "2>&1" redirection interleaves stderr with
    // stdout in the captured output.
    FILE *pipe = popen(RAVK_MGZYTOOL " 2>&1", "r");
    if (!pipe)
        throw std::runtime_error("cannot start the maintenance command");
    std::string out;
    char buf[4096];
    // Reads until fread returns 0, at end of output or on a read error.
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        out.append(buf, n);
    const int status = pclose(pipe);
    // pclose gives a wait status; a tool ended by a signal yields -1, which no test expects, so it
    // can never pass as 0 or 1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

const Value kHeaders = {"序号", "敏感文件", "文件类型", "类型", "敏感权限"};

Value sheet(const std::string &name, const std::string &file) {
    // One data row per sheet; its last cell contains a newline, which the rebuild test expects to
    // see removed.
    return {{"name", name}, {"rows", {kHeaders, {1, file, "文件", "etc_t", "read open\ngetattr"}}}};
}

class MgzyTool : public ::testing::Test {
protected:
    // readFile returns an empty string when the catalogue file is missing.
    std::string catalogue() const { return ravktest::readFile(settings["MGZYFILE"]); }
    // Lists every path under the scratch folder, recursively, so a test can check that the tool
    // neither created nor removed any file there.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto &entry :
             std::filesystem::recursive_directory_iterator(settings.dir().path()))
            names.insert(entry.path().string());
        return names;
    }
    // Constructed fresh for each test; the tool started through popen inherits VANTORIL_SETTINGS
    // from this process.
    ravktest::TempSettings settings;
};

TEST_F(MgzyTool, RebuildsTheCatalogueFromTheWorkbook) {
    xlsxtest::makeWorkbook({{"sheets",
                             {sheet("Talvane", "/etc/a"), sheet("Pellora", "/etc/b"),
                              sheet("Kestrune", "/etc/c"), sheet("Kestrune-服务器", "/etc/d")}}},
                           settings["EXCELFILE"]);
    const ToolRun run = runTool();
    EXPECT_EQ(run.status, 0) << run.output;
    // The tool reports one "name: N rows" line per sheet it writes.
    EXPECT_NE(run.output.find("Kestrune-服务器: 1 rows"), std::string::npos) << run.output;
    const Value written = Value::parse(catalogue());
    // Five source cells become six: "读写" is inserted after the type cell and the newline is gone
    // from the permissions cell, giving "read opengetattr".
    EXPECT_EQ(written["Kestrune-服务器"],
              Value::parse(R"([[1, "/etc/d", "文件", "读写", "etc_t", "read opengetattr"]])"));
    // Exactly one catalogue key per sheet, and no others.
    EXPECT_EQ(written.size(), 4u);
}

TEST_F(MgzyTool, BrokenSheetKeepsItsPreviousRows) {
    ravktest::writeFile(settings["MGZYFILE"],
                        R"({"Talvane": [["old"]], "Pellora": [["kept"]], "Kestrune": []})");
    xlsxtest::makeWorkbook(
        {{"sheets",
          {sheet("Talvane", "/etc/a"), sheet("Pellora ", "/etc/b"), sheet("Kestrune", "/etc/c")}}},
        settings["EXCELFILE"]);
    const ToolRun run = runTool();
    // Exit status 1 even though the readable sheets were written.
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("Pellora: no sheet of that name; its previous rows are kept"),
              std::string::npos)
        << run.output;
    const Value written = Value::parse(catalogue());
    EXPECT_EQ(written["Pellora"], Value::parse(R"([["kept"]])"));
    // Talvane was rebuilt from its sheet, replacing its previous ["old"] row.
    EXPECT_EQ(written["Talvane"][0][1], "/etc/a");
    EXPECT_FALSE(written.contains("Kestrune-服务器")); // neither sheet nor previous rows
}

// A sheet that cannot be read is reported with its cause; the other sheets
// are written and the sheet keeps its previous rows.
TEST_F(MgzyTool, EachBrokenSheetIsReportedWithItsCause) {
    // One text cell in the header row, another in the row below.
    const auto text = [](const std::string &t) {
        // One row holding a single inline-string cell in column A of the given row number.
        const auto cell = [](int row, const std::string &v) {
            return "<row r=\"" + std::to_string(row) + "\"><c r=\"A" + std::to_string(row) +
                   "\" t=\"inlineStr\"><is><t>" + v + "</t></is></c></row>";
        };
        return "<worksheet><sheetData>" + cell(1, t) + cell(2, "y") + "</sheetData></worksheet>";
    };
    // The workbook's relationships with Talvane's sheet (rId1) pointing at the
    // workbook part itself.
    std::string rels = R"(<Relationships><Relationship Id="rId1" Type="x/worksheet" )"
                       R"(Target="/xl/workbook.xml"/>)";
    // rId2 to rId4 keep pointing at the normal parts for sheets 2 to 4; only rId1 is redirected.
    for (const char *i : {"2", "3", "4"})
        rels += std::string(R"(<Relationship Id="rId)") + i +
                R"(" Type="x/worksheet" Target="/xl/worksheets/sheet)" + i + R"(.xml"/>)";
    rels += "</Relationships>";
    // Each case overrides one part of an otherwise normal workbook and names text expected in the
    // output: a relationship that points at the workbook part, a DOCTYPE that declares an entity,
    // an _x0000_ escape, a lone _xD800_ surrogate escape, and a header row without the "敏感文件"
    // column.
    const std::pair<Value, const char *> cases[] = {
        {{{"xl/_rels/workbook.xml.rels", rels}},
         "sheet \"Talvane\": part xl/workbook.xml is no worksheet"},
        {{{"xl/worksheets/sheet1.xml", "<!DOCTYPE w [<!ENTITY a \"b\">]>" + text("&a;")}},
         "Talvane: sheet unreadable: "},
        {{{"xl/worksheets/sheet1.xml", text("a_x0000_")}}, "_x0000_, a NUL character"},
        {{{"xl/worksheets/sheet1.xml", text("a_xD800_")}}, "_xD800_, half of a UTF-16 pair"},
        {{{"xl/worksheets/sheet1.xml", text("x")}}, "Talvane: no column headed \"敏感文件\""},
    };
    for (const auto &[replace, cause] : cases) {
        SCOPED_TRACE(cause);
        // Reset for every case, so Talvane keeping ["old"] shows that its previous rows survived.
        ravktest::writeFile(settings["MGZYFILE"], R"({"Talvane": [["old"]]})");
        xlsxtest::makeWorkbook({{"sheets",
                                 {sheet("Talvane", "/etc/a"), sheet("Pellora", "/etc/b"),
                                  sheet("Kestrune", "/etc/c"), sheet("Kestrune-服务器", "/etc/d")}},
                                {"replace", replace}},
                               settings["EXCELFILE"]);
        const ToolRun run = runTool();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(cause), std::string::npos) << run.output;
        // The other sheets are still processed when one sheet fails.
        EXPECT_NE(run.output.find("Pellora: 1 rows"), std::string::npos) << run.output;
        EXPECT_EQ(Value::parse(catalogue())["Talvane"], Value::parse(R"([["old"]])"));
    }
}

TEST_F(MgzyTool, UnreadableInputChangesNothing) {
    const std::string before = R"({"Talvane": [["old"]]})";
    struct Case {
        const char *name;
        Value workbook;      // layout, or null for no workbook file
        const char *current; // current catalogue file
        const char *error;
    };
    // Only Talvane has a sheet, so the other sheets need their previous rows and the tool must
    // read the current catalogue, which each of the last two cases makes unreadable.
    const Value missingSheets = {{"sheets", {sheet("Talvane", "/etc/a")}}};
    // 100,000 opening brackets followed by 100,000 closing ones, far past the 64-level nesting
    // limit the tool reports.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The zip-bomb case adds a "pad" entry with the value 40 << 20, which is 41,943,040, to the
    // first sheet part.
    const Case cases[] = {
        {"no workbook", nullptr, before.c_str(), "cannot read the workbook"},
        {"zip bomb",
         {{"sheets", {sheet("Talvane", "/etc/a")}},
          {"pad", {{"xl/worksheets/sheet1.xml", 40 << 20}}}},
         before.c_str(),
         "zip bomb"},
        {"catalogue not JSON", missingSheets, "{broken", "cannot keep the previous rows"},
        {"catalogue nested too deep", missingSheets, deep.c_str(), "nested deeper than 64 levels"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's workbook so the "no workbook" case really has none; removing
        // a missing file just returns false.
        std::filesystem::remove(settings["EXCELFILE"]);
        if (!c.workbook.is_null())
            xlsxtest::makeWorkbook(c.workbook, settings["EXCELFILE"]);
        ravktest::writeFile(settings["MGZYFILE"], c.current);
        // Snapshot taken after this case's setup, so only changes the tool makes show up.
        const auto filesBefore = files();
        const ToolRun run = runTool();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.error), std::string::npos) << run.output;
        // Byte-for-byte comparison, so even rewriting the same data in another layout counts as a
        // change.
        EXPECT_EQ(catalogue(), c.current);
        EXPECT_EQ(files(), filesBefore);
    }
}

} // namespace
