/*
 * Reads one sheet through ExcelBase::excelHandle, which turns each row below the first into a map
 * keyed by the first-row headers, or gives the text "KeyError" when the workbook has no sheet of
 * that name. sensitive_rows reshapes the rows into six-item lists and throws on failure.
 * excel_output wraps it and turns any std::exception into an empty optional. import_softexecl
 * gathers software names and directories, returning "KeyError" for a missing sheet or key and
 * nothing for any other failure.
 */
#include "excelsub.h"

#include <algorithm>

using ravk::Value;

namespace {

// Removes only '\n', so "a\r\nb" becomes "a\rb" and other whitespace stays.
std::string withoutLineFeeds(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

} // namespace

ExcelSub::ExcelSub(const std::string &excelfile, const std::string &sheetname)
    : ExcelBase(excelfile, sheetname), excelfile(excelfile) {}

ExcelSub::ExcelSub(const xlsx::Workbook &workbook, const std::string &excelfile,
                   const std::string &sheetname)
    : ExcelBase(workbook, excelfile, sheetname), excelfile(excelfile) {}

// Catching every std::exception also swallows the KeyError for a missing sheet, so a caller cannot
// tell a missing sheet from an unreadable one.
std::optional<Value> ExcelSub::excel_output() const {
    try {
        return sensitive_rows();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

Value ExcelSub::sensitive_rows() const {
    const Value rows = excelHandle();
    // excelHandle reports a missing sheet in-band with this text; real rows are always a list, so
    // only that marker compares equal.
    if (rows == "KeyError")
        throw ravk::KeyError(sheetname);
    Value datafilter = Value::array();
    for (const Value &subdata : ravk::list(rows)) {
        // The first row with an empty 敏感文件 cell ends the list: every row after it is dropped, not
        // skipped.
        if (ravk::at(subdata, "敏感文件").is_null())
            break;
        Value row = Value::array();
        row.push_back(ravk::at(subdata, "序号"));
        row.push_back(withoutLineFeeds(ravk::text(ravk::at(subdata, "敏感文件"))));
        row.push_back(ravk::at(subdata, "文件类型"));
        // The access column is this fixed text for every row; it is not read from the sheet.
        row.push_back("读写");
        row.push_back(ravk::at(subdata, "类型"));
        row.push_back(withoutLineFeeds(ravk::text(ravk::at(subdata, "敏感权限"))));
        datafilter.push_back(std::move(row));
    }
    return datafilter;
}

std::optional<Value> ExcelSub::import_softexecl() const {
    try {
        const Value rows = excelHandle();
        // A missing sheet comes back as the marker text itself rather than as an empty optional.
        if (rows == "KeyError")
            return rows;
        Value softname = Value::array();
        Value softdir = Value::array();
        for (const Value &subdata : rows) {
            const Value &dir = ravk::at(subdata, "安全软件目录及文件");
            if (dir.is_null())
                continue;
            const Value &name = ravk::at(subdata, "软件名");
            if (!name.is_null())
                softname.push_back(name);
            softdir.push_back(dir);
        }
        Value exceldata = Value::object();
        // Both lists are kept only when exactly one software name was found; two named rows, for
        // example, give the empty object.
        if (softname.size() == 1 && !softdir.empty()) {
            exceldata["softname"] = std::move(softname);
            exceldata["softdir"] = std::move(softdir);
        }
        return exceldata;
    } catch (const ravk::KeyError &) {
        return Value("KeyError");
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
