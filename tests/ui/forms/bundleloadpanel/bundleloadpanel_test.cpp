// The package import dialog form: its widgets, texts and the "..." button
// wired to the host's read().
#include <ui_form_package.h>

#include <packagedialog.h>

#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace formcheck;

namespace {

FormLayout packageLayout() {
    FormLayout layout = packageDialogLayout(141);
    layout.build = [](QWidget *host) { Ui_Form_Package().setupUi(host); };
    layout.texts = {
        {"Form_Package", "windowTitle", "软件包导入"},
        {"toolButton_choice", "text", "..."},
        {"pushButton_package", "text", "导入软件包"},
        {"label", "text", "选择软件包所在位置"},
    };
    // The import button is the controller's to wire.
    layout.clicks = {{"toolButton_choice", {"read"}}, {"pushButton_package", {}}};
    return layout;
}

} // namespace

class TestBundleloadpanel : public FormTest {
    Q_OBJECT
public:
    TestBundleloadpanel() : FormTest(packageLayout()) {}

private slots:
    void hostWithoutReadIsRefused() {
        QWidget plain;
        Ui_Form_Package form;
        expectMissingSlot("QWidget", "read()", "toolButton_choice");
        try {
            form.setupUi(&plain);
            QFAIL("setupUi accepted a host without read()");
        } catch (const std::logic_error &e) {
            QVERIFY2(QString(e.what()).contains("read()"), e.what());
        }
    }

    // Only the chooser writes the path field.
    void pathFieldIsReadOnly() {
        SlotHost window;
        Ui_Form_Package form;
        form.setupUi(&window);
        QVERIFY(form.lineEdit_path->isReadOnly());
    }

    // Enter in the path field starts nothing; focus runs field, "...",
    // import button.
    void enterInPathFieldStartsNothing() {
        SlotHost window;
        Ui_Form_Package form;
        form.setupUi(&window);
        QSignalSpy clicked(form.pushButton_package, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(form.lineEdit_path, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
        QVERIFY(window.calls.isEmpty());
        QCOMPARE(form.lineEdit_path->nextInFocusChain(), form.toolButton_choice);
        QCOMPARE(form.toolButton_choice->nextInFocusChain(), form.pushButton_package);
    }
};

QTEST_MAIN(TestBundleloadpanel)
#include "bundleloadpanel_test.moc"
