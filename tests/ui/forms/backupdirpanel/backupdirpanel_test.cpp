// The backup-directory window form: a caption, a path field and a submit
// button, directly on the host.
#include <ui_form_protect.h>

#include <formtest.h>

#include <QSignalSpy>
#include <QTest>

using namespace formcheck;

namespace {

FormLayout protectLayout() {
    FormLayout layout;
    layout.name = "Form_Protect";
    layout.build = [](QWidget *host) { Ui_Form_Protect().setupUi(host); };
    layout.objects = {
        {"lineEdit_path", "QLineEdit", "Form_Protect"},
        {"submitButton_package", "QPushButton", "Form_Protect"},
        {"label", "QLabel", "Form_Protect"},
    };
    layout.rects = {
        {"lineEdit_path", {61, 58, 261, 31}},
        {"submitButton_package", {354, 58, 101, 31}},
        {"label", {60, 30, 141, 31}},
    };
    layout.sizes = {{"Form_Protect", {525, 150}, {0, 0}, {16777215, 16777215}}};
    // The caption's point size stays the application's.
    layout.fonts = {
        {"lineEdit_path", false, "", 0, false, 50},
        {"submitButton_package", false, "", 0, false, 50},
        {"label", true, "Agency FB", 0, true, 75},
    };
    layout.texts = {
        {"Form_Protect", "windowTitle", "目录保护"},
        {"submitButton_package", "text", "提交"},
        {"label", "text", "输入保护的目录或文件"},
    };
    // The caption reaches into the field's top rows and lies above it there.
    layout.stacks = {{"Form_Protect", {"lineEdit_path", "submitButton_package", "label"}}};
    return layout;
}

} // namespace

class TestBackupdirpanel : public FormTest {
    Q_OBJECT
public:
    TestBackupdirpanel() : FormTest(protectLayout()) { ui.setupUi(&window); }

private slots:
    void pathFieldStartsEmptyAndEditable() {
        QVERIFY(ui.lineEdit_path->text().isEmpty());
        QVERIFY(ui.lineEdit_path->placeholderText().isEmpty());
        QVERIFY(!ui.lineEdit_path->isReadOnly());
    }

    // Enter in the field hands nothing over: the button is no default button.
    void enterInPathFieldClicksNothing() {
        QSignalSpy clicked(ui.submitButton_package, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ui.lineEdit_path->setFocus();
        QTest::keyClick(ui.lineEdit_path, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(!ui.submitButton_package->isDefault());
        QCOMPARE(ui.lineEdit_path->nextInFocusChain(), ui.submitButton_package);
        QCOMPARE(ui.label->focusPolicy(), Qt::NoFocus);
    }

    void retranslateKeepsTypedPath() {
        ui.lineEdit_path->setText("/opt/product/backup/");
        ui.retranslateUi(&window);
        QCOMPARE(ui.lineEdit_path->text(), QString("/opt/product/backup/"));
        QCOMPARE(window.windowTitle(), QString("目录保护"));
        ui.lineEdit_path->clear();
    }

private:
    QWidget window;
    Ui_Form_Protect ui;
};

QTEST_MAIN(TestBackupdirpanel)
#include "backupdirpanel_test.moc"
