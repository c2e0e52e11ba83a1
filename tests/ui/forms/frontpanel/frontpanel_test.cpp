// The main window form: widget tree, texts, choosers, menus and the exit action.
#include <ui_mainwindow.h>

#include <formtest.h>
#include <platforms.h>

#include <QSignalSpy>
#include <QTest>

using namespace formcheck;

namespace {

// Font families shared by many font rows below: the labels use the first, while the group boxes,
// the widgets inside them and the platform chooser use the second.
const QString kLabelFamily = "Arial Rounded MT Bold";
const QString kBoxFamily = "Agency FB";

// Expected state of the main window form as FormLayout tables. build runs setupUi with a fresh
// Ui_MainWindow on each call, so every host gets its own widgets. The temporary can be dropped
// because the widgets are parented to the host.
FormLayout mainWindowLayout() {
    FormLayout layout;
    layout.name = "MainWindow";
    layout.build = [](QWidget *host) { Ui_MainWindow().setupUi(host); };
    // Rows follow creation order. parent names the nearest named ancestor, so tableWidget hangs
    // under its group box, the menus under menubar, and the actions directly under MainWindow.
    layout.objects = {
        {"centralwidget", "QWidget", "MainWindow"},
        {"label_title", "QLabel", "centralwidget"},
        {"pushButton_complete", "QPushButton", "centralwidget"},
        {"comboBox_system", "QComboBox", "centralwidget"},
        {"label_system", "QLabel", "centralwidget"},
        {"label_name", "QLabel", "centralwidget"},
        {"lineEdit_name", "QLineEdit", "centralwidget"},
        {"prkill_groupBox", "QGroupBox", "centralwidget"},
        {"tableWidget", "QTableWidget", "prkill_groupBox"},
        {"preference_groupBox", "QGroupBox", "centralwidget"},
        {"comboBox_software_type", "QComboBox", "preference_groupBox"},
        {"othor_groupBox", "QGroupBox", "centralwidget"},
        {"mgzy_pushButton", "QPushButton", "othor_groupBox"},
        {"mgzy_pushButton_2", "QPushButton", "othor_groupBox"},
        {"mgzy_pushButton_3", "QPushButton", "othor_groupBox"},
        {"mgzy_pushButton_4", "QPushButton", "othor_groupBox"},
        {"label_software_type", "QLabel", "centralwidget"},
        {"menubar", "QMenuBar", "MainWindow"},
        {"menu", "QMenu", "menubar"},
        {"menu_2", "QMenu", "menubar"},
        {"action_about", "QAction", "MainWindow"},
        {"action_exit", "QAction", "MainWindow"},
        {"action_import_package", "QAction", "MainWindow"},
    };
    layout.rects = {
        {"label_title", {287, 18, 311, 41}},
        {"pushButton_complete", {758, 106, 131, 31}},
        {"comboBox_system", {524, 107, 171, 31}},
        {"label_system", {524, 82, 111, 31}},
        {"label_name", {32, 80, 171, 31}},
        {"lineEdit_name", {32, 106, 171, 31}},
        {"prkill_groupBox", {10, 172, 901, 351}},
        {"tableWidget", {10, 28, 881, 311}},
        {"preference_groupBox", {10, 60, 901, 101}},
        {"comboBox_software_type", {253, 46, 201, 31}},
        {"othor_groupBox", {10, 540, 901, 121}},
        {"mgzy_pushButton", {20, 50, 131, 31}},
        {"mgzy_pushButton_2", {254, 50, 131, 31}},
        {"mgzy_pushButton_3", {494, 50, 131, 31}},
        {"mgzy_pushButton_4", {716, 50, 131, 31}},
        {"label_software_type", {263, 81, 111, 31}},
        {"menubar", {0, 0, 922, 23}},
    };
    // Minimum and maximum equal the size, so the host is held at 922x700; the menubar's rect above
    // spans that whole 922-pixel width.
    layout.sizes = {{"MainWindow", {922, 700}, {922, 700}, {922, 700}}};
    // A row with own false but a family still filled in shows what the widget inherits:
    // tableWidget has no font of its own and reports its group box's family, 12 points and weight
    // 75.
    layout.fonts = {
        {"MainWindow", false, "", 0, false, 50},
        {"centralwidget", false, "", 0, false, 50},
        {"label_title", true, "Adobe Caslon Pro Bold", 18, true, 75},
        {"pushButton_complete", false, "", 0, false, 50},
        // family only: size and weight come from the parent
        {"comboBox_system", true, kBoxFamily, 0, false, 50},
        {"label_system", true, kLabelFamily, 11, false, 50},
        {"label_name", true, kLabelFamily, 11, false, 50},
        {"lineEdit_name", false, "", 0, false, 50},
        {"prkill_groupBox", true, kBoxFamily, 12, true, 75},
        {"tableWidget", false, kBoxFamily, 12, true, 75},
        {"preference_groupBox", true, kBoxFamily, 12, true, 75},
        // no family of its own: the group box's shows
        {"comboBox_software_type", true, kBoxFamily, 9, false, 50},
        {"othor_groupBox", true, kBoxFamily, 12, true, 75},
        {"mgzy_pushButton", true, kBoxFamily, 9, false, 50},
        {"mgzy_pushButton_2", true, kBoxFamily, 9, false, 50},
        {"mgzy_pushButton_3", true, kBoxFamily, 9, false, 50},
        {"mgzy_pushButton_4", true, kBoxFamily, 9, false, 50},
        {"label_software_type", true, kLabelFamily, 11, false, 50},
    };
    // Choosers are listed item by item, 5 entries for the platform chooser and 23 for the category
    // chooser, the same counts choosersStartOnPlaceholder checks; the shortcut row is what
    // exitShortcutClosesTheActiveHost presses.
    layout.texts = {
        {"MainWindow", "windowTitle", "Ravk平台策略申请工具"},
        {"MainWindow", "statusTip", "版本QOR1.0"},
        {"label_title", "text", "Ravk平台策略申请工具"},
        {"pushButton_complete", "text", "策略生成"},
        {"comboBox_system", "item:0", "请选择"},
        {"comboBox_system", "item:1", "Talvane"},
        {"comboBox_system", "item:2", "Pellora"},
        {"comboBox_system", "item:3", "Kestrune"},
        {"comboBox_system", "item:4", "Kestrune-服务器"},
        {"label_system", "text", "操作系统"},
        {"label_name", "text", "软件厂商名称"},
        {"prkill_groupBox", "title", "本程序可执行进程"},
        {"tableWidget", "header:0", "可执行文件 "},
        {"preference_groupBox", "title", "首选项"},
        {"comboBox_software_type", "item:0", "请选择"},
        {"comboBox_software_type", "item:1", "办公软件"},
        {"comboBox_software_type", "item:2", "版式软件"},
        {"comboBox_software_type", "item:3", "中间件"},
        {"comboBox_software_type", "item:4", "打印扫描类设备"},
        {"comboBox_software_type", "item:5", "安全数据库"},
        {"comboBox_software_type", "item:6", "单向导入设备"},
        {"comboBox_software_type", "item:7", "病毒防治类软件"},
        {"comboBox_software_type", "item:8", "专用配置管理及三合一管理融合系统"},
        {"comboBox_software_type", "item:9", "主机监控与审计系统"},
        {"comboBox_software_type", "item:10", "打印刻录监控与审计系统"},
        {"comboBox_software_type", "item:11", "服务器审计系统"},
        {"comboBox_software_type", "item:12", "身份鉴别系统"},
        {"comboBox_software_type", "item:13", "安全增强电子邮件系统"},
        {"comboBox_software_type", "item:14", "安全电子签章"},
        {"comboBox_software_type", "item:15", "电子文档安全管理系统"},
        {"comboBox_software_type", "item:16", "密级标志管理"},
        {"comboBox_software_type", "item:17", "信息隐藏"},
        {"comboBox_software_type", "item:18", "备份与恢复系统"},
        {"comboBox_software_type", "item:19", "运维"},
        {"comboBox_software_type", "item:20", "专用服务器安全保密授权管理融合系统"},
        {"comboBox_software_type", "item:21", "涉密专用移动硬盘"},
        {"comboBox_software_type", "item:22", "安全记事本"},
        {"othor_groupBox", "title", "其他功能"},
        {"mgzy_pushButton", "text", "申请访问敏感资源"},
        {"mgzy_pushButton_2", "text", "进程防止杀死"},
        {"mgzy_pushButton_3", "text", "备份目录保护"},
        {"mgzy_pushButton_4", "text", "软件目录保护"},
        {"label_software_type", "text", "软件类型"},
        {"menu", "title", "选项"},
        {"menu_2", "title", "帮助"},
        {"action_about", "text", "关于软件"},
        {"action_exit", "text", "退出"},
        {"action_exit", "shortcut", "Ctrl+Q"},
        {"action_import_package", "text", "导入软件包"},
    };
    // One column 880 wide inside the 881-wide table, no rows, and the vertical section size left
    // unchecked.
    layout.tables = {{"tableWidget", 1, 0, 880, 0}};
    // Cast to int because HeaderRow stores plain flags; the combination is nonzero, so it is not
    // read as none set.
    layout.headers = {{"tableWidget", 0, int(Qt::AlignJustify | Qt::AlignVCenter)}};
    // Bottom to top. Only direct children of each parent appear, so all ten children of
    // centralwidget are listed and the widgets inside group boxes are not. lineEdit_name sits
    // above preference_groupBox, which inputLineLiesAboveTheGroupBox relies on.
    layout.stacks = {
        {"centralwidget",
         {"othor_groupBox", "preference_groupBox", "lineEdit_name", "prkill_groupBox",
          "label_title", "pushButton_complete", "comboBox_system", "label_system", "label_name",
          "label_software_type"}},
        {"MainWindow", {"centralwidget", "menubar"}},
    };
    return layout;
}

// Reduces actions to object names so that a failing QCOMPARE in menusHoldTheirActions prints
// readable names rather than pointers.
QStringList actionNames(const QList<QAction *> &actions) {
    QStringList names;
    for (const QAction *action : actions)
        names << action->objectName();
    return names;
}

} // namespace

