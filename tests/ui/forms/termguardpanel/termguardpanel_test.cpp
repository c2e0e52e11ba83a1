// The anti-kill page form: two tabbed two-column tables and a submit button.
#include <ui_form_prkill.h>

#include <formtest.h>

#include <QHeaderView>
#include <QTest>

using namespace formcheck;

namespace {

// Header alignments are compared as plain ints, so the flags are combined and cast once here;
// column 0 of each table expects leading-edge alignment and column 1 centring.
const QString kFamily = "Agency FB";
const int kLeft = int(Qt::AlignLeading | Qt::AlignVCenter);
const int kCentre = int(Qt::AlignCenter);

// Describes the prkill form for FormTest: each entry names an object and what the built form must
// show for it, and build lets FormTest make the form on a host of its own.
FormLayout prkillLayout() {
    FormLayout layout;
    layout.name = "Form_Prkill";
    layout.build = [](QWidget *host) { Ui_Form_Prkill().setupUi(host); };
    // Parents are given by object name: the two tables sit inside tab pages of tabWidget_2, while
    // the button sits directly in the group box beside the tab widget.
    layout.objects = {
        {"prkill_groupBox", "QGroupBox", "Form_Prkill"},
        {"tabWidget_2", "QTabWidget", "prkill_groupBox"},
        {"prkill_tab_2", "QWidget", "tabWidget_2"},
        {"prkill_tableWidget_2", "QTableWidget", "prkill_tab_2"},
        {"allowkill_tab_2", "QWidget", "tabWidget_2"},
        {"allowkill_tableWidget_2", "QTableWidget", "allowkill_tab_2"},
        {"prkill_pushButton", "QPushButton", "prkill_groupBox"},
    };
    // Rectangles are in parent coordinates; the two tables are expected at different top-left
    // corners inside their pages, (-1, -4) and (-1, -1).
    layout.rects = {
        {"prkill_groupBox", {10, 12, 901, 491}},
        {"tabWidget_2", {11, 59, 881, 421}},
        {"prkill_tableWidget_2", {-1, -4, 881, 401}},
        {"allowkill_tableWidget_2", {-1, -1, 881, 401}},
        {"prkill_pushButton", {770, 30, 111, 31}},
    };
    // Each row gives size, minimum and maximum, where 16777215 is Qt's QWIDGETSIZE_MAX and so sets
    // no bound; the first table's minimum and maximum widths are both 881, which pins its width
    // but leaves its height free.
    layout.sizes = {
        {"Form_Prkill", {920, 509}, {0, 0}, {16777215, 16777215}},
        {"prkill_tableWidget_2", {881, 401}, {881, 0}, {881, 16777215}},
        {"allowkill_tableWidget_2", {881, 401}, {0, 0}, {16777215, 16777215}},
    };
    layout.fonts = {
        {"prkill_groupBox", true, kFamily, 12, true, 75},
        {"tabWidget_2", true, kFamily, 11, false, 50},
        {"prkill_tab_2", false, kFamily, 11, false, 50},
        {"prkill_tableWidget_2", false, kFamily, 11, false, 50},
        {"allowkill_tableWidget_2", false, kFamily, 11, false, 50},
        {"prkill_pushButton", true, kFamily, 9, false, 50},
    };
    layout.texts = {
        {"Form_Prkill", "windowTitle", "进程防杀死"},
        {"prkill_groupBox", "title", "进程防杀死"},
        {"prkill_tableWidget_2", "header:0", "    软件进程"},
        {"prkill_tableWidget_2", "header:1", "申请"},
        {"tabWidget_2", "tab:0", "禁止其他程序杀死"},
        {"allowkill_tableWidget_2", "header:0", "    软件进程"},
        {"allowkill_tableWidget_2", "header:1", "申请"},
        {"tabWidget_2", "tab:1", "允许本程序杀死"},
        {"prkill_pushButton", "text", "提交"},
    };
    // The first table's last field, 30, matches the 30-pixel row height checked in
    // tablesTakeRequestedSizesDifferently; the second table has 0 there.
    layout.tables = {
        {"prkill_tableWidget_2", 2, 0, 438, 30},
        {"allowkill_tableWidget_2", 2, 0, 438, 0},
    };
    layout.headers = {
        {"prkill_tableWidget_2", 0, kLeft},
        {"prkill_tableWidget_2", 1, kCentre},
        {"allowkill_tableWidget_2", 0, kLeft},
        {"allowkill_tableWidget_2", 1, kCentre},
    };
    // The button, created last, lies over the tab widget's top edge.
    layout.stacks = {{"prkill_groupBox", {"tabWidget_2", "prkill_pushButton"}}};
    return layout;
}

} // namespace

class TestTermguardpanel : public FormTest {
    Q_OBJECT
public:
    // FormTest gets the description, and ui is built once more on window so the slots below can
    // reach the widgets through the generated pointers.
    TestTermguardpanel() : FormTest(prkillLayout()) { ui.setupUi(&window); }

private slots:
    void firstTabIsCurrent() {
        QCOMPARE(ui.tabWidget_2->count(), 2);
        QCOMPARE(ui.tabWidget_2->widget(0), ui.prkill_tab_2);
        QCOMPARE(ui.tabWidget_2->widget(1), ui.allowkill_tab_2);
        QCOMPARE(ui.tabWidget_2->currentIndex(), 0);
    }

    // Only the first table holds its width and has 30-pixel rows.
    void tablesTakeRequestedSizesDifferently() {
        // Worked case: asking 500×300 of the first table yields 881×300 because its width bounds
        // are 881..881, while the second table has open bounds and takes 500×300 as asked.
        ui.prkill_tableWidget_2->resize(500, 300);
        QCOMPARE(ui.prkill_tableWidget_2->size(), QSize(881, 300));
        ui.allowkill_tableWidget_2->resize(500, 300);
        QCOMPARE(ui.allowkill_tableWidget_2->size(), QSize(500, 300));
        ui.prkill_tableWidget_2->setRowCount(1);
        QCOMPARE(ui.prkill_tableWidget_2->rowHeight(0), 30);
        // Leaves the table with no rows, as the form built it.
        ui.prkill_tableWidget_2->setRowCount(0);
    }

    void retranslateKeepsTabAndTables() {
        // A host of its own keeps this test's tab and row changes off window.
        QWidget other;
        Ui_Form_Prkill form;
        form.setupUi(&other);
        form.tabWidget_2->setCurrentIndex(1);
        form.allowkill_tableWidget_2->setRowCount(2);
        // retranslateUi only sets texts, so the current tab and the two rows set above must
        // survive it while the tab title is written again.
        form.retranslateUi(&other);
        QCOMPARE(form.tabWidget_2->currentIndex(), 1);
        QCOMPARE(form.allowkill_tableWidget_2->rowCount(), 2);
        QCOMPARE(form.tabWidget_2->tabText(1), QString("允许本程序杀死"));
    }

private:
    QWidget window;
    Ui_Form_Prkill ui;
};

QTEST_MAIN(TestTermguardpanel)
#include "termguardpanel_test.moc"
