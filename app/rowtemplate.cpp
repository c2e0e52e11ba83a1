#include "rowtemplate.h"

#include "labelbox.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QTableWidget>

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

void prepareRows(QTableWidget *table, int columns, std::initializer_list<int> widths, int n) {
    int column = 0;
    for (int width : widths)
        table->horizontalHeader()->resizeSection(column++, width);
    table->setRowCount(n);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < columns; ++c)
            table->setItem(r, c, new QTableWidgetItem());
    for (int r = 0; r < n; ++r)
        table->setVerticalHeaderItem(r, new QTableWidgetItem());
}

void setRowText(QTableWidget *table, int row, int column, const char *context,
                const ravk::Value &v) {
    const std::string text = textForm(v);
    table->item(row, column)->setText(QCoreApplication::translate(context, text.c_str()));
}

LabelBox *placeBox(QTableWidget *table, int row, int column, const char *name, ravk::Value value,
                   QWidget *parent) {
    auto *box = new LabelBox(name, std::move(value), parent);
    table->setCellWidget(row, column, box);
    box->ensurePolished(); // now, while the table is hidden, not box by box on screen

    return box;
}

void centerRows(QTableWidget *table, int n) {
    static const QString centered = QStringLiteral("text-align: center;");
    if (n > 0 && table->styleSheet() != centered)
        table->setStyleSheet(centered);
}

} // namespace wardenapp
