// The executables page form: a two-column table, a red note and a submit
// button in one group box.
#include <ui_form_exec.h>

#include <formtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace formcheck;

namespace {

// Every widget on this form is expected in this family, whether set directly or inherited.
const QString kFamily = "Agency FB";
// The label's stored text is this HTML, and the texts check compares against it exactly.
const QString kNote = "<html><head/><body><p><span style=\" color:#ff0000;\">"
                      "注：务必勾选程序内所有可执行文件！</span></p></body></html>";

FormLayout execLayout() {
    FormLayout layout;
    layout.name = "Form_Exec";
    layout.build = [](QWidget *host) { Ui_Form_Exec().setupUi(host); };
    layout.objects = {
        {"groupBox", "QGroupBox", "Form_Exec"},
        {"exec_pushButton", "QPushButton", "groupBox"},
        {"tableWidget", "QTableWidget", "groupBox"},
        {"label", "QLabel", "groupBox"},
    };
    layout.rects = {
        {"groupBox", {10, 10, 881, 471}},
        {"exec_pushButton", {740, 20, 121, 31}},
        {"tableWidget", {10, 60, 861, 401}},
        {"label", {190, 24, 321, 21}},
    };
    layout.sizes = {{"Form_Exec", {901, 492}, {0, 0}, {16777215, 16777215}}};
    // The table and label set no font of their own (first field false), yet are expected bold at
    // 12 points in the group box's family, which they inherit from the group box.
    layout.fonts = {
        {"groupBox", true, kFamily, 12, true, 75},
        {"exec_pushButton", true, kFamily, 9, false, 50},
        {"tableWidget", false, kFamily, 12, true, 75},
        {"label", false, kFamily, 12, true, 75},
    };
    layout.texts = {
        {"Form_Exec", "windowTitle", "程序文件列表"}, {"groupBox", "title", "程序文件列表"},
        {"exec_pushButton", "text", "提交"},          {"tableWidget", "header:0", "可执行文件"},
        {"tableWidget", "header:1", "选项"},          {"label", "text", kNote},
    };
    // Both header items are expected to have alignment 0, meaning none set.
    layout.headers = {{"tableWidget", 0, 0}, {"tableWidget", 1, 0}};
    return layout;
}

} // namespace

class TestBinariespanel : public FormTest {
    Q_OBJECT
public:
    TestBinariespanel() : FormTest(execLayout()) { ui.setupUi(&window); }

private slots:
    void tableStartsEmpty() {
        QCOMPARE(ui.tableWidget->columnCount(), 2);
        QCOMPARE(ui.tableWidget->rowCount(), 0);
    }

    // The note is shown as rich text: its sentence alone, in red.
    void noteShowsOnlyItsSentenceInRed() {
        // With AutoText, Qt renders the text as rich text only when mightBeRichText says so, which
        // the next line checks.
        QCOMPARE(ui.label->textFormat(), Qt::AutoText);
        QVERIFY(Qt::mightBeRichText(ui.label->text()));
        QTextDocument shown;
        shown.setHtml(ui.label->text());
        QCOMPARE(shown.toPlainText(), QString("注：务必勾选程序内所有可执行文件！"));
        // The first fragment of the first block carries the span's colour, #ff0000.
        const QTextCharFormat format = shown.begin().begin().fragment().charFormat();
        QCOMPARE(format.foreground().color(), QColor(0xff, 0, 0));
    }

    void resizingMovesNothing() {
        // The form has no layout, so shrinking the window leaves the children at their fixed
        // geometries.
        window.resize(400, 300);
        QCOMPARE(ui.tableWidget->geometry(), QRect(10, 60, 861, 401));
        QCOMPARE(ui.groupBox->geometry(), QRect(10, 10, 881, 471));
        // Restores the designed size so slots that run later see the original window.
        window.resize(901, 492);
    }

private:
    QWidget window;
    Ui_Form_Exec ui;
};

QTEST_MAIN(TestBinariespanel)
#include "binariespanel_test.moc"
