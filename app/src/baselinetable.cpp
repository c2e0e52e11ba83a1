// The sensitive-resource table, filled from the chosen platform's catalogue.
#include "frommain.h"

#include "rowtemplate.h"

#include <get_json_data.h>

#include <algorithm>

using namespace wardenapp;

namespace {

// The selection entry of one catalogue row: its object kind mapped to its
// type label without line feeds, then "mgzy" mapped to the resource's file
// name; the empty map when the type label is not a text.
ravk::Value mgzylabelEntry(const ravk::Value &row) {
    ravk::Value entry = ravk::Value::object();
    const ravk::Value &label = row.at(4);
    if (!label.is_string())
        return entry;
    std::string value = label.get<std::string>();
    value.erase(std::remove(value.begin(), value.end(), '\n'), value.end());
    const ravk::Value &kind = row.at(2);
    if (kind.is_array() || kind.is_object())
        throw ravk::TypeError("unhashable object kind in a catalogue row: " + kind.dump());
    entry[textForm(kind)] = value;
    entry["mgzy"] = row.at(1);
    return entry;
}

} // namespace

void FromMain::baseline_tabledata(const std::string &system) {
    QTableWidget *table = frombaseline->tableWidget_excel;
    int r = 0;
    try {
        const ravk::Value rows = get_json_data(system);
        const int n = static_cast<int>(ravk::list(rows).size());
        FillingTable filling(table);
        prepareRows(table, 5, {100, 355, 100, 100, 100}, n);
        for (const ravk::Value &row : rows) {
            for (int c = 0; c < 4; ++c)
                setRowText(table, r, c, "tableWidget_excel", ravk::list(row).at(c));
            addBox(table, r, 4, "mgzylabel", mgzylabelEntry(row), &FromMain::addmgzylabel);
            ++r;
        }
    } catch (...) {
        // No row of an earlier fill may stay behind with its old tick while
        // mgzylabel is empty: keep only the rows completed by this fill.
        table->setRowCount(r);
        throw;
    }
}
