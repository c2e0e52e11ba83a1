// The steps by which every option table is filled: one row per value, blank
// row headers, the value's text in column 0 and, on the pages, a check box in
// the last column that carries the row's value.
#pragma once

#include <ravk/values.h>

#include <initializer_list>
#include <string>
#include <vector>

class LabelBox;
class QTableWidget;
class QWidget;

namespace wardenapp {

// Hides a table's viewport while the table is filled and lays the rows out
// before showing it again: boxes placed, polished and moved in a visible
// viewport each make Qt work out what they cover of every other box, which
// grows with the square of the rows.
class FillingTable {
public:
    explicit FillingTable(QTableWidget *table);
    ~FillingTable();
    FillingTable(const FillingTable &) = delete;
    FillingTable &operator=(const FillingTable &) = delete;

private:
    QTableWidget *table_;
    bool visible_;
};

// A value as a cell shows it: a text unchanged, a number in digits, anything
// else in its JSON form.
std::string textForm(const ravk::Value &v);

// Which of `rows` the entries of `selection` tick: each entry ticks one row
// of equal value (an entry held twice ticks two such rows), earlier entries
// first. Entries for which there is no row leave `selection`, so that a page
// shows all that goes into the module.
std::vector<bool> matchSelection(const ravk::Value &rows, ravk::Value &selection);

// Column widths, row count `n` (surplus rows go, the others are overwritten;
// the boxes of the last column all go first), a new empty item in every cell
// and a new empty header item on every row.
void prepareRows(QTableWidget *table, int columns, std::initializer_list<int> widths, int n);

// The text of cell (row, column), through the translation call of `context`.
void setRowText(QTableWidget *table, int row, int column, const char *context,
                const ravk::Value &v);

// A new unticked box carrying `value` under `name`, made with `parent` and
// put into cell (row, column); the table takes it over.
LabelBox *placeBox(QTableWidget *table, int row, int column, const char *name, ravk::Value value,
                   QWidget *parent);

// The pages' "text-align: center;" style sheet for a fill of `n` rows. A
// style sheet change repolishes every cell widget, so it is set once, before
// the boxes are placed, and only when the table does not have it already.
void centerRows(QTableWidget *table, int n);

} // namespace wardenapp
