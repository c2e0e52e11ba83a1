// Reader of Office Open XML (.xlsx) workbooks: opens a workbook by path,
// looks a sheet up by its exact name, and gives the sheet's highest used row
// and column and each cell's value.
//
// A workbook is outside input. Its parts are expanded into memory under the
// caps of Limits, no part may carry a DTD, and every cell reference must lie
// within the sheet limits; anything else fails with xlsx::Error. The reader
// never writes anything.
#pragma once

#include <ravk/values.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace xlsx {

// Sheet limits of the file format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// Caps that keep a hostile workbook in bounded memory and time.
struct Limits {
    std::size_t partBytes = std::size_t{128} << 20;  // one expanded part
    std::size_t totalBytes = std::size_t{256} << 20; // all expanded parts together
    std::size_t ratio = 100;                         // expanded bytes per byte of the file,
    std::size_t ratioFloor = std::size_t{16} << 20;  // enforced beyond this many bytes
    // A catalogue sheet holds a few hundred rows of six columns. Within the
    // byte caps a few bytes per item can still stand for tens of millions
    // of shared strings or cells, each costing far more in memory than in
    // the file, so their numbers are capped too: a sheet's used range (rows
    // x columns), the cells it lists, and the shared strings, each at about
    // a million, which still reads a 100,000-row catalogue.
    std::int64_t usedCells = std::int64_t{1} << 20;
    std::size_t sharedStrings = std::size_t{1} << 20;
};

// The workbook, or one of its parts, cannot be read.
class RAVK_EXPORT Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One sheet's cells. A value is null (empty), a text, an integer (a number
// without fraction), a floating-point number or a boolean; an error cell
// gives its error text ("#N/A"), a formula cell its last computed result.
class Sheet;
namespace detail {
Sheet parseSheet(const std::string &xml, const std::string &where,
                 const std::vector<std::string> &sharedStrings, const Limits &limits);
} // namespace detail

class RAVK_EXPORT Sheet {
public:
    // Highest row and column that hold a value, counted from 1; 0 when the
    // sheet holds none.
    int maxRow() const { return maxRow_; }
    int maxColumn() const { return maxColumn_; }

    // The value of cell (row, column), both counted from 1; null when empty.
    const ravk::Value &cell(int row, int column) const;

private:
    friend Sheet detail::parseSheet(const std::string &, const std::string &,
                                    const std::vector<std::string> &, const Limits &);
    using Key = std::uint64_t;                       // row * 2^16 + column
    std::vector<std::pair<Key, ravk::Value>> cells_; // sorted by key
    int maxRow_ = 0;
    int maxColumn_ = 0;
};

class RAVK_EXPORT Workbook {
public:
    // Opens the workbook file at `path`: reads its parts, the sheet list and
    // the shared strings. Error when the file cannot be read as a workbook.
    explicit Workbook(const std::string &path, const Limits &limits = {});

    // The same for a workbook held in memory; `label` names it in errors.
    static Workbook fromBuffer(const std::string &data, const std::string &label = "<memory>",
                               const Limits &limits = {});

    // Sheet names in workbook order.
    std::vector<std::string> sheetNames() const;

    // The sheet named exactly `name`, read afresh from its part.
    // ravk::KeyError when no sheet has that name; Error when its part cannot
    // be read.
    Sheet sheet(const std::string &name) const;

private:
    struct Source;
    Workbook(const Source &source, const Limits &limits);

    std::string label_;
    Limits limits_;
    std::vector<std::pair<std::string, std::string>> sheets_;     // name, part name
    std::vector<std::pair<std::string, std::string>> sheetParts_; // part name, XML
    std::vector<std::string> sharedStrings_;
};

} // namespace xlsx
