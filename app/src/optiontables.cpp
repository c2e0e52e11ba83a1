// The fillers of the path tables: executables page, software-directory page,
// the anti-kill page's two tabs and the main window's executables table.
#include "frommain.h"

#include "labelbox.h"
#include "rowtemplate.h"

#include <vector>

using namespace wardenapp;

void FromMain::addBox(QTableWidget *table, int row, int column, const char *label,
                      ravk::Value value, Handler handler, bool ticked) {
    LabelBox *box = placeBox(table, row, column, label, std::move(value), this);
    // Ticked before the handler is connected: the entry is in the list already.
    if (ticked)
        box->setChecked(true);
    connect(box, &QCheckBox::stateChanged, this, handler);
}

// The page shows what its selection list holds (matchSelection), so that
// what is on screen is what goes into the module.
void FromMain::fillPathRows(QTableWidget *table, std::initializer_list<int> widths,
                            const char *context, const char *label, Handler handler,
                            const ravk::Value &data, ravk::Value &selection, bool centred) {
    const ravk::Value &rows = ravk::list(data);
    const int n = static_cast<int>(rows.size());
    const std::vector<bool> ticked = matchSelection(rows, selection);

    FillingTable filling(table);
    prepareRows(table, 2, widths, n);
    if (centred)
        centerRows(table, n);
    for (int r = 0; r < n; ++r) {
        setRowText(table, r, 0, context, rows[r]);
        addBox(table, r, 1, label, rows[r], handler, ticked[r]);
    }
}

void FromMain::exec_tabledata(const ravk::Value &data) {
    fillPathRows(fromexec->tableWidget, {735, 100}, "allowkill_tableWidget", "execlabel",
                 &FromMain::addexeclabel, ravk::at(data, "soft_exec_file"), execprocess, true);
}

void FromMain::softdir_tabledata(const ravk::Value &data) {
    fillPathRows(fromsoftdir->tableWidget, {735, 100}, "tableWidget", "softdirlabel",
                 &FromMain::addsoftdirlabel, data, softdir_protect, true);
}

void FromMain::prkill_tabledata(const ravk::Value &data) {
    fillPathRows(fromprkill->prkill_tableWidget_2, {750, 100}, "prkill_tableWidget", "prkilllabel",
                 &FromMain::addprkilllabel, data, prkillprocess, false);
}

void FromMain::allowkill_tabledata(const ravk::Value &data) {
    fillPathRows(fromprkill->allowkill_tableWidget_2, {750, 100}, "allowkill_tableWidget",
                 "allowkilllabel", &FromMain::addallowkilllabel, data, allowkillprocess, false);
}

void FromMain::execfile_tabledata(const ravk::Value &data) {
    const ravk::Value &rows = ravk::list(data);
    const int n = static_cast<int>(rows.size());
    prepareRows(tableWidget, 1, {875}, n);
    for (int r = 0; r < n; ++r)
        setRowText(tableWidget, r, 0, "allowkill_tableWidget", rows[r]);
    centerRows(tableWidget, n);
}
