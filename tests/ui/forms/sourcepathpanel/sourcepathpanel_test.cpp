// The stand-alone package path dialog form: the import dialog's widgets with
// its own title, button text and caption width, and both buttons wired to
// the host.
#include <ui_form_package.h>
#include <ui_form_package_path.h>

#include <packagedialog.h>

#include <QTest>

#include <stdexcept>

using namespace formcheck;

namespace {

FormLayout pathLayout() {
    FormLayout layout = packageDialogLayout(131);
    layout.build = [](QWidget *host) { sourcepathpanel::Ui_Form_Package().setupUi(host); };
    layout.texts = {
        {"Form_Package", "windowTitle", "软件包路径导入"},
        {"toolButton_choice", "text", "..."},
        {"pushButton_package", "text", "导入包路径"},
        {"label", "text", "选择软件包所在位置"},
    };
    layout.clicks = {{"toolButton_choice", {"read"}}, {"pushButton_package", {"importpackage"}}};
    return layout;
}

} // namespace

class TestSourcepathpanel : public FormTest {
    Q_OBJECT
public:
    TestSourcepathpanel() : FormTest(pathLayout()) {}

private slots:
    // The first slot the host lacks is named.
    void hostMissingASlotIsRefused() {
        const auto refusal = [](QWidget *host) {
            try {
                sourcepathpanel::Ui_Form_Package().setupUi(host);
            } catch (const std::logic_error &e) {
                return QString(e.what());
            }
            return QString();
        };
        QWidget plain;
        expectMissingSlot("QWidget", "read()", "toolButton_choice");
        QVERIFY(refusal(&plain).contains("read()"));
        ReadOnlyHost readOnly;
        expectMissingSlot("formcheck::ReadOnlyHost", "importpackage()", "pushButton_package");
        const QString message = refusal(&readOnly);
        QVERIFY2(message.contains("importpackage()"), qPrintable(message));
    }

    // Both classes in one program, each building its own dialog.
    void bothPackageFormsLinkSideBySide() {
        SlotHost importHost, pathHost;
        Ui_Form_Package importForm;
        sourcepathpanel::Ui_Form_Package pathForm;
        importForm.setupUi(&importHost);
        pathForm.setupUi(&pathHost);
        QCOMPARE(importHost.windowTitle(), QString("软件包导入"));
        QCOMPARE(pathHost.windowTitle(), QString("软件包路径导入"));
        QCOMPARE(importForm.label->width(), 141);
        QCOMPARE(pathForm.label->width(), 131);
    }
};

QTEST_MAIN(TestSourcepathpanel)
#include "sourcepathpanel_test.moc"
