// The about window form: the tool's title and version at a fixed size.
#include <ui_form_about.h>

#include <formtest.h>

#include <QTest>

using namespace formcheck;

namespace {

FormLayout aboutLayout() {
    FormLayout layout;
    layout.name = "Form_About";
    layout.build = [](QWidget *host) { Ui_Form_About().setupUi(host); };
    layout.objects = {
        {"label_title", "QLabel", "Form_About"},
        {"label_version", "QLabel", "Form_About"},
    };
    layout.rects = {
        {"label_title", {80, 30, 361, 71}},
        {"label_version", {220, 100, 131, 31}},
    };
    layout.sizes = {{"Form_About", {525, 170}, {525, 170}, {525, 170}}};
    layout.fonts = {
        {"label_title", true, "Adobe Arabic", 22, true, 75},
        {"label_version", true, "Adobe Arabic", 16, false, 50},
    };
    layout.texts = {
        {"Form_About", "windowTitle", "关于软件"},
        {"label_title", "text", "Ravk平台策略申请工具"},
        {"label_version", "text", "QOR1.0"},
    };
    // The version label, created second, lies on the row both share.
    layout.stacks = {{"Form_About", {"label_title", "label_version"}}};
    return layout;
}

} // namespace

class TestCreditspanel : public FormTest {
    Q_OBJECT
public:
    TestCreditspanel() : FormTest(aboutLayout()) { ui.setupUi(&window); }

private slots:
    // Labels keep their rectangles whatever their text: no growing, no wrap.
    void longVersionTextIsCutNotWrapped() {
        ui.label_version->setText("QOR1.0-build-20240101-very-long-version-text");
        QCOMPARE(ui.label_version->geometry(), QRect(220, 100, 131, 31));
        QVERIFY(!ui.label_version->wordWrap());
        ui.retranslateUi(&window);
        QCOMPARE(ui.label_version->text(), QString("QOR1.0"));
    }

    void windowCannotBeResized() {
        window.resize(800, 600);
        QCOMPARE(window.size(), QSize(525, 170));
    }

private:
    QWidget window;
    Ui_Form_About ui;
};

QTEST_MAIN(TestCreditspanel)
#include "creditspanel_test.moc"
