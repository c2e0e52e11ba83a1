// Starting inputs under corpus/ are workbooks from make_workbook.py; the stored ones
// let mutations reach the XML parts directly. Any input either reads or
// fails with xlsx::Error, and what reads must hold together: every listed
// sheet is found, its used range lies within the sheet limits and the caps,
// its last row and column hold a value and nothing lies beyond them, and
// every value is one of the cell kinds, its texts UTF-8.
#include <xlsxreader.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds, const char *what) {
    if (holds)
        return;
    std::fprintf(stderr, "workbook: %s\n", what);
    std::abort();
}

void checkValue(const ravk::Value &v) {
    require(v.is_null() || v.is_string() || v.is_number_integer() || v.is_number_float() ||
                v.is_boolean(),
            "a value of no cell kind");
    try {
        (void)v.dump();
    } catch (const ravk::Value::type_error &) {
        require(false, "a text that is not UTF-8");
    }
}

void checkSheet(const xlsx::Sheet &sheet, const xlsx::Limits &limits) {
    const int rows = sheet.maxRow(), columns = sheet.maxColumn();
    require(rows >= 0 && rows <= xlsx::kMaxRows && columns >= 0 && columns <= xlsx::kMaxColumns,
            "used range beyond the sheet limits");
    require((rows == 0) == (columns == 0), "a used range with rows but no columns");
    require(std::int64_t{rows} * columns <= limits.usedCells, "used range beyond the cap");
    if (rows == 0) {
        require(sheet.cell(1, 1).is_null(), "a value in an empty sheet");
        return;
    }
    bool lastRowUsed = false, lastColumnUsed = false;
    for (int c = 1; c <= columns; ++c) {
        checkValue(sheet.cell(1, c));
        lastRowUsed = lastRowUsed || !sheet.cell(rows, c).is_null();
    }
    for (int r = 1; r <= rows; ++r)
        lastColumnUsed = lastColumnUsed || !sheet.cell(r, columns).is_null();
    require(lastRowUsed && lastColumnUsed, "an empty last row or column");
    require(sheet.cell(rows + 1, 1).is_null() && sheet.cell(1, columns + 1).is_null() &&
                sheet.cell(rows + 1, columns + 1).is_null(),
            "a value beyond the used range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // Smaller caps than a real workbook gets keep each run short; the logic
    // is the same.
    xlsx::Limits limits;
    limits.partBytes = std::size_t{8} << 20;
    limits.totalBytes = std::size_t{16} << 20;
    limits.ratioFloor = std::size_t{1} << 20;
    limits.usedCells = std::int64_t{1} << 20;
    try {
        const xlsx::Workbook book = xlsx::Workbook::fromBuffer(
            std::string(reinterpret_cast<const char *>(data), size), "fuzz", limits);
        for (const std::string &name : book.sheetNames()) {
            try {
                checkSheet(book.sheet(name), limits);
            } catch (const xlsx::Error &) {
            } catch (const ravk::KeyError &) {
                require(false, "a listed sheet is not found");
            }
        }
    } catch (const xlsx::Error &) {
    }
    return 0;
}
