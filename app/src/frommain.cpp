#include "frommain.h"

#include "center.h"

#include <settings.h>

#include <QAbstractItemView>

FromMain::FromMain() : QWidget(nullptr) {
    setupUi(this);
    center();

    about = new FromAbout();
    about->label_version->setText(QString::fromStdString(settings::VERSION()));

    frompexcel = new FromPackage();
    connect(action_import_package, &QAction::triggered, frompexcel, &QWidget::show);
    connect(frompexcel->pushButton_package, &QPushButton::clicked, this, &FromMain::package_import);

    fromtip = new FromTip();

    frombaseline = new FromBaseline();
    connect(mgzy_pushButton, &QPushButton::clicked, this, &FromMain::showbaseline);
    connect(frombaseline->pushButton, &QPushButton::clicked, frombaseline, &QWidget::close);

    fromexec = new FromExec();
    connect(fromexec->exec_pushButton, &QPushButton::clicked, this, &FromMain::softlist_exec);

    fromprkill = new FromPrkill();
    connect(mgzy_pushButton_2, &QPushButton::clicked, this, &FromMain::showprkill);
    connect(fromprkill->prkill_pushButton, &QPushButton::clicked, fromprkill, &QWidget::close);

    connect(action_about, &QAction::triggered, about, &QWidget::show);
    connect(pushButton_complete, &QPushButton::clicked, this, &FromMain::policymake);

    fromprotect = new FromProtect();
    connect(mgzy_pushButton_3, &QPushButton::clicked, fromprotect, &QWidget::show);
    connect(fromprotect->submitButton_package, &QPushButton::clicked, this, &FromMain::showprotect);

    fromsoftdir = new FromSoftdir();
    connect(mgzy_pushButton_4, &QPushButton::clicked, this, &FromMain::showsoftdir);
    connect(fromsoftdir->softdir_pushButton, &QPushButton::clicked, fromsoftdir, &QWidget::close);

    frombaseline->tableWidget_excel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frombaseline->tableWidget_excel->setSelectionBehavior(QAbstractItemView::SelectRows);

    mgzylabel = ravk::Value::array();
    prkillprocess = ravk::Value::array();
    allowkillprocess = ravk::Value::array();
    execprocess = ravk::Value::array();
    protectdir = QString();
    softdir = ravk::Value::array();
    softdir_protect = ravk::Value::array();
    intervalnum = 0;
}

// The sub-windows have no parent: they go with the controller.
FromMain::~FromMain() {
    delete about;
    delete frompexcel;
    delete fromtip;
    delete frombaseline;
    delete fromexec;
    delete fromprkill;
    delete fromprotect;
    delete fromsoftdir;
}

void FromMain::center() {
    wardenapp::centerWindow(this);
}
