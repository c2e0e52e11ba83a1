#include "excelbase.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

std::string headerKey(const ravk::Value &header) {
    if (header.is_null())
        return "";
    return header.is_string() ? header.get<std::string>() : header.dump();
}

} // namespace

ExcelBase::ExcelBase(const std::string &excelfile, const std::string &sheetname)
    : file(excelfile), wk(file), sheetname(sheetname) {}

ExcelBase::ExcelBase(const xlsx::Workbook &workbook, const std::string &excelfile,
                     const std::string &sheetname)
    : file(excelfile), wk(workbook), sheetname(sheetname) {}

ravk::Value ExcelBase::excelHandle() const {
    std::optional<xlsx::Sheet> found;
    try {
        found = wk.sheet(sheetname);
    } catch (const ravk::KeyError &) {
        return "KeyError";
    }
    const xlsx::Sheet &sheet = *found;

    // One entry per distinct header, in the order headers first appear,
    // filled from the rightmost column under it: so a row costs one lookup
    // per header, not one per column.
    std::vector<std::pair<std::string, int>> headers;
    std::unordered_map<std::string, std::size_t> index;
    for (int c = 1; c <= sheet.maxColumn(); ++c) {
        std::string key = headerKey(sheet.cell(1, c));
        auto [it, added] = index.emplace(key, headers.size());
        if (added)
            headers.emplace_back(std::move(key), c);
        else
            headers[it->second].second = c;
    }

    // Each row holds every header as a key: the copies, like the cells'
    // values, stay within the text a workbook's reading may keep.
    std::size_t headerBytes = 0;
    for (const auto &header : headers)
        headerBytes += header.first.size();
    const std::size_t cap = xlsx::Limits().textBytes;
    const auto rowCount = static_cast<std::size_t>(std::max(sheet.maxRow() - 1, 0));
    if (rowCount > 0 && headerBytes > cap / rowCount)
        throw xlsx::Error(file + ": sheet \"" + sheetname + "\": the headers (" +
                          std::to_string(headerBytes) + " bytes), repeated in each of " +
                          std::to_string(rowCount) + " rows, exceed " + std::to_string(cap >> 20) +
                          " MiB of text");

    ravk::Value rows = ravk::Value::array();
    for (int r = 2; r <= sheet.maxRow(); ++r) {
        ravk::Value subdata = ravk::Value::object();
        for (const auto &[key, c] : headers)
            subdata[key] = sheet.cell(r, c);
        rows.push_back(std::move(subdata));
    }
    return rows;
}
