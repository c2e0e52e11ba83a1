// The sensitive-resource page form: a five-column table and a submit button
// over a group box that lies beneath both.
#include <ui_form_baseline.h>

#include <formtest.h>

#include <QTest>

using namespace formcheck;

namespace {

// The group box is created last, yet its rect (13, 23, 811, 471) encloses both the table and the
// button.
FormLayout baselineLayout() {
    FormLayout layout;
    layout.name = "Form_Baseline";
    layout.build = [](QWidget *host) { Ui_Form_Baseline().setupUi(host); };
    layout.objects = {
        {"tableWidget_excel", "QTableWidget", "Form_Baseline"},
        {"pushButton", "QPushButton", "Form_Baseline"},
        {"groupBox", "QGroupBox", "Form_Baseline"},
    };
    layout.rects = {
        {"tableWidget_excel", {29, 81, 781, 401}},
        {"pushButton", {702, 43, 91, 31}},
        {"groupBox", {13, 23, 811, 471}},
    };
    layout.sizes = {{"Form_Baseline", {838, 506}, {0, 0}, {16777215, 16777215}}};
    // Only the group box's title shows its font: the table and the button
    // are the host's children.
    layout.fonts = {
        {"tableWidget_excel", false, "", 0, false, 50},
        {"pushButton", false, "", 0, false, 50},
        {"groupBox", true, "Agency FB", 12, true, 75},
    };
    layout.texts = {
        {"Form_Baseline", "windowTitle", "申请敏感资源"},
        {"tableWidget_excel", "header:0", "序号"},
        {"tableWidget_excel", "header:1", "敏感资源名称 "},
        {"tableWidget_excel", "header:2", "类型"},
        {"tableWidget_excel", "header:3", "权限"},
        {"tableWidget_excel", "header:4", "申请"},
        {"pushButton", "text", "提交"},
        {"groupBox", "title", "敏感资源数据"},
    };
    // Five columns of 155 pixels take 775 of the table's 781-pixel width; there are no rows, and
    // the vertical size goes unchecked.
    layout.tables = {{"tableWidget_excel", 5, 0, 155, 0}};
    // Expects every column header, 0 to 4, to be centred, with one row each.
    for (int column = 0; column < 5; ++column)
        layout.headers.push_back({"tableWidget_excel", column, int(Qt::AlignCenter)});
    // Bottom to top: the group box lies beneath the table and the button although it is created
    // after them.
    layout.stacks = {{"Form_Baseline", {"groupBox", "tableWidget_excel", "pushButton"}}};
    return layout;
}

} // namespace

class TestResourcepanel : public FormTest {
    Q_OBJECT
public:
    TestResourcepanel() : FormTest(baselineLayout()) { ui.setupUi(&window); }

private slots:
    // Clicks inside the group box's frame reach the table and the button.
    void clicksReachTableAndButton_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("widget");
        // (100, 200) falls in the table at x 29..809, y 81..481, and (740, 58) falls in the button
        // at x 702..792, y 43..73; both points are also inside the group box.
        QTest::newRow("table") << QPoint(100, 200) << "tableWidget_excel";
        QTest::newRow("button") << QPoint(740, 58) << "pushButton";
    }
    void clicksReachTableAndButton() {
        QFETCH(QPoint, point);
        QFETCH(QString, widget);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // childAt returns the deepest widget, such as a table's viewport, so the loop climbs to
        // the direct child of window whose name the form sets. A point that hits nothing leaves
        // null and fails QVERIFY.
        QWidget *hit = window.childAt(point);
        while (hit && hit->parentWidget() != &window)
            hit = hit->parentWidget();
        QVERIFY(hit);
        QCOMPARE(hit->objectName(), widget);
    }

private:
    QWidget window;
    Ui_Form_Baseline ui;
};

QTEST_MAIN(TestResourcepanel)
#include "resourcepanel_test.moc"
