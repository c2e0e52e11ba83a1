// The progress window form: a please-wait note and a seconds count.
#include <ui_form_tip.h>

#include <formtest.h>

#include <QTest>

using namespace formcheck;

namespace {

const QString kFamily = "Agency FB";

FormLayout tipLayout() {
    FormLayout layout;
    layout.name = "Form_Tip";
    layout.build = [](QWidget *host) { Ui_Form_Tip().setupUi(host); };
    layout.objects = {
        {"groupBox", "QGroupBox", "Form_Tip"}, {"lcdNumber", "QLCDNumber", "groupBox"},
        {"label", "QLabel", "groupBox"},       {"label_2", "QLabel", "groupBox"},
        {"label_3", "QLabel", "groupBox"},
    };
    layout.rects = {
        {"groupBox", {10, 10, 381, 131}}, {"lcdNumber", {107, 56, 211, 51}},
        {"label", {14, 56, 91, 51}},      {"label_2", {17, 20, 191, 31}},
        {"label_3", {323, 58, 41, 51}},
    };
    // Expected size, minimum and maximum: width fixed at 400, height allowed from 150 to 200.
    layout.sizes = {{"Form_Tip", {400, 150}, {400, 150}, {400, 200}}};
    // Family and size only: bold and weight stay the application's.
    layout.fonts = {
        {"groupBox", false, "", 0, false, 50},     {"lcdNumber", false, "", 0, false, 50},
        {"label", true, kFamily, 28, false, 50},   {"label_2", true, kFamily, 10, false, 50},
        {"label_3", true, kFamily, 28, false, 50},
    };
    layout.texts = {
        {"Form_Tip", "windowTitle", "运行中"},
        {"groupBox", "title", "状态"},
        {"label", "text", "用时："},
        {"label_2", "text", "正在运行请稍等....."},
        {"label_3", "text", "秒"},
    };
    return layout;
}

} // namespace

class TestBusypanel : public FormTest {
    Q_OBJECT
public:
    TestBusypanel() : FormTest(tipLayout()) { ui.setupUi(&window); }

private slots:
    void countStartsAtToolkitDefaults() {
        // A default-constructed display serves as the reference, so the check follows the
        // toolkit's defaults instead of fixed numbers.
        const QLCDNumber fresh;
        QCOMPARE(ui.lcdNumber->intValue(), 0);
        QCOMPARE(ui.lcdNumber->digitCount(), fresh.digitCount());
        QCOMPARE(ui.lcdNumber->mode(), fresh.mode());
        QCOMPARE(ui.lcdNumber->segmentStyle(), fresh.segmentStyle());
    }

    void widgetsInTheGroupBoxDoNotOverlap() {
        const QList<QWidget *> inside = {ui.lcdNumber, ui.label, ui.label_2, ui.label_3};
        for (QWidget *a : inside) {
            // Child geometry is in the group box's coordinates, matching rect(), which starts at
            // 0,0.
            QVERIFY(ui.groupBox->rect().contains(a->geometry()));
            // Checks every ordered pair, skipping a widget paired with itself.
            for (QWidget *b : inside)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + " overlaps " + b->objectName()));
        }
    }

    // Width fixed at 400; height between 150 and 200; nothing moves.
    void stretchingKeepsWidgetsInPlace_data() {
        QTest::addColumn<QSize>("request");
        QTest::addColumn<QSize>("result");
        QTest::newRow("taller") << QSize(400, 180) << QSize(400, 180);
        // Requests outside the limits are clamped: 600×400 becomes 400×200 and 200×100 becomes
        // 400×150.
        QTest::newRow("beyond the maximum") << QSize(600, 400) << QSize(400, 200);
        QTest::newRow("below the minimum") << QSize(200, 100) << QSize(400, 150);
    }
    void stretchingKeepsWidgetsInPlace() {
        QFETCH(QSize, request);
        QFETCH(QSize, result);
        window.resize(request);
        QCOMPARE(window.size(), result);
        QCOMPARE(ui.groupBox->geometry(), QRect(10, 10, 381, 131));
        // Back to the designed size, so rows that run later start from it.
        window.resize(400, 150);
    }

    void retranslateLeavesTheCount() {
        // retranslateUi resets texts only, so the displayed count must survive it.
        ui.lcdNumber->display(42);
        ui.retranslateUi(&window);
        QCOMPARE(ui.lcdNumber->intValue(), 42);
        QCOMPARE(ui.label->text(), QString("用时："));
        // Retranslating must not resize the window.
        QCOMPARE(window.size(), QSize(400, 150));
        ui.lcdNumber->display(0);
    }

private:
    QWidget window;
    Ui_Form_Tip ui;
};

QTEST_MAIN(TestBusypanel)
#include "busypanel_test.moc"
