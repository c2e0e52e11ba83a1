#include "frommain.h"

#include "center.h"

#include <settings.h>

#include <QAbstractItemView>

template <class Window> Window *FromMain::makeWindow() {
    auto window = std::make_unique<Window>();
    Window *made = window.get();
    windows_.push_back(std::move(window));
    return made;
}

FromMain::FromMain() : QWidget(nullptr) {
    setupUi(this);
    center();

    about = makeWindow<FromAbout>();
    about->label_version->setText(QString::fromStdString(settings::VERSION()));

    frompexcel = makeWindow<FromPackage>();
    connect(action_import_package, &QAction::triggered, frompexcel, &QWidget::show);
    connect(frompexcel->pushButton_package, &QPushButton::clicked, this, &FromMain::package_import);

    fromtip = makeWindow<FromTip>();

    frombaseline = makeWindow<FromBaseline>();
    connect(mgzy_pushButton, &QPushButton::clicked, this, &FromMain::showbaseline);
    connect(frombaseline->pushButton, &QPushButton::clicked, frombaseline, &QWidget::close);

    fromexec = makeWindow<FromExec>();
    connect(fromexec->exec_pushButton, &QPushButton::clicked, this, &FromMain::softlist_exec);

    fromprkill = makeWindow<FromPrkill>();
    connect(mgzy_pushButton_2, &QPushButton::clicked, this, &FromMain::showprkill);
    connect(fromprkill->prkill_pushButton, &QPushButton::clicked, fromprkill, &QWidget::close);

    connect(action_about, &QAction::triggered, about, &QWidget::show);
    connect(pushButton_complete, &QPushButton::clicked, this, &FromMain::policymake);

    fromprotect = makeWindow<FromProtect>();
    connect(mgzy_pushButton_3, &QPushButton::clicked, fromprotect, &QWidget::show);
    connect(fromprotect->submitButton_package, &QPushButton::clicked, this, &FromMain::showprotect);

    fromsoftdir = makeWindow<FromSoftdir>();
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

FromMain::~FromMain() = default;

void FromMain::center() {
    wardenapp::centerWindow(this);
}
