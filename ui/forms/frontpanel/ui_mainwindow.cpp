/*
 * Builds the policy tool's main window on a host widget: a title, a preferences strip with the
 * platform and software-type choices, a vendor name field, a one-column table of executables, four
 * option buttons and a menu bar. setupUi creates and names every child, restacks the overlapping
 * siblings and builds the menus. Only then does it call retranslateUi, which writes into combo-box
 * items and a header item that setupUi must already have made. The exit action is connected to
 * close() before slots are connected by name.
 */
#include "ui_mainwindow.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QHeaderView>

void Ui_MainWindow::setupUi(QWidget *MainWindow) {
    MainWindow->setObjectName(QString::fromUtf8("MainWindow"));
    MainWindow->setWindowModality(Qt::WindowModal);
    MainWindow->resize(922, 700);
    // The equal minimum and maximum sizes below pin the window at 922×700, so the Expanding policy
    // cannot make it grow; the height-for-width flag is copied from the host's current policy.
    QSizePolicy sizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    sizePolicy.setHeightForWidth(MainWindow->sizePolicy().hasHeightForWidth());
    MainWindow->setSizePolicy(sizePolicy);
    MainWindow->setMinimumSize(QSize(922, 700));
    MainWindow->setMaximumSize(QSize(922, 700));

    // Every widget below except the menu bar, menus and actions sits in centralwidget, so their
    // rectangles are in its coordinates.
    centralwidget = new QWidget(MainWindow);
    centralwidget->setObjectName(QString::fromUtf8("centralwidget"));

    label_title = new QLabel(centralwidget);
    label_title->setGeometry(QRect(287, 18, 311, 41));
    QFont font;
    font.setFamily(QString::fromUtf8("Adobe Caslon Pro Bold"));
    font.setPointSize(18);
    font.setBold(true);
    font.setWeight(75);
    label_title->setFont(font);
    label_title->setObjectName(QString::fromUtf8("label_title"));

    pushButton_complete = new QPushButton(centralwidget);
    pushButton_complete->setGeometry(QRect(758, 106, 131, 31));
    pushButton_complete->setObjectName(QString::fromUtf8("pushButton_complete"));

    comboBox_system = new QComboBox(centralwidget);
    comboBox_system->setGeometry(QRect(524, 107, 171, 31));
    font = QFont();
    font.setFamily(QString::fromUtf8("Agency FB"));
    comboBox_system->setFont(font);
    comboBox_system->setObjectName(QString::fromUtf8("comboBox_system"));
    // Five empty items are made now because retranslateUi sets texts at indices 0 to 4, so the
    // count here must match those indices.
    for (int i = 0; i < 5; ++i)
        comboBox_system->addItem(QString());

    // The three labels share one font setting, built afresh for each.
    auto labelFont = [] {
        QFont f;
        f.setFamily(QString::fromUtf8("Arial Rounded MT Bold"));
        f.setPointSize(11);
        f.setBold(false);
        f.setWeight(50);
        return f;
    };

    label_system = new QLabel(centralwidget);
    label_system->setGeometry(QRect(524, 82, 111, 31));
    label_system->setFont(labelFont());
    label_system->setObjectName(QString::fromUtf8("label_system"));

    label_name = new QLabel(centralwidget);
    label_name->setGeometry(QRect(32, 80, 171, 31));
    label_name->setFont(labelFont());
    label_name->setObjectName(QString::fromUtf8("label_name"));

    lineEdit_name = new QLineEdit(centralwidget);
    lineEdit_name->setGeometry(QRect(32, 106, 171, 31));
    lineEdit_name->setReadOnly(false);
    lineEdit_name->setObjectName(QString::fromUtf8("lineEdit_name"));

    // The three group boxes share one font setting as well.
    auto groupFont = [] {
        QFont f;
        f.setFamily(QString::fromUtf8("Agency FB"));
        f.setPointSize(12);
        f.setBold(true);
        f.setWeight(75);
        return f;
    };

    // This box spans y 172 to 523, just under the preferences box, and holds the executables
    // table.
    prkill_groupBox = new QGroupBox(centralwidget);
    prkill_groupBox->setGeometry(QRect(10, 172, 901, 351));
    prkill_groupBox->setFont(groupFont());
    prkill_groupBox->setObjectName(QString::fromUtf8("prkill_groupBox"));

    tableWidget = new QTableWidget(prkill_groupBox);
    tableWidget->setGeometry(QRect(10, 28, 881, 311));
    tableWidget->setObjectName(QString::fromUtf8("tableWidget"));
    tableWidget->setColumnCount(1);
    tableWidget->setRowCount(0);
    QTableWidgetItem *item = new QTableWidgetItem();
    // The header item is created here with its alignment, so retranslateUi only fetches it and
    // sets its text.
    item->setTextAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    tableWidget->setHorizontalHeaderItem(0, item);
    // With a single column, a default section size of 880 makes that column span nearly all of the
    // 881-pixel table.
    tableWidget->horizontalHeader()->setDefaultSectionSize(880);

    preference_groupBox = new QGroupBox(centralwidget);
    // This box covers y 60 to 161, the same band as the platform, name and type labels and fields;
    // those are its siblings, not its children, hence the raise calls below.
    preference_groupBox->setGeometry(QRect(10, 60, 901, 101));
    sizePolicy = QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sizePolicy.setHorizontalStretch(0);
    sizePolicy.setVerticalStretch(0);
    sizePolicy.setHeightForWidth(preference_groupBox->sizePolicy().hasHeightForWidth());
    preference_groupBox->setSizePolicy(sizePolicy);
    preference_groupBox->setBaseSize(QSize(0, 0));
    preference_groupBox->setFont(groupFont());
    preference_groupBox->setFlat(false);
    preference_groupBox->setCheckable(false);
    preference_groupBox->setObjectName(QString::fromUtf8("preference_groupBox"));

    // The combo box is a child of the box, so its position (253, 46) lands at (263, 106) in
    // centralwidget, right under label_software_type at x 263.
    comboBox_software_type = new QComboBox(preference_groupBox);
    comboBox_software_type->setGeometry(QRect(253, 46, 201, 31));
    // The fresh font sets only size and weight; its family is unset and comes from the group box's
    // Agency FB.
    font = QFont();
    font.setPointSize(9);
    font.setBold(false);
    font.setWeight(50);
    comboBox_software_type->setFont(font);
    comboBox_software_type->setObjectName(QString::fromUtf8("comboBox_software_type"));
    // 23 items for the indices 0 to 22 that retranslateUi fills.
    for (int i = 0; i < 23; ++i)
        comboBox_software_type->addItem(QString());

    othor_groupBox = new QGroupBox(centralwidget);
    othor_groupBox->setGeometry(QRect(10, 540, 901, 121));
    othor_groupBox->setFont(groupFont());
    othor_groupBox->setObjectName(QString::fromUtf8("othor_groupBox"));

    // The four option buttons: same font, same row, uneven left edges.
    auto optionButton = [](QWidget *parent, int x, const char *name) {
        QPushButton *button = new QPushButton(parent);
        button->setGeometry(QRect(x, 50, 131, 31));
        QFont f;
        f.setFamily(QString::fromUtf8("Agency FB"));
        f.setPointSize(9);
        f.setBold(false);
        f.setWeight(50);
        button->setFont(f);
        button->setObjectName(QString::fromUtf8(name));
        return button;
    };
    mgzy_pushButton = optionButton(othor_groupBox, 20, "mgzy_pushButton");
    mgzy_pushButton_2 = optionButton(othor_groupBox, 254, "mgzy_pushButton_2");
    mgzy_pushButton_3 = optionButton(othor_groupBox, 494, "mgzy_pushButton_3");
    mgzy_pushButton_4 = optionButton(othor_groupBox, 716, "mgzy_pushButton_4");

    label_software_type = new QLabel(centralwidget);
    label_software_type->setGeometry(QRect(263, 81, 111, 31));
    label_software_type->setFont(labelFont());
    label_software_type->setObjectName(QString::fromUtf8("label_software_type"));

    // Puts the input line and the labels above the group box whose rectangle
    // they lie in, so that they are drawn on top and get their own clicks.
    othor_groupBox->raise();
    // Each raise moves its widget to the top of its siblings, so later calls end up above earlier
    // ones.
    preference_groupBox->raise();
    lineEdit_name->raise();
    prkill_groupBox->raise();
    label_title->raise();
    pushButton_complete->raise();
    comboBox_system->raise();
    // Worked case: label_system spans y 82 to 113 and comboBox_system starts at y 107, so the
    // label, raised later, covers the combo box's top six pixels.
    label_system->raise();
    label_name->raise();
    label_software_type->raise();

    // The menu bar is a direct child of the host and spans its full 922-pixel width at the top.
    menubar = new QMenuBar(MainWindow);
    menubar->setGeometry(QRect(0, 0, 922, 23));
    menubar->setObjectName(QString::fromUtf8("menubar"));
    // The menus belong to the menu bar and the actions to the host, so all of them are deleted
    // with the host.
    menu = new QMenu(menubar);
    menu->setObjectName(QString::fromUtf8("menu"));
    menu_2 = new QMenu(menubar);
    menu_2->setObjectName(QString::fromUtf8("menu_2"));
    action_about = new QAction(MainWindow);
    action_about->setObjectName(QString::fromUtf8("action_about"));
    action_exit = new QAction(MainWindow);
    action_exit->setObjectName(QString::fromUtf8("action_exit"));
    action_import_package = new QAction(MainWindow);
    action_import_package->setObjectName(QString::fromUtf8("action_import_package"));
    // The order of the addAction calls sets the on-screen order: the options menu before help, and
    // about before exit.
    menu->addAction(action_import_package);
    menu_2->addAction(action_about);
    menu_2->addAction(action_exit);
    menubar->addAction(menu->menuAction());
    menubar->addAction(menu_2->menuAction());

    retranslateUi(MainWindow);

    // The pointer-to-member connect is checked at compile time and makes the exit action close the
    // host.
    QObject::connect(action_exit, &QAction::triggered, MainWindow, &QWidget::close);
    // Connecting by name afterwards still matches any on_<object>_<signal> slots the host
    // declares, the actions included.
    QMetaObject::connectSlotsByName(MainWindow);
}

