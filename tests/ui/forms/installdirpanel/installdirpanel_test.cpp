// The software-directory page form: a fixed-size two-column table and a
// submit button in one group box.
#include <ui_form_softdir.h>

#include <formtest.h>

#include <QTest>

using namespace formcheck;

namespace {

const QString kFamily = "Agency FB";

// Tables and stacks are left empty; the table's column and row counts are checked by
// tableStartsEmpty instead.
FormLayout softdirLayout() {
    FormLayout layout;
    layout.name = "Form_Softdir";
    layout.build = [](QWidget *host) { Ui_Form_Softdir().setupUi(host); };
    layout.objects = {
        {"groupBox", "QGroupBox", "Form_Softdir"},
        {"softdir_pushButton", "QPushButton", "groupBox"},
        {"tableWidget", "QTableWidget", "groupBox"},
    };
    layout.rects = {
        {"groupBox", {10, 10, 881, 481}},
        {"softdir_pushButton", {740, 20, 121, 31}},
        {"tableWidget", {10, 60, 861, 411}},
    };
    // The host can be resized freely, but the table's minimum and maximum both equal its size,
    // which tableKeepsItsSize exercises.
    layout.sizes = {
        {"Form_Softdir", {901, 502}, {0, 0}, {16777215, 16777215}},
        {"tableWidget", {861, 411}, {861, 411}, {861, 411}},
    };
    // tableWidget has no font of its own and shows the group box's 12-point bold font.
    layout.fonts = {
        {"groupBox", true, kFamily, 12, true, 75},
        {"softdir_pushButton", true, kFamily, 9, false, 50},
        {"tableWidget", false, kFamily, 12, true, 75},
    };
    layout.texts = {
        {"Form_Softdir", "windowTitle", "程序目录保护列表"},
        {"groupBox", "title", "目录保护列表"},
        {"softdir_pushButton", "text", "提交"},
        {"tableWidget", "header:0", "程序目录"},
        {"tableWidget", "header:1", "选项"},
    };
    // Alignment 0 on both columns: neither header item has an alignment set.
    layout.headers = {{"tableWidget", 0, 0}, {"tableWidget", 1, 0}};
    return layout;
}

} // namespace

class TestInstalldirpanel : public FormTest {
    Q_OBJECT
public:
    // The layout feeds the inherited table checks; window and ui give the typed table pointer used
    // by the two slots here.
    TestInstalldirpanel() : FormTest(softdirLayout()) { ui.setupUi(&window); }

private slots:
    void tableStartsEmpty() {
        QCOMPARE(ui.tableWidget->columnCount(), 2);
        QCOMPARE(ui.tableWidget->rowCount(), 0);
    }

    void tableKeepsItsSize_data() {
        QTest::addColumn<QSize>("request");
        QTest::newRow("larger") << QSize(1000, 600);
        QTest::newRow("smaller") << QSize(100, 50);
    }
    // Both 1000x600 and 100x50 are clamped by the fixed minimum and maximum, so the size stays at
    // 861x411.
    void tableKeepsItsSize() {
        QFETCH(QSize, request);
        ui.tableWidget->resize(request);
        QCOMPARE(ui.tableWidget->size(), QSize(861, 411));
    }

private:
    QWidget window;
    Ui_Form_Softdir ui;
};

QTEST_MAIN(TestInstalldirpanel)
#include "installdirpanel_test.moc"
