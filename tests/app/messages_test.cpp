// The warning and information boxes chosen by code.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"
#include "modals.h"

#include <QFileDialog>
#include <QtTest>
#include <memory>

class MessagesTest : public AppCase {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs code n with texts[n - 1], so code 3 expects the third text; the trailing
    // spaces belong to the expected text.
    void warningTable_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        const char *texts[] = {"信息填写不全或未选择敏感资源！",
                               "SE策略编译失败!",
                               "未选择软件包或数据导入失败!",
                               "信息填写不全! ",
                               "软件名称格式有误, 请重新输入! ",
                               "未导入软件包列表! ",
                               "未选择操作系统平台! ",
                               "未选择软件类型! ",
                               "保护目录格式错误! "};
        for (int code = 1; code <= 9; ++code)
            QTest::addRow("%d", code) << code << QString::fromUtf8(texts[code - 1]);
    }
    void warningTable() {
        QFETCH(int, code);
        QFETCH(QString, text);
        ModalAnswerer answer;
        mw_->tipwaring(static_cast<Warning>(code));
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].kind, QStringLiteral("warning"));
        QCOMPARE(answer.seen[0].title, QStringLiteral("警告"));
        QCOMPARE(answer.seen[0].text, text);
        // A warning box offers Yes only.
        QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(answer.seen[0].parent, mw_.get());
    }

    // These codes lie just below, just above, and well below the table's range of 1 to 9.
    void warningCodeOutsideTheTableShowsNoBoxAndIsRecorded_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("0") << 0;
        QTest::newRow("10") << 10;
        QTest::newRow("-1") << -1;
    }
    void warningCodeOutsideTheTableShowsNoBoxAndIsRecorded() {
        QFETCH(int, code);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->tipwaring(static_cast<Warning>(code));
        QVERIFY(answer.seen.isEmpty());
        // The log written since the watch began has to carry an error-level record, not only the
        // message text.
        QVERIFY(log.since().find(" ERROR ") != std::string::npos);
        QVERIFY(log.has("no warning text for code " + std::to_string(code)));
    }

    void informationTable_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("text");
        // With code 1 the info is appended to the "/root/" location. The "%s" row shows that the
        // info is inserted as it stands and not used as a format.
        QTest::newRow("1 with file")
            << 1 << "acme_办公软件_foo-bin_2.1-3.secp"
            << "策略生成完成, 存放位置/root/acme_办公软件_foo-bin_2.1-3.secp";
        QTest::newRow("1 without") << 1 << QString() << "策略生成完成, 存放位置/root/";
        QTest::newRow("1 with %s") << 1 << "a%sb"
                                   << "策略生成完成, 存放位置/root/a%sb";
        // Code 2 ignores the info; any other code shows the info unchanged as the box text, even
        // when it is empty.
        QTest::newRow("2") << 2 << "ignored"
                           << "软件包列表信息导入成功!";
        QTest::newRow("other") << 5 << " as is "
                               << " as is ";
        QTest::newRow("other empty") << 7 << QString() << QString();
    }
    void informationTable() {
        QFETCH(int, code);
        QFETCH(QString, info);
        QFETCH(QString, text);
        ModalAnswerer answer;
        mw_->tipsuccess(code, info);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].kind, QStringLiteral("information"));
        QCOMPARE(answer.seen[0].title, QStringLiteral("提示"));
        QCOMPARE(answer.seen[0].text, text);
        QCOMPARE(answer.seen[0].parent, mw_.get());
    }

    void informationBoxOffersYesAndNo() {
        ModalAnswerer answer;
        // Answering No still closes the box, and the box has to offer both buttons.
        answer.press = QMessageBox::No;
        mw_->tipsuccess(2);
        QCOMPARE(answer.seen[0].buttons, QMessageBox::Yes | QMessageBox::No);
    }

    // The application opens Qt's own boxes and chooser when no test answers
    // them: each gets its parent, title, text and buttons, with no default
    // button; the chooser starts in /root and offers every file.
    void qtsOwnBoxesAndChooser() {
        struct Opened {
            QString kind;
            QString title;
            QString text;
            int buttons;
            const QWidget *parent;
        };
        QList<Opened> opened;
        const QWidget *last = nullptr;
        // Boxes block inside their own event loop, so a 5 ms timer polls the active modal widget;
        // last keeps a box that is still open from being recorded twice.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || modal == last)
                return;
            last = modal;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                opened << Opened{box->icon() == QMessageBox::Warning ? "warning" : "information",
                                 box->windowTitle(), box->text(),
                                 static_cast<int>(box->standardButtons()), box->parentWidget()};
                QVERIFY(!box->defaultButton());
                box->button(QMessageBox::Yes)->click();
            } else if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
                opened << Opened{"chooser", chooser->windowTitle(),
                                 chooser->directory().absolutePath(), 0, chooser->parentWidget()};
                QCOMPARE(chooser->nameFilters().size(), 1);
                QVERIFY(chooser->nameFilters()[0].endsWith(QStringLiteral("(*)")));
                // The chooser is opened with no option flags set.
                QCOMPARE(static_cast<int>(chooser->options()), 0);
                // Rejecting the chooser leaves the application without a chosen file.
                chooser->reject();
            }
        });
        closer.start();
        // The scripted answerer is removed so that the real Qt boxes open; the pointer it returns
        // is put back below.
        wardenapp::ModalBoxes *answers = wardenapp::setModalBoxes(nullptr);
        mw_->tipwaring(Warning::NoPlatform);
        mw_->tipsuccess(2);
        mw_->frompexcel->toolButton_choice->click();
        // The answerer is restored before any comparison, so a failed comparison cannot return
        // while it is still unset.
        wardenapp::setModalBoxes(answers);
        QCOMPARE(opened.size(), 3);
        const int yes = QMessageBox::Yes;
        const QList<Opened> expected = {
            {"warning", "警告", "未选择操作系统平台! ", yes, mw_.get()},
            {"information", "提示", "软件包列表信息导入成功!", yes | QMessageBox::No, mw_.get()},
            {"chooser", "读取", "/root", 0, mw_->frompexcel}};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(opened[i].kind, expected[i].kind);
            QCOMPARE(opened[i].title, expected[i].title);
            QCOMPARE(opened[i].text, expected[i].text);
            QCOMPARE(opened[i].buttons, expected[i].buttons);
            QCOMPARE(opened[i].parent, expected[i].parent);
        }
    }

    // A box that a test forgot to answer fails that test at once, instead of
    // waiting for a click until the test's time runs out.
    void unansweredBoxFailsTheTestAtOnce() {
        // The failure raised by the unanswered box is marked as expected, and Continue lets the
        // test go on to the next call.
        QEXPECT_FAIL("", "no answer is scripted for this warning", Continue);
        mw_->tipwaring(Warning::NoCategory);
        QEXPECT_FAIL("", "no path is scripted for this chooser", Continue);
        mw_->frompexcel->toolButton_choice->click();
        // The rejected chooser gave no path, so filedir stays empty.
        QVERIFY(mw_->frompexcel->filedir.isEmpty());
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
