// The warning and information boxes chosen by code.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"
#include "modals.h"

#include <QtTest>
#include <memory>

class MessagesTest : public AppCase {
    Q_OBJECT

private Q_SLOTS:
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
        mw_->tipwaring(code);
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].kind, QStringLiteral("warning"));
        QCOMPARE(answer.seen[0].title, QStringLiteral("警告"));
        QCOMPARE(answer.seen[0].text, text);
        QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(answer.seen[0].defaultButton, QMessageBox::NoButton);
        QCOMPARE(answer.seen[0].parent, mw_.get());
    }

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
        mw_->tipwaring(code);
        QTest::qWait(30);
        QVERIFY(answer.seen.isEmpty());
        QVERIFY(log.since().find(" ERROR ") != std::string::npos);
        QVERIFY(log.has("no warning text for code " + std::to_string(code)));
    }

    void informationTable_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 with file")
            << 1 << "acme_办公软件_foo-bin_2.1-3.secp"
            << "策略生成完成, 存放位置/root/acme_办公软件_foo-bin_2.1-3.secp";
        QTest::newRow("1 without") << 1 << QString() << "策略生成完成, 存放位置/root/";
        QTest::newRow("1 with %s") << 1 << "a%sb"
                                   << "策略生成完成, 存放位置/root/a%sb";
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
        QMessageBox::StandardButtons buttons;
        answer.whileOpen = [&](QMessageBox *box) { buttons = box->standardButtons(); };
        answer.press = QMessageBox::No;
        mw_->tipsuccess(2);
        QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(answer.seen[0].defaultButton, QMessageBox::NoButton);
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
