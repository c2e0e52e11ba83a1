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

void FromMain::package_import() try {
    task_worker_2();
    CloseOnExit closeTip{fromtip};
    try {
        const std::optional<ravk::Value> packinfo = frompexcel->importexcel();
        fromtip->close();
        if (!packinfo) {
            journal::errorlog("upload soft package is null! list info TypeError");
            return;
        }
        if (!ravk::list(ravk::at(*packinfo, "soft_exec_file")).empty()) {
            startSelection();
            showexec(*packinfo);
            softdir = ravk::at(*packinfo, "softdir_t");
        } else {
            journal::errorlog("soft package, Can't find soft_exec_file eq 0");
        }
    } catch (const ravk::TypeError &) {
        journal::errorlog("upload soft package is null! list info TypeError");
    }
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromMain::startSelection() {
    execprocess = ravk::Value::array();
    prkillprocess = ravk::Value::array();
    allowkillprocess = ravk::Value::array();
    softdir_protect = ravk::Value::array();
    tableWidget->setRowCount(0);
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
