// The fillers of the path tables: executables page, software-directory page,
// the anti-kill page's two tabs and the main window's executables table.
#include "frommain.h"

#include "labelbox.h"
#include "rowtemplate.h"

#include <string>
#include <unordered_map>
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

// The page shows what its selection list holds, so that what is on screen is
// what goes into the module: each entry of `selection` ticks one row of equal
// value (an entry held twice ticks two such rows), and entries for which the
// page has no row any more (an executable no longer chosen) leave the list.
void FromMain::fillPathRows(QTableWidget *table, std::initializer_list<int> widths,
                            const char *context, const char *label, Handler handler,
                            const ravk::Value &data, ravk::Value &selection, bool centred) {
    const ravk::Value &rows = ravk::list(data);
    const int n = static_cast<int>(rows.size());
    std::unordered_map<std::string, std::vector<std::size_t>> unmatched;
    for (std::size_t i = selection.size(); i-- > 0;)
        unmatched[selection[i].dump()].push_back(i);
    std::vector<bool> shown(selection.size(), false);

    FillingTable filling(table);
    prepareRows(table, 2, widths, n);
    if (centred)
        centerRows(table, n);
    for (int r = 0; r < n; ++r) {
        setRowText(table, r, 0, context, rows[r]);
        const auto match = unmatched.find(rows[r].dump());
        const bool ticked = match != unmatched.end() && !match->second.empty();
        if (ticked) {
            shown[match->second.back()] = true;
            match->second.pop_back();
        }
        addBox(table, r, 1, label, rows[r], handler, ticked);
    }
    ravk::Value kept = ravk::Value::array();
    for (std::size_t i = 0; i < selection.size(); ++i)
        if (shown[i])
            kept.push_back(selection[i]);
    selection = std::move(kept);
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
