// The main window controller: builds every window once, wires the buttons
// and menu actions, owns the user's selections and runs the package import,
// the page presenters, the input check and the generation request.
#pragma once

#include "frompackage.h"
#include "windows.h"

#include <ravk/values.h>

#include <QString>
#include <QWidget>
#include <memory>
#include <ui_mainwindow.h>
#include <vector>

class QTimer;
class QTableWidget;

// The codes of the warning box, each naming its text.
enum class Warning : int {
    IncompleteOrNoResource = 1, // "信息填写不全或未选择敏感资源！"
    CompileFailed = 2,          // "SE策略编译失败!"
    NoPackage = 3,              // "未选择软件包或数据导入失败!"
    Incomplete = 4,             // "信息填写不全! "
    NameFormat = 5,             // "软件名称格式有误, 请重新输入! "
    NoPackageList = 6,          // "未导入软件包列表! "
    NoPlatform = 7,             // "未选择操作系统平台! "
    NoCategory = 8,             // "未选择软件类型! "
    BackupPathFormat = 9,       // "保护目录格式错误! "
};

class FromMain : public QWidget, public Ui_MainWindow {
    Q_OBJECT
public:
    FromMain();
    ~FromMain() override;
    void center();

    // Message boxes chosen by code (warning box "警告", information box "提示").
    void tipwaring(Warning msg);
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
    // lists of executables, anti-kill choices, protected directories and
    // sensitive resources are emptied, and so are the main window's
    // executables table and the backup path; the anti-kill,
    // software-directory and sensitive-resource pages are emptied and
    // closed, and so is the backup-directory window.
    void startSelection();

    // "kill", "nokill" or "prkill" for the anti-kill selections.
    static std::string process_status(const ravk::Value &prkill, const ravk::Value &allowkill);

    // Sub-windows, created once and kept until the process ends (owned by
    // windows_).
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
    // The package file of the last import that found executables: the input
    // check and the generation request read it, whatever the dialog shows now.
    QString importedfile;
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
    // The 20-key policy description of a generation request.
    ravk::Value buildSoftdict(const ravk::Value &packinfo) const;
    // Its package name (secpname): vendor, category, package name and
    // version joined with "_".
    std::string packageName(const ravk::Value &packinfo) const;

    // Takes over the map of the package file at `path`, which lists
    // executables: a new selection, the executables page, the directories,
    // and the file that the check and the generation read. What it takes
    // over is checked first, so that a map it cannot take changes nothing.
    void takePackage(const ravk::Value &packinfo, const QString &path);

    // The anti-kill lists keep only executables that are still chosen.
    void keepKillersChosen();

    // The first ticked path that the package map does not offer, or none.
    const ravk::Value *strayTick(const ravk::Value &packinfo) const;

    // Shows warning `msg` where a failure is already being handled.
    void warnAtEnd(Warning msg) noexcept;
    // Warning 2 and the backup path cleared: the end of a request that failed.
    void endFailedRequest() noexcept;
    void clearBackupPath() noexcept;

    // Creates a sub-window owned by the controller.
    template <class Window> Window *makeWindow();
    // The sub-windows have no parent; held here, they go with the controller,
    // also when its constructor fails half-way.
    std::vector<std::unique_ptr<QWidget>> windows_;

    using Handler = void (FromMain::*)(int);
    void fillPathRows(QTableWidget *table, std::initializer_list<int> widths, const char *context,
                      const char *label, Handler handler, const ravk::Value &data,
                      ravk::Value &selection, bool centred);
    void addBox(QTableWidget *table, int row, int column, const char *label, ravk::Value value,
                Handler handler, bool ticked = false);
    void toggle(ravk::Value &list, int state);
};
