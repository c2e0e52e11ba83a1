#include "rowtemplate.h"

#include "labelbox.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <unordered_map>

namespace wardenapp {

FillingTable::FillingTable(QTableWidget *table)
    : table_(table), visible_(table->viewport()->isVisibleTo(table)) {
    table_->viewport()->hide();
}

FillingTable::~FillingTable() {
    table_->doItemsLayout();
    table_->viewport()->setVisible(visible_);
}

std::string textForm(const ravk::Value &v) {
    if (v.is_string())
        return v.get<std::string>();
    return v.dump();
}

std::vector<bool> matchSelection(const ravk::Value &rows, ravk::Value &selection) {
    std::unordered_map<std::string, std::vector<std::size_t>> unmatched;
    for (std::size_t i = selection.size(); i-- > 0;)
        unmatched[selection[i].dump()].push_back(i);
    std::vector<bool> ticked(rows.size(), false);
    std::vector<bool> shown(selection.size(), false);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const auto match = unmatched.find(rows[r].dump());
        if (match != unmatched.end() && !match->second.empty()) {
            shown[match->second.back()] = true;
            match->second.pop_back();
            ticked[r] = true;
        }
    }
    ravk::Value kept = ravk::Value::array();
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (shown[i])
            kept.push_back(selection[i]);
    selection = std::move(kept);
    return ticked;
}

namespace {

// Destroys the boxes of the last column now. Left in place, each would be
// scheduled for deletion as its row goes or a new box replaces it, and would
// go only after the new boxes exist: the allocator then splits the memory of
// every refill into ever smaller pieces, and each refill gets slower.
void dropBoxes(QTableWidget *table) {
    const int column = table->columnCount() - 1;
    for (int r = 0; r < table->rowCount(); ++r)
        if (QWidget *box = table->cellWidget(r, column)) {
            table->removeCellWidget(r, column);
            delete box;
        }
}

} // namespace

void prepareRows(QTableWidget *table, int columns, std::initializer_list<int> widths, int n) {
    int column = 0;
    for (int width : widths)
        table->horizontalHeader()->resizeSection(column++, width);
    dropBoxes(table);
    table->setRowCount(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c)
            table->setItem(r, c, new QTableWidgetItem());
    {
        // Told of each new header item alone, the vertical header lays itself
        // out again every time; it is told once of the whole range instead.
        const QSignalBlocker quiet(table->model());
        for (int r = 0; r < n; ++r)
            table->setVerticalHeaderItem(r, new QTableWidgetItem());
    }
    if (n > 0)
        emit table->model()->headerDataChanged(Qt::Vertical, 0, n - 1);
}

void setRowText(QTableWidget *table, int row, int column, const char *context,
                const ravk::Value &v) {
    const std::string text = textForm(v);
    table->item(row, column)->setText(QCoreApplication::translate(context, text.c_str()));
}

LabelBox *placeBox(QTableWidget *table, int row, int column, const char *name, ravk::Value value,
                   QWidget *parent) {
    auto *box = new LabelBox(name, std::move(value), parent);
    // The table gives the box its cell's geometry, so showing it need not
    // size it to its size hint first.
    box->resize(table->columnWidth(column), table->rowHeight(row));
    // Polished before the table takes it over, the box is restyled once for
    // the table's style sheet and keeps what that works out; polished only
    // when first shown, it would have the style sheet applied twice.
    box->ensurePolished();
    table->setCellWidget(row, column, box);
    return box;
}

void centerRows(QTableWidget *table, int n) {
    static const QString centered = QStringLiteral("text-align: center;");
    if (n > 0 && table->styleSheet() != centered)
        table->setStyleSheet(centered);
}

} // namespace wardenapp
