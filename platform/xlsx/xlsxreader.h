// Reader of Office Open XML (.xlsx) workbooks: opens a workbook by path,
// looks a sheet up by its exact name, and gives the sheet's highest used row
// and column and each cell's value.
//
// A workbook is outside input. Its parts are expanded into memory under the
// caps of Limits, each part's XML must be UTF-8 within the shape caps of
// Limits and carry no DTD, and every cell reference must lie within the
// sheet limits; anything else fails with xlsx::Error. The reader never
// writes anything.
#pragma once

#include <ravk/values.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xlsx {

// Sheet limits of the file format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// Caps that keep a hostile workbook in bounded memory and time: any
// workbook is read or refused within 10 s of CPU and 512 MiB (the worst
// cases are recorded with bench_package_worst). A catalogue workbook holds
// a few hundred rows of six columns in some 100 KiB of XML; the caps still
// read a 100,000-row catalogue (openpyxl writes it in 37 MiB of XML).
struct Limits {
    // A workbook has tens of zip entries, yet the zip reader takes in the
    // whole directory before it gives the first one, at some 150 bytes of
    // memory and 1 µs an entry: the entries are counted first, at most 4,096.
    std::size_t entries = 4096;
    // The XML parser takes up to some 50 ns a byte, so the parts together
    // stay at 64 MiB, one part at 48 MiB.
    std::size_t partBytes = std::size_t{48} << 20;  // one expanded part
    std::size_t totalBytes = std::size_t{64} << 20; // all expanded parts together
    std::size_t ratio = 100;                        // expanded bytes per byte of the file,
    std::size_t ratioFloor = std::size_t{16} << 20; // enforced beyond this many bytes
    // Within the byte caps a few bytes per item can still stand for tens of
    // millions of shared strings or cells, each costing far more in memory
    // than in the file, so their numbers are capped too: a sheet's used
    // range (rows x columns), the cells it lists, and the shared strings,
    // each at 1,048,576.
    std::int64_t usedCells = std::int64_t{1} << 20;
    std::size_t sharedStrings = std::size_t{1} << 20;
    // Each part's XML is checked before it is parsed, as the parser's work
    // or memory grows faster than the file with each of these: elements
    // nested 64 deep, 64 attributes of one element (each is compared with
    // the others), 32 namespace declarations in scope (each name is looked
    // up among them), 1 MiB in one tag or between two tags. Office suites
    // write about a dozen levels, some 20 attributes, 15 declarations and
    // cells of at most 32,767 characters.
    int depth = 64;
    int attributes = 64;
    int namespaces = 32;
    std::size_t pieceBytes = std::size_t{1} << 20;
    // The text a reading keeps: 32 MiB of shared strings together, and 32
    // MiB in the texts of a sheet's cells, a shared string counted in every
    // cell that shows it (it is held once, but callers copy each cell's
    // value). A 100,000-row catalogue shows some 6 MiB.
    std::size_t textBytes = std::size_t{32} << 20;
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
// The shared strings of a workbook as cell values, held by the workbook and
// by each sheet read from it.
using SharedStrings = std::shared_ptr<const std::vector<ravk::Value>>;
Sheet parseSheet(const std::string &xml, const std::string &where,
                 const SharedStrings &sharedStrings, const Limits &limits);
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
                                    const detail::SharedStrings &, const Limits &);
    using Key = std::uint64_t; // row * 2^16 + column
    // A cell's value is its own or a shared string, which every cell that
    // shows it refers to rather than copies.
    struct Cell {
        Key key;
        std::uint32_t index; // in values_, or in the shared strings
        bool shared;
    };
    std::vector<Cell> cells_; // sorted by key
    std::vector<ravk::Value> values_;
    detail::SharedStrings sharedStrings_;
    int maxRow_ = 0;
    int maxColumn_ = 0;
};

// An open workbook. Copies share its one reading: the sheets of a workbook
// are read by several readers without opening the file again.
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
    // be read or is no worksheet (a chart sheet, or another part of the
    // workbook).
    Sheet sheet(const std::string &name) const;

private:
    struct Source;
    struct Contents;
    Workbook(const Source &source, const Limits &limits);

    std::shared_ptr<const Contents> contents_;
};

} // namespace xlsx
