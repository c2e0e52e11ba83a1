// The option buttons' presenters and the two submit operations.
#include "frommain.h"

#include "faultrecord.h"

#include <journal.h>

void FromMain::showbaseline() {
    wardenapp::guarded([&] {
        const QString system = comboBox_system->currentText();
        if (system == QStringLiteral("请选择")) {
            tipwaring(7);
            return;
        }
        frombaseline->show();
        mgzylabel = ravk::Value::array();
        baseline_tabledata(system.toStdString());
    });
}

void FromMain::showprkill() {
    wardenapp::guarded([&] {
        if (execprocess.empty()) {
            tipwaring(6);
            return;
        }
        prkill_tabledata(execprocess);
        allowkill_tabledata(execprocess);
        journal::log("import prkill_tabledata and allowkill_tabledata success");
        fromprkill->show();
    });
}

void FromMain::showsoftdir() {
    wardenapp::guarded([&] {
        if (execprocess.empty()) {
            tipwaring(6);
            return;
        }
        softdir_tabledata(softdir);
        journal::log("show softdir gui success");
        fromsoftdir->show();
    });
}

void FromMain::softlist_exec() {
    wardenapp::guarded([&] {
        fromexec->close();
        if (execprocess.empty())
            tipwaring(3);
        execfile_tabledata(execprocess);
    });
}

void FromMain::showprotect() {
    wardenapp::guarded([&] {
        protectdir = fromprotect->lineEdit_path->text();
        fromprotect->close();
    });
}
