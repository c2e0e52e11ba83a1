// Reading a worksheet part into its cell values.
#include "parts.h"
#include "sharedstrings.h"
#include "xlsxreader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace xlsx {
namespace {

using Key = std::uint64_t;

// Packs a position into one sortable key, row in the high bits and column in the low 16, so key
// order is row-major. For example, row 3, column 2 gives 3 × 65,536 + 2 = 196,610, which sorts
// before row 4, column 1. Columns must stay below 65,536 or they would spill into the row bits.
Key keyOf(int row, int column) {
    return (static_cast<Key>(row) << 16) | static_cast<Key>(column);
}

// A single default value, built once, so that cell() can return a reference even for a position
// that holds nothing.
const ravk::Value &emptyValue() {
    static const ravk::Value empty;
    return empty;
}

struct CellRef {
    int row = 0;
    int column = 0;
};

// "B12" into row 12, column 2; a reference outside the sheet limits or of
// another shape fails.
CellRef parseRef(const QString &ref, const detail::XmlPart &part) {
    CellRef out;
    int i = 0;
    const int n = ref.size();
    // Reads at most four letters, in either case, as a bijective base-26 number: "AB" gives 1 × 26
    // + 2 = 28. The cap keeps the column far from int overflow, and a fifth letter leaves i short
    // of n, so the reference fails.
    for (; i < n && i < 4; ++i) {
        const ushort u = ref.at(i).toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        out.column = out.column * 26 + (u - 'A' + 1);
    }
    const int letters = i;
    // Reads at most nine digits after the letters, so the row cannot overflow an int. A tenth
    // digit likewise leaves trailing characters.
    for (; i < n && i - letters < 9; ++i) {
        const ushort u = ref.at(i).unicode();
        if (u < '0' || u > '9')
            break;
        out.row = out.row * 10 + (u - '0');
    }
    // Fails when there are no letters, no digits, characters after the digits, or a leading zero
    // in the row, as in "A0" or "A07".
    if (letters == 0 || i == letters || i != n || ref.at(letters) == '0')
        part.fail("malformed cell reference \"" + detail::toStd(ref) + "\"");
    if (out.column > kMaxColumns || out.row > kMaxRows)
        part.fail("cell reference " + detail::toStd(ref) +
                  " lies beyond the sheet limits (1,048,576 rows, 16,384 columns)");
    return out;
}

// toLongLong rejects anything that is not an integer. The two range checks then make the narrowing
// to int below lossless.
int parseRowNumber(const QString &r, const detail::XmlPart &part) {
    bool ok = false;
    const long long row = r.toLongLong(&ok);
    if (!ok || row < 1)
        part.fail("malformed row number \"" + detail::toStd(r) + "\"");
    if (row > kMaxRows)
        part.fail("row " + detail::toStd(r) + " lies beyond the sheet limit of 1,048,576 rows");
    return static_cast<int>(row);
}

// A number cell: integral numbers as integers, others as floating point.
ravk::Value parseNumber(const QString &text, const detail::XmlPart &part) {
    // Tries the whole text as an integer first: "42" returns 42. Text like "1e3", or an integer
    // too large for long long, falls through to the floating-point parse.
    const std::string s = text.toStdString();
    const char *first = s.data();
    const char *last = s.data() + s.size();
    long long whole = 0;
    auto [p, ec] = std::from_chars(first, last, whole);
    if (ec == std::errc() && p == last)
        return whole;
    double x = 0;
    // from_chars accepts "inf" and "nan", so isfinite is what turns those away. Leading spaces
    // were already trimmed by the caller.
    auto [q, ec2] = std::from_chars(first, last, x);
    if (ec2 != std::errc() || q != last || !std::isfinite(x))
        part.fail("malformed number \"" + s + "\"");
    // Integral doubles up to 2^53, where doubles still hold every integer exactly, come back as
    // integers: "1e3" gives 1000, while "2.5" stays a double.
    if (std::trunc(x) == x && std::fabs(x) <= 9007199254740992.0)
        return static_cast<long long>(x);
    return x;
}

// A cell's value as read: its own, or the shared string of that index.
struct CellValue {
    // The cell's own value; it is null when the cell is empty or holds a shared string.
    ravk::Value own;
    // Set only for a non-empty shared string, so the text stays in the table instead of being
    // copied into the sheet.
    std::optional<std::uint32_t> shared;
};

// The value of the cell element under the reader: its type attribute says
// how to read its <v> or inline text. The texts it shows are spent from
// `text`.
CellValue readCell(detail::XmlPart &part, const std::vector<ravk::Value> &sharedStrings,
                   detail::TextBudget &text, const Limits &limits) {
    const QString type = part.attribute(QLatin1String("t"));
    // These types keep the text of <v> as it stands, without parsing it.
    const bool textType =
        type == QLatin1String("str") || type == QLatin1String("e") || type == QLatin1String("d");
    std::string v;
    bool hasV = false;
    std::string inlineText;
    // Stops at this cell's own end tag, since <c> elements do not nest.
    while (part.next() && !part.isEnd(QLatin1String("c"))) {
        if (part.isStart(QLatin1String("v"))) {
            // A number, boolean or index is short; a text counts as text.
            v.clear();
            // Only text types may be as long as the remaining budget allows; numbers, booleans and
            // indexes are capped at pieceBytes. When a text is too long, the failure is reported
            // as the budget being exceeded; exceeded never returns.
            if (!part.appendText(v, textType ? text.left() : limits.pieceBytes)) {
                if (textType)
                    text.exceeded(part);
                part.fail("a cell value of more than " + detail::mib(limits.pieceBytes));
            }
            hasV = true;
        } else if (part.isStart(QLatin1String("is"))) {
            // readStringItem checks the budget but spends nothing, so the spending happens below,
            // and only when the type is inlineStr. An <is> under any other type is read and then
            // dropped.
            inlineText = detail::readStringItem(part, QLatin1String("is"), text);
        } else if (part.isStart(QLatin1String("f")) || part.isStart(QLatin1String("extLst"))) {
            // Skipped whole, so that children nested in them are never taken for this cell's <v>
            // or <is>.
            part.skipElement();
        }
    }
    if (type == QLatin1String("inlineStr")) {
        text.spend(inlineText.size(), part);
        return {detail::textValue(std::move(inlineText)), {}};
    }
    // A cell with no <v>, or an empty one, is empty whatever its type. parseSheet does not store
    // such cells.
    if (!hasV || v.empty())
        return {};
    if (textType) {
        text.spend(v.size(), part);
        return {detail::textValue(std::move(v)), {}};
    }
    // Trimmed so that surrounding whitespace does not break the number, index or boolean parses.
    const QString value = QString::fromStdString(v).trimmed();
    if (type.isEmpty() || type == QLatin1String("n"))
        return {parseNumber(value, part), {}};
    if (type == QLatin1String("s")) {
        bool ok = false;
        const unsigned long index = value.toULong(&ok);
        // toULong fails on a negative or non-numeric index; the size check covers a number past
        // the table's end.
        if (!ok || index >= sharedStrings.size())
            part.fail("shared string " + v + " does not exist");
        const ravk::Value &shared = sharedStrings[index];
        // textValue makes empty texts null, so a reference to an empty shared string is an empty
        // cell.
        if (shared.is_null())
            return {};
        // Every reference spends the string's length, so a sheet that repeats one large shared
        // string hits the budget as if it had copied the text.
        text.spend(shared.get_ref<const std::string &>().size(), part);
        return {ravk::Value(), static_cast<std::uint32_t>(index)};
    }
    if (type == QLatin1String("b")) {
        if (value == QLatin1String("1") || value == QLatin1String("true"))
            return {true, {}};
        if (value == QLatin1String("0") || value == QLatin1String("false"))
            return {false, {}};
        part.fail("malformed boolean \"" + v + "\"");
    }
    // fail never returns, so the function cannot run off its end.
    part.fail("unknown cell type \"" + detail::toStd(type) + "\"");
}

} // namespace

