// Start-up state of the windows, their wiring and the centring arithmetic.
#include "apptest.h"
#include "center.h"
#include "frommain.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QtTest>
#include <memory>

// Checks how FromMain starts: which windows are visible, the empty selection lists, the version
// label, construction failing without a VERSION setting, the centring arithmetic of
// wardenapp::centeredTopLeft, and the buttons that show or hide windows. init makes and shows a
// new FromMain before each case and cleanup destroys it, so no window or list state carries over
// between cases. settings_ holds the settings the constructor reads, and the one case that edits
// them puts VERSION back before it asserts anything.
class WindowsTest : public QObject {
    Q_OBJECT
    ravktest::TempSettings settings_;
    std::unique_ptr<FromMain> mw_;

    // These are the eight secondary windows the main window owns, each its own top-level window.
    QList<QWidget *> subWindows() const {
        return {mw_->about,    mw_->frompexcel, mw_->fromtip,     mw_->frombaseline,
                mw_->fromexec, mw_->fromprkill, mw_->fromprotect, mw_->fromsoftdir};
    }

private Q_SLOTS:
    void init() {
        mw_ = std::make_unique<FromMain>();
        mw_->show();
    }
    void cleanup() { mw_.reset(); }

    void startsWithOnlyTheMainWindowVisible() {
        QCOMPARE(mw_->windowTitle(), QStringLiteral("Ravk平台策略申请工具"));
        int visible = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            visible += w->isVisible() ? 1 : 0;
        // Exactly one top-level widget may be visible, and the checks below show it is the main
        // window.
        QCOMPARE(visible, 1);
        QVERIFY(mw_->isVisible());
        for (QWidget *w : subWindows()) {
            QVERIFY(w->isWindow());
            QVERIFY2(!w->isVisible(), qPrintable(w->objectName()));
        }
        QCOMPARE(mw_->comboBox_system->currentText(), QStringLiteral("请选择"));
        QCOMPARE(mw_->comboBox_software_type->currentText(), QStringLiteral("请选择"));
        QVERIFY(mw_->lineEdit_name->text().isEmpty());
        QCOMPARE(mw_->tableWidget->rowCount(), 0);
    }

    void selectionStateStartsEmpty() {
        for (const ravk::Value *list :
             {&mw_->mgzylabel, &mw_->prkillprocess, &mw_->allowkillprocess, &mw_->execprocess,
              &mw_->softdir, &mw_->softdir_protect}) {
            QVERIFY(list->is_array());
            QVERIFY(list->empty());
        }
        QVERIFY(mw_->protectdir.isEmpty());
        QCOMPARE(mw_->intervalnum, 0);
    }

    void aboutWindowShowsTheConfiguredVersion() {
        QCOMPARE(mw_->about->label_version->text(), QStringLiteral("QOR-test"));
        mw_->action_about->trigger();
        QVERIFY(mw_->about->isVisible());
    }

    // A missing version fails the construction, and leaves no window behind.
    void missingVersionFailsTheConstruction() {
        const int windows = QApplication::topLevelWidgets().size();
        // VERSION is erased before construction so the constructor fails.
        settings_.erase("VERSION");
        bool failed = false;
        try {
            FromMain broken;
        } catch (const std::exception &) {
            failed = true;
        }
        // VERSION is restored before QVERIFY, because a failing QVERIFY returns at once and later
        // cases still need it.
        settings_.set("VERSION", "QOR-test");
        QVERIFY(failed);
        // The same top-level count shows the failed construction left no window behind.
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    }

