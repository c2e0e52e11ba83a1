// The option buttons' presenters and the two submit operations.
#include "frommain.h"

#include "faultrecord.h"

#include <journal.h>

// With the placeholder text still chosen, there is no platform. Each showing resets the resource
// ticks before the table is refilled for the chosen system.
void FromMain::showbaseline() try {
    const QString system = comboBox_system->currentText();
    if (system == QStringLiteral("请选择")) {
        tipwaring(Warning::NoPlatform);
        return;
    }
    frombaseline->show();
    mgzylabel = ravk::Value::array();
    baseline_tabledata(system.toStdString());
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::showprkill() try {
    // Both tabs offer only the ticked executables, and filling them drops the anti-kill ticks of
    // executables no longer ticked.
    if (execprocess.empty()) {
        tipwaring(Warning::NoPackageList);
        return;
    }
    prkill_tabledata(execprocess);
    allowkill_tabledata(execprocess);
    journal::log("import prkill_tabledata and allowkill_tabledata success");
    fromprkill->show();
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::showsoftdir() try {
    // The rows come from the package's directories, yet the page opens only once an executable is
    // ticked.
    if (execprocess.empty()) {
        tipwaring(Warning::NoPackageList);
        return;
    }
    softdir_tabledata(softdir);
    journal::log("show softdir gui success");
    fromsoftdir->show();
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::softlist_exec() try {
    fromexec->close();
    // The warning does not stop the refill: an empty list leaves the main table with no rows.
    if (execprocess.empty())
        tipwaring(Warning::NoPackage);
    execfile_tabledata(execprocess);
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::showprotect() try {
    // The typed path is kept until a generation request clears it.
    protectdir = fromprotect->lineEdit_path->text();
    fromprotect->close();
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}