void Ui_MainWindow::retranslateUi(QWidget *MainWindow) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("MainWindow", text);
    };
    // setupUi calls this after every widget exists; a later call only rewrites texts, the shortcut
    // and the status tip.
    MainWindow->setWindowTitle(_translate("Ravk平台策略申请工具"));
    MainWindow->setStatusTip(_translate("版本QOR1.0"));
    label_title->setText(_translate("Ravk平台策略申请工具"));
    pushButton_complete->setText(_translate("策略生成"));
    comboBox_system->setItemText(0, _translate("请选择"));
    // The generator's platforms, in its order; a test holds them to its table.
    comboBox_system->setItemText(1, _translate("Talvane"));
    comboBox_system->setItemText(2, _translate("Pellora"));
    comboBox_system->setItemText(3, _translate("Kestrune"));
    comboBox_system->setItemText(4, _translate("Kestrune-服务器"));
    label_system->setText(_translate("操作系统"));
    label_name->setText(_translate("软件厂商名称"));
    prkill_groupBox->setTitle(_translate("本程序可执行进程"));
    // This is the item setupUi created for the single column, and its text keeps a trailing space.
    QTableWidgetItem *item = tableWidget->horizontalHeaderItem(0);
    item->setText(_translate("可执行文件 "));
    preference_groupBox->setTitle(_translate("首选项"));
    comboBox_software_type->setItemText(0, _translate("请选择"));
    comboBox_software_type->setItemText(1, _translate("办公软件"));
    comboBox_software_type->setItemText(2, _translate("版式软件"));
    comboBox_software_type->setItemText(3, _translate("中间件"));
    comboBox_software_type->setItemText(4, _translate("打印扫描类设备"));
    comboBox_software_type->setItemText(5, _translate("安全数据库"));
    comboBox_software_type->setItemText(6, _translate("单向导入设备"));
    comboBox_software_type->setItemText(7, _translate("病毒防治类软件"));
    comboBox_software_type->setItemText(8, _translate("专用配置管理及三合一管理融合系统"));
    comboBox_software_type->setItemText(9, _translate("主机监控与审计系统"));
    comboBox_software_type->setItemText(10, _translate("打印刻录监控与审计系统"));
    comboBox_software_type->setItemText(11, _translate("服务器审计系统"));
    comboBox_software_type->setItemText(12, _translate("身份鉴别系统"));
    comboBox_software_type->setItemText(13, _translate("安全增强电子邮件系统"));
    comboBox_software_type->setItemText(14, _translate("安全电子签章"));
    comboBox_software_type->setItemText(15, _translate("电子文档安全管理系统"));
    comboBox_software_type->setItemText(16, _translate("密级标志管理"));
    comboBox_software_type->setItemText(17, _translate("信息隐藏"));
    comboBox_software_type->setItemText(18, _translate("备份与恢复系统"));
    comboBox_software_type->setItemText(19, _translate("运维"));
    comboBox_software_type->setItemText(20, _translate("专用服务器安全保密授权管理融合系统"));
    comboBox_software_type->setItemText(21, _translate("涉密专用移动硬盘"));
    comboBox_software_type->setItemText(22, _translate("安全记事本"));
    othor_groupBox->setTitle(_translate("其他功能"));
    mgzy_pushButton->setText(_translate("申请访问敏感资源"));
    mgzy_pushButton_2->setText(_translate("进程防止杀死"));
    mgzy_pushButton_3->setText(_translate("备份目录保护"));
    mgzy_pushButton_4->setText(_translate("软件目录保护"));
    label_software_type->setText(_translate("软件类型"));
    menu->setTitle(_translate("选项"));
    menu_2->setTitle(_translate("帮助"));
    action_about->setText(_translate("关于软件"));
    action_exit->setText(_translate("退出"));
    // The shortcut text is translatable and parsed in the portable format, so Ctrl maps to the
    // platform's usual modifier key.
    action_exit->setShortcut(QKeySequence(_translate("Ctrl+Q"), QKeySequence::PortableText));
    action_import_package->setText(_translate("导入软件包"));
}