    // QRect::center counts the last pixel, so 1920x1040 has centre (959, 519). centeredTopLeft
    // places the frame so that its own centre matches: a 922x700 frame has centre offset (460,
    // 349), which gives (499, 170). Only the frame's size matters, not its starting point (5, 7),
    // and a frame larger than the area gets a negative corner.
    void centringArithmetic_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("1920x1040 main")
            << QRect(0, 0, 1920, 1040) << QSize(922, 700) << QPoint(959, 519) << QPoint(499, 170);
        QTest::newRow("1920x1040 tip")
            << QRect(0, 0, 1920, 1040) << QSize(400, 150) << QPoint(959, 519) << QPoint(760, 445);
        QTest::newRow("panel on top")
            << QRect(0, 27, 1366, 741) << QSize(922, 700) << QPoint(682, 397) << QPoint(222, 48);
        QTest::newRow("larger than area")
            << QRect(0, 0, 800, 600) << QSize(922, 700) << QPoint(399, 299) << QPoint(-61, -50);
    }
    void centringArithmetic() {
        QFETCH(QRect, area);
        QFETCH(QSize, frame);
        QFETCH(QPoint, centre);
        QFETCH(QPoint, topLeft);
        QCOMPARE(area.center(), centre);
        QCOMPARE(wardenapp::centeredTopLeft(QRect(QPoint(5, 7), frame), area), topLeft);
    }

    void windowsAreCentredOnTheScreenOnce() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // This window is never shown, so each window must already be centred by its construction.
        FromMain hidden; // centred before it is first shown
        for (QWidget *w :
             {static_cast<QWidget *>(&hidden), static_cast<QWidget *>(hidden.about),
              static_cast<QWidget *>(hidden.frompexcel), static_cast<QWidget *>(hidden.fromtip),
              static_cast<QWidget *>(hidden.frombaseline), static_cast<QWidget *>(hidden.fromexec),
              static_cast<QWidget *>(hidden.fromprkill), static_cast<QWidget *>(hidden.fromprotect),
              static_cast<QWidget *>(hidden.fromsoftdir)})
            QCOMPARE(w->frameGeometry().center(), area.center());
        // A moved window shows again where the user left it.
        mw_->fromprotect->show();
        mw_->fromprotect->move(10, 20);
        mw_->fromprotect->close();
        mw_->mgzy_pushButton_3->click();
        QCOMPARE(mw_->fromprotect->pos(), QPoint(10, 20));
    }

    void sensitiveResourceTableIsReadOnlyWithRowSelection() {
        QTableWidget *t = mw_->frombaseline->tableWidget_excel;
        QCOMPARE(t->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(t->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void buttonsWithoutPreconditionShowTheirWindow() {
        mw_->action_import_package->trigger();
        QVERIFY(mw_->frompexcel->isVisible());
        mw_->mgzy_pushButton_3->click();
        QVERIFY(mw_->fromprotect->isVisible());
    }

    void closingPageButtonsHideTheirPage() {
        struct Page {
            QWidget *window;
            QAbstractButton *submit;
        };
        for (const Page &p : {Page{mw_->frombaseline, mw_->frombaseline->pushButton},
                              Page{mw_->fromprkill, mw_->fromprkill->prkill_pushButton},
                              Page{mw_->fromsoftdir, mw_->fromsoftdir->softdir_pushButton}}) {
            p.window->show();
            p.submit->click();
            QVERIFY(!p.window->isVisible());
        }
    }

    void mainWindowClosedWhileAboutOpenKeepsRunning() {
        bool runningAfterMainClosed = false;
        // The zero-delay timer runs only once exec has started the event loop. Exiting with About
        // open closes the main window but keeps the application running until About closes, and
        // then exec returns 0.
        QTimer::singleShot(0, [&] {
            mw_->action_about->trigger();
            mw_->action_exit->trigger();
            QTimer::singleShot(50, [&] {
                runningAfterMainClosed = !mw_->isVisible() && mw_->about->isVisible();
                mw_->about->close();
            });
        });
        // The timeout returns 1 from exec and so fails the comparison if the application never
        // quits.
        QTimer::singleShot(5000, [] { QApplication::exit(1); }); // never reached
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(runningAfterMainClosed);
    }
};

QTEST_MAIN(WindowsTest)
#include "windows_test.moc"
