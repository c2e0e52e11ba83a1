// Starting inputs under corpus/ are workbooks from make_workbook.py; the stored ones
// let mutations reach the XML parts directly.
#include <xlsxreader.h>

#include <cstddef>
#include <cstdint>
#include <string>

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
                const xlsx::Sheet sheet = book.sheet(name);
                for (int c = 1; c <= sheet.maxColumn(); ++c)
                    (void)sheet.cell(1, c).dump();
                (void)sheet.cell(sheet.maxRow(), sheet.maxColumn());
            } catch (const xlsx::Error &) {
            }
        }
    } catch (const xlsx::Error &) {
    } catch (const ravk::KeyError &) {
    }
    return 0;
}