// Adds the main-window checks the tables cannot express: host settings, chooser state, the
// platform list, menus, hit testing and the exit action.
class TestFrontpanel : public FormTest {
    Q_OBJECT
public:
    // The base class takes the layout for its table-driven checks; the body builds a separate
    // window here so these slots can reach widgets through the typed ui pointers.
    TestFrontpanel() : FormTest(mainWindowLayout()) { ui.setupUi(&window); }

private slots:
    // Modality and size policy are applied by setupUi to the plain QWidget, and the window must
    // stay top level with no parent.
    void hostSettings() {
        QCOMPARE(window.windowModality(), Qt::WindowModal);
        const QSizePolicy policy = window.sizePolicy();
        QCOMPARE(policy.horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(policy.verticalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(policy.horizontalStretch(), 0);
        QCOMPARE(policy.verticalStretch(), 0);
        QVERIFY(!policy.hasHeightForWidth());
        QVERIFY(!window.parentWidget());
    }

    void choosersStartOnPlaceholder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        // Counts match the item rows in the texts table: items 0 to 4 and 0 to 22.
        QTest::newRow("platform") << "comboBox_system" << 5;
        QTest::newRow("category") << "comboBox_software_type" << 23;
    }
    void choosersStartOnPlaceholder() {
        QFETCH(QString, name);
        QFETCH(int, count);
        // find already fails on a missing or repeated name; the cast adds a failure when the
        // widget is not a QComboBox.
        auto *chooser = qobject_cast<QComboBox *>(find(&window, name));
        QVERIFY(chooser);
        QCOMPARE(chooser->count(), count);
        QCOMPARE(chooser->currentIndex(), 0);
        QCOMPARE(chooser->currentText(), QString("请选择"));
        // Every item must carry no user data; only the visible text is set.
        for (int i = 0; i < count; ++i)
            QVERIFY(!chooser->itemData(i).isValid());
    }

    // The form cannot link the generator, whose table is the one list of
    // platforms: the chooser is held to it here.
    void platformChooserOffersTheGeneratorsPlatforms() {
        QStringList offered;
        // Starts at 1 to skip the placeholder at item 0. Order matters, since QCOMPARE on a
        // QStringList compares element by element.
        for (int i = 1; i < ui.comboBox_system->count(); ++i)
            offered << ui.comboBox_system->itemText(i);
        QStringList platforms;
        for (const auto &row : generator::platforms().items())
            platforms << QString::fromStdString(row.key());
        QCOMPARE(offered, platforms);
    }

    void vendorFieldStartsEmptyAndEditable() {
        QVERIFY(ui.lineEdit_name->text().isEmpty());
        QVERIFY(ui.lineEdit_name->placeholderText().isEmpty());
        QVERIFY(!ui.lineEdit_name->isReadOnly());
    }

    void preferenceGroupBoxSettings() {
        QVERIFY(!ui.preference_groupBox->isFlat());
        QVERIFY(!ui.preference_groupBox->isCheckable());
        QCOMPARE(ui.preference_groupBox->baseSize(), QSize(0, 0));
        QCOMPARE(ui.preference_groupBox->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    }

    void menusHoldTheirActions() {
        // The menu bar must hold exactly the two menus' own actions, with the first menu before
        // the second.
        QCOMPARE(ui.menubar->actions(),
                 QList<QAction *>({ui.menu->menuAction(), ui.menu_2->menuAction()}));
        QCOMPARE(actionNames(ui.menu->actions()), QStringList({"action_import_package"}));
        QCOMPARE(actionNames(ui.menu_2->actions()), QStringList({"action_about", "action_exit"}));
    }

    // A click in the vendor field's rectangle reaches the field, not the
    // group box around it that is created later.
    void inputLineLiesAboveTheGroupBox() {
        // With lineEdit_name at (32, 106, 171, 31), the centre is (117, 121). That point also lies
        // inside preference_groupBox at (10, 60, 901, 101), so only the stacking order decides
        // which widget childAt returns.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint centre = ui.lineEdit_name->geometry().center();
        QCOMPARE(ui.centralwidget->childAt(centre), static_cast<QWidget *>(ui.lineEdit_name));
    }

    void exitActionClosesTheHost() {
        // A local window and form shadow the members, so closing this one leaves the fixture's
        // window in place for the other slots.
        QWidget window;
        Ui_MainWindow form;
        form.setupUi(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        form.action_exit->trigger();
        QVERIFY(!window.isVisible());
    }

    void exitShortcutClosesTheActiveHost() {
        QWidget window;
        Ui_MainWindow form;
        form.setupUi(&window);
        window.show();
        // A window shortcut only fires in the active window, so activation is awaited before the
        // key click.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The spy requires the key to trigger the action exactly once, not merely that the window
        // ends up closed.
        QSignalSpy triggered(form.action_exit, &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);
        QVERIFY(!window.isVisible());
    }

private:
    QWidget window;
    Ui_MainWindow ui;
};

// Creates the application and runs the private slots of TestFrontpanel as one test executable.
QTEST_MAIN(TestFrontpanel)
#include "frontpanel_test.moc"