const ravk::Value &Sheet::cell(int row, int column) const {
    // cells_ is sorted by key without duplicates, which parseSheet guarantees, so a binary search
    // finds the position or shows that it is empty.
    const Key key = keyOf(row, column);
    auto it = std::lower_bound(cells_.begin(), cells_.end(), key,
                               [](const Cell &cell, Key k) { return cell.key < k; });
    if (it == cells_.end() || it->key != key)
        return emptyValue();
    // A shared cell's index points into the shared-string table; any other cell's index points
    // into values_.
    return it->shared ? (*sharedStrings_)[it->index] : values_[it->index];
}

namespace detail {

Sheet parseSheet(const std::string &xml, const std::string &where,
                 const SharedStrings &sharedStrings, const Limits &limits) {
    XmlPart part(xml, where, limits);
    TextBudget text(limits.textBytes, "the sheet's cells show");
    Sheet sheet;
    // Kept so that cell() can later resolve shared indexes against the same table.
    sheet.sharedStrings_ = sharedStrings;
    bool inData = false;
    int row = 0;
    int column = 0;
    // The content type says what the part is; its root says so too, or the
    // part is another one (the workbook's own, say) named a worksheet.
    if (part.next() && !part.isStart(QLatin1String("worksheet")))
        part.fail("the part holds <" + part.name() + ">, not a worksheet");
    while (part.next()) {
        if (!inData) {
            // Only elements between <sheetData> and its end tag are cells; everything else is
            // passed over.
            inData = part.isStart(QLatin1String("sheetData"));
        } else if (part.isEnd(QLatin1String("sheetData"))) {
            inData = false;
        } else if (part.isStart(QLatin1String("row"))) {
            // Rows and cells may leave out their position: they follow the previous one.
            const QString r = part.attribute(QLatin1String("r"));
            // A row without r follows the previous one, so the first such row becomes 1.
            row = r.isEmpty() ? row + 1 : parseRowNumber(r, part);
            // Needed because the implicit row + 1 is never checked by parseRowNumber.
            if (row > kMaxRows)
                part.fail("row " + std::to_string(row) + " lies beyond the sheet limits");
            // Reset so that the first cell of the row without r lands in column 1.
            column = 0;
        } else if (part.isStart(QLatin1String("c")) && row > 0) {
            const QString r = part.attribute(QLatin1String("r"));
            CellRef ref{row, column + 1};
            if (!r.isEmpty())
                ref = parseRef(r, part);
            // Catches an implicit column + 1 that steps past the limit; parseRef checks only
            // explicit references.
            if (ref.column > kMaxColumns)
                part.fail("a cell lies beyond the sheet limit of 16,384 columns");
            column = ref.column;
            CellValue value = readCell(part, *sharedStrings, text, limits);
            // Empty cells are neither stored nor counted against usedCells.
            if (!value.shared && value.own.is_null())
                continue;
            // Distinct cells stay within the used range; more means repeats.
            if (static_cast<std::int64_t>(sheet.cells_.size()) == limits.usedCells)
                part.fail("the sheet lists more than " + std::to_string(limits.usedCells) +
                          " cells");
            const Key key = keyOf(ref.row, ref.column);
            if (value.shared) {
                // Shared cells store the table index directly, so they add nothing to values_.
                sheet.cells_.push_back({key, *value.shared, true});
            } else {
                sheet.cells_.push_back(
                    {key, static_cast<std::uint32_t>(sheet.values_.size()), false});
                sheet.values_.push_back(std::move(value.own));
            }
            // The used range runs from A1 to the largest row and column that hold a value.
            sheet.maxRow_ = std::max(sheet.maxRow_, ref.row);
            sheet.maxColumn_ = std::max(sheet.maxColumn_, ref.column);
        }
    }
    // Computed in 64 bits because the product can exceed an int: 1,048,576 rows times 16,384
    // columns is about 1.7 × 10^10.
    if (static_cast<std::int64_t>(sheet.maxRow_) * sheet.maxColumn_ > limits.usedCells)
        throw Error(where + ": the sheet's used range of " + std::to_string(sheet.maxRow_) +
                    " rows and " + std::to_string(sheet.maxColumn_) + " columns exceeds " +
                    std::to_string(limits.usedCells) + " cells");

    // Writers list cells in order; if one did not, sort, and let the last
    // of two cells at the same place win.
    auto &cells = sheet.cells_;
    // The sort is stable, so cells at the same key keep document order, and the loop below can
    // keep the later one.
    const auto byKey = [](const Sheet::Cell &a, const Sheet::Cell &b) { return a.key < b.key; };
    if (!std::is_sorted(cells.begin(), cells.end(), byKey))
        std::stable_sort(cells.begin(), cells.end(), byKey);
    // out is one past the last kept cell. A cell with the same key as that one overwrites it; any
    // other cell is moved to out. For keys [5, 5, 7], the second 5 replaces the first and 7 moves
    // to slot 1, leaving two cells.
    auto out = cells.begin();
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        if (out != cells.begin() && std::prev(out)->key == it->key)
            *std::prev(out) = *it;
        else if (out++ != it)
            *std::prev(out) = *it;
    }
    cells.erase(out, cells.end());
    return sheet;
}

} // namespace detail
} // namespace xlsx
