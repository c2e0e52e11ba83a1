// Package import with the progress window and its seconds counter.
#include "frommain.h"

#include "faultrecord.h"

#include <journal.h>

#include <QTableWidget>
#include <QTimer>

namespace {

// Closes the progress window when the import ends, whichever way it ends.
struct CloseOnExit {
    QWidget *window;
    ~CloseOnExit() { window->close(); }
};

} // namespace

// A failed import leaves the package, its selections and pages as they were
// and ends with warning 3, after the records that name its cause.
void FromMain::package_import() try {
    task_worker_2();
    CloseOnExit closeTip{fromtip};
    const QString path = frompexcel->filedir;
    bool imported = false;
    try {
        const std::optional<ravk::Value> packinfo = frompexcel->importexcel(path);
        fromtip->close();
        if (!packinfo) {
            journal::errorlog("upload soft package is null! list info TypeError");
        } else if (ravk::list(ravk::at(*packinfo, "soft_exec_file")).empty()) {
            journal::errorlog("soft package, Can't find soft_exec_file eq 0");
        } else {
            takePackage(*packinfo, path);
            imported = true;
        }
    } catch (const ravk::TypeError &) {
        journal::errorlog("upload soft package is null! list info TypeError");
    }
    if (!imported)
        tipwaring(Warning::NoPackage);
} catch (...) {
    wardenapp::recordFault(std::current_exception());
    warnAtEnd(Warning::NoPackage);
}

void FromMain::takePackage(const ravk::Value &packinfo, const QString &path) {
    ravk::Value dirs = ravk::list(ravk::at(packinfo, "softdir_t"));
    startSelection();
    showexec(packinfo);
    softdir = std::move(dirs);
    importedfile = path;
}

void FromMain::startSelection() {
    execprocess = ravk::Value::array();
    prkillprocess = ravk::Value::array();
    allowkillprocess = ravk::Value::array();
    softdir_protect = ravk::Value::array();
    mgzylabel = ravk::Value::array();
    tableWidget->setRowCount(0);
    // A box left on these pages would put the earlier package's path into
    // the new package's module. Shown again, they offer the new package's.
    const ravk::Value none = ravk::Value::array();
    prkill_tabledata(none);
    allowkill_tabledata(none);
    softdir_tabledata(none);
    fromprkill->close();
    fromsoftdir->close();
    // The resources and the backup path were chosen for the earlier product:
    // with their windows closed, nothing would show that they still count.
    frombaseline->tableWidget_excel->setRowCount(0);
    frombaseline->close();
    clearBackupPath();
    fromprotect->close();
}

void FromMain::task_worker_2() {
    frompexcel->close();
    showtip();
}

void FromMain::showtip() {
    intervalnum = 0;
    fromtip->show();
    if (!timer) {
        timer = new QTimer(this);
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, &FromMain::clock);
    }
    timer->start();
}

void FromMain::clock() try {
    fromtip->lcdNumber->display(intervalnum);
    intervalnum += 1;
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::showexec(const ravk::Value &packinfo) {
    fromexec->show();
    exec_tabledata(packinfo);
    journal::log("import exec_tabledata success");
}
