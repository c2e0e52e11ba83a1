// The main window controller: builds every window once, wires the buttons
// and menu actions, owns the user's selections and runs the package import,
// the page presenters, the input check and the generation request.
#pragma once

#include "frompackage.h"
#include "windows.h"

#include <ravk/values.h>

#include <QString>
#include <QWidget>
#include <ui_mainwindow.h>

class QTimer;
class QTableWidget;

class FromMain : public QWidget, public Ui_MainWindow {
    Q_OBJECT
public:
    FromMain();
    ~FromMain() override;
    void center();

    // Message boxes chosen by code (warning box "警告", information box "提示").
    void tipwaring(int msg);
    void tipsuccess(int msg, const QString &info = QString());

    // Package import helpers.
    void task_worker_2();
    void showtip();
    void showexec(const ravk::Value &packinfo);

    // The ordered input check before a generation request.
    bool infocheck();

    // Table fillers.
    void exec_tabledata(const ravk::Value &data);
    void softdir_tabledata(const ravk::Value &data);
    void execfile_tabledata(const ravk::Value &data);
    void prkill_tabledata(const ravk::Value &data);
    void allowkill_tabledata(const ravk::Value &data);
    void baseline_tabledata(const std::string &system);

    // A package import that found executables starts a new selection: the
    // lists of executables, anti-kill choices and protected directories are
    // emptied, and so is the main window's executables table.
    void startSelection();

    // "kill", "nokill" or "prkill" for the anti-kill selections.
    static std::string process_status(const ravk::Value &prkill, const ravk::Value &allowkill);

    // Sub-windows, created once and kept until the process ends.
    FromAbout *about = nullptr;
    FromPackage *frompexcel = nullptr;
    FromTip *fromtip = nullptr;
    FromBaseline *frombaseline = nullptr;
    FromExec *fromexec = nullptr;
    FromPrkill *fromprkill = nullptr;
    FromProtect *fromprotect = nullptr;
    FromSoftdir *fromsoftdir = nullptr;

    // Selection state.
    ravk::Value mgzylabel;
    ravk::Value prkillprocess;
    ravk::Value allowkillprocess;
    ravk::Value execprocess;
    QString protectdir;
    ravk::Value softdir;
    ravk::Value softdir_protect;
    int intervalnum = 0;
    QTimer *timer = nullptr;

public Q_SLOTS:
    void package_import();
    void clock();
    void showbaseline();
    void showprkill();
    void showsoftdir();
    void softlist_exec();
    void showprotect();
    void policymake();

    void addsoftdirlabel(int state);
    void addexeclabel(int state);
    void addallowkilllabel(int state);
    void addprkilllabel(int state);
    void addmgzylabel(int state);

private:
    // Warning 2 and the backup path cleared: the end of a request that failed.
    void endFailedRequest() noexcept;
    void clearBackupPath() noexcept;

    using Handler = void (FromMain::*)(int);
    void fillPathRows(QTableWidget *table, std::initializer_list<int> widths, const char *context,
                      const char *label, Handler handler, const ravk::Value &data,
                      ravk::Value &selection, bool centred);
    void addBox(QTableWidget *table, int row, int column, const char *label, ravk::Value value,
                Handler handler, bool ticked = false);
    void toggle(ravk::Value &list, int state);
};
