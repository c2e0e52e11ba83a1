// The package dialog (file choice, package type, reading) and the package
// import with its progress window.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"
#include "modals.h"

#include <QTimer>
#include <QtTest>
#include <memory>

class PackageTest : public AppCase {
    Q_OBJECT

    // An existing file in the scratch folder, chosen through the chooser.
    QString choose(const QString &name) {
        const std::string path = settings_.dir().str() + "/" + name.toStdString();
        ravktest::writeFile(path, "");
        ModalAnswerer answer;
        answer.files << QString::fromStdString(path);
        mw_->frompexcel->toolButton_choice->click();
        return QString::fromStdString(path);
    }

    void importing(const ravk::Value &map) {
        fake::reader = [map](const std::string &, const std::string &) { return map; };
    }

private Q_SLOTS:
    void chooserStartsInRootAndFillsThePath() {
        const std::string path = settings_.dir().str() + "/foo.deb";
        ravktest::writeFile(path, "");
        ModalAnswerer answer;
        answer.files << QString::fromStdString(path);
        mw_->frompexcel->toolButton_choice->click();
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].title, QStringLiteral("读取"));
        QCOMPARE(answer.seen[0].directory, QStringLiteral("/root"));
        // No name filter (Qt then offers every file) and no options.
        QCOMPARE(answer.seen[0].nameFilters.size(), 1);
        QVERIFY(answer.seen[0].nameFilters[0].endsWith(QStringLiteral("(*)")));
        QCOMPARE(answer.seen[0].options, 0);
        QCOMPARE(answer.seen[0].parent, mw_->frompexcel);
        QCOMPARE(mw_->frompexcel->lineEdit_path->text(), QString::fromStdString(path));
        QCOMPARE(mw_->frompexcel->filedir, QString::fromStdString(path));
        QVERIFY(fake::reads.empty()); // choosing does not read
    }

    void cancelledChooserClearsThePath() {
        choose("foo.deb");
        ModalAnswerer answer;
        answer.files << QString();
        mw_->frompexcel->toolButton_choice->click();
        QVERIFY(mw_->frompexcel->lineEdit_path->text().isEmpty());
        QVERIFY(mw_->frompexcel->filedir.isEmpty());
    }

    void packageTypeFromTheLastThreeCharacters_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind"); // empty: refused
        QTest::newRow("deb") << "foo.deb"
                             << "deb";
        QTest::newRow("rpm") << "foo.rpm"
                             << "rpm";
        QTest::newRow("no dot") << "foorpm"
                                << "rpm";
        QTest::newRow("upper case") << "foo.RPM"
                                    << "";
        QTest::newRow("mixed case") << "foo.Deb"
                                    << "";
        QTest::newRow("other") << "foo.tar"
                               << "";
    }
    void packageTypeFromTheLastThreeCharacters() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        const QString path = choose(file);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->frompexcel->show();
        QVERIFY(!mw_->frompexcel->importexcel());
        if (kind.isEmpty()) {
            QVERIFY(fake::reads.empty());
            QCOMPARE(answer.texts(), QStringList{"文件格式错误！"});
            QCOMPARE(answer.seen[0].title, QStringLiteral("警告"));
            QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
            QCOMPARE(answer.seen[0].parent, mw_->frompexcel);
            QVERIFY(!mw_->frompexcel->isVisible());
            QVERIFY(log.since().empty());
        } else {
            QCOMPARE(fake::reads.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(fake::reads[0].first), kind);
            QCOMPARE(QString::fromStdString(fake::reads[0].second), path);
            QVERIFY(answer.seen.isEmpty());
            QCOMPARE(log.messages(), QStringList{"import software package path: " + path + " "});
        }
    }

    void shortPathIsComparedWhole() {
        mw_->frompexcel->filedir = QStringLiteral("pm");
        ModalAnswerer answer;
        QVERIFY(!mw_->frompexcel->importexcel());
        QCOMPARE(answer.texts(), QStringList{"文件格式错误！"});
    }

    void typedPathIsIgnored() {
        mw_->frompexcel->lineEdit_path->setText(QStringLiteral("/tmp/typed.deb"));
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        QVERIFY(!mw_->frompexcel->importexcel());
        QCOMPARE(answer.texts(), QStringList{"目录不能为空！"});
        QCOMPARE(answer.seen[0].title, QStringLiteral("警告"));
        QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(answer.seen[0].parent, mw_->frompexcel);
        QVERIFY(fake::reads.empty());
        QCOMPARE(log.messages(), QStringList{"import software package dir not null "});
    }

    void importShowsTheExecutablesPage() {
        choose("foo.deb");
        importing(fake::package(texts({"/usr/bin/a", "/usr/bin/b"}), texts({"/opt/foo"})));
        LogWatch log(settings_["LOGFILE"]);
        mw_->action_import_package->trigger();
        mw_->frompexcel->pushButton_package->click();
        QVERIFY(!mw_->frompexcel->isVisible());
        QVERIFY(!mw_->fromtip->isVisible());
        QVERIFY(mw_->fromexec->isVisible());
        QTableWidget *t = mw_->fromexec->tableWidget;
        QCOMPARE(columnTexts(t), (QStringList{"/usr/bin/a", "/usr/bin/b"}));
        for (int r = 0; r < 2; ++r) {
            QVERIFY(!boxAt(t, r)->isChecked());
            QCOMPARE(QString(boxAt(t, r)->labelName()), QStringLiteral("execlabel"));
        }
        QCOMPARE(mw_->softdir, texts({"/opt/foo"}));
        QCOMPARE(fake::reads.size(), std::size_t(1));
        const QStringList records = log.messages();
        QCOMPARE(records.size(), 2);
        QVERIFY(records[0].startsWith("import software package path: "));
        QCOMPARE(records[1], QStringLiteral("import exec_tabledata success"));
        QCOMPARE(log.functions(), (QStringList{"softlist", "showexec"}));
    }

    void importWithoutChosenFileCountsBehindTheWarning() {
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        bool tipShown = false;
        int lcd = -1;
        answer.whileOpen = [&](QMessageBox *) {
            tipShown = mw_->fromtip->isVisible();
            QTest::qWait(2500);
            lcd = mw_->fromtip->lcdNumber->intValue();
        };
        mw_->frompexcel->pushButton_package->click();
        QCOMPARE(answer.texts(), QStringList{"目录不能为空！"});
        QVERIFY(tipShown);
        QVERIFY2(lcd >= 1, qPrintable(QString::number(lcd)));
        QVERIFY(!mw_->fromtip->isVisible());
        QVERIFY(!mw_->fromexec->isVisible());
        QCOMPARE(log.messages(), (QStringList{"import software package dir not null ",
                                              "upload soft package is null! list info TypeError"}));
    }

    void importFailures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("record");
        QTest::newRow("wrong name") << "foo.zip"
                                    << "upload soft package is null! list info TypeError";
        QTest::newRow("no map") << "none.deb"
                                << "upload soft package is null! list info TypeError";
        QTest::newRow("no executables") << "empty.deb"
                                        << "soft package, Can't find soft_exec_file eq 0";
        QTest::newRow("executables not a list")
            << "text.deb"
            << "upload soft package is null! list info TypeError";
    }
    void importFailures() {
        QFETCH(QString, file);
        QFETCH(QString, record);
        mw_->softdir = texts({"/opt/earlier"});
        fake::reader = [](const std::string &,
                          const std::string &path) -> std::optional<ravk::Value> {
            if (path.find("empty.deb") != std::string::npos)
                return fake::package(ravk::Value::array(), texts({"/opt/new"}));
            if (path.find("text.deb") != std::string::npos) {
                ravk::Value map = fake::package(ravk::Value::array());
                map["soft_exec_file"] = "/usr/bin/a";
                return map;
            }
            return std::nullopt;
        };
        choose(file);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->frompexcel->pushButton_package->click();
        QVERIFY(!mw_->fromtip->isVisible());
        QVERIFY(!mw_->fromexec->isVisible());
        QVERIFY(!mw_->frompexcel->isVisible());
        QCOMPARE(mw_->softdir, texts({"/opt/earlier"}));
        QCOMPARE(log.messages().last(), record);
        QCOMPARE(log.functions().last(), QStringLiteral("package_import"));
        QCOMPARE(log.count(record.toStdString()), 1);
        QCOMPARE(answer.seen.size(), file.endsWith("zip") ? 1 : 0);
    }

    // A reader that fails, or a map without its keys, ends the import with
    // one fault record and never leaves the progress window behind.
    void unexpectedFailuresCloseTheProgressWindow_data() {
        QTest::addColumn<int>("failure");
        QTest::newRow("reader throws") << 0;
        QTest::newRow("no soft_exec_file") << 1;
        QTest::newRow("no softdir_t") << 2;
    }
    void unexpectedFailuresCloseTheProgressWindow() {
        QFETCH(int, failure);
        fake::reader = [failure](const std::string &,
                                 const std::string &) -> std::optional<ravk::Value> {
            if (failure == 0)
                throw std::runtime_error("damaged archive");
            ravk::Value map = fake::package(texts({"/usr/bin/a"}));
            map.erase(failure == 1 ? "soft_exec_file" : "softdir_t");
            return map;
        };
        choose("foo.deb");
        LogWatch log(settings_["LOGFILE"]);
        mw_->frompexcel->pushButton_package->click();
        QVERIFY(!mw_->fromtip->isVisible());
        QCOMPARE(log.count(" ERROR "), 1);
        QVERIFY(log.has("package_import"));
    }

    void oneTimerRestartedAtEveryImport() {
        choose("foo.deb");
        importing(fake::package(texts({"/usr/bin/a"})));
        mw_->frompexcel->pushButton_package->click();
        QTRY_VERIFY_WITH_TIMEOUT(mw_->intervalnum >= 2, 5000);
        QCOMPARE(mw_->fromtip->lcdNumber->intValue(), mw_->intervalnum - 1); // still ticking
        mw_->frompexcel->pushButton_package->click();
        QCOMPARE(mw_->intervalnum, 0);
        QCOMPARE(mw_->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        QTest::qWait(1200);
        QCOMPARE(mw_->intervalnum, 1);
    }

    // A package import that finds executables starts a new selection: what
    // was chosen for the earlier package goes, from the lists and from the
    // main window's table; an import that finds none changes nothing.
    void secondImportStartsANewSelection() {
        choose("foo.deb");
        importing(fake::package(texts({"/usr/bin/a"}), texts({"/opt/a"})));
        mw_->frompexcel->pushButton_package->click();
        boxAt(mw_->fromexec->tableWidget, 0)->click();
        mw_->fromexec->exec_pushButton->click();
        mw_->mgzy_pushButton_2->click();
        boxAt(mw_->fromprkill->prkill_tableWidget_2, 0)->click();
        boxAt(mw_->fromprkill->allowkill_tableWidget_2, 0)->click();
        mw_->mgzy_pushButton_4->click();
        boxAt(mw_->fromsoftdir->tableWidget, 0)->click();
        mw_->mgzylabel =
            ravk::Value::array({ravk::Value{{"文件", "etc_t"}, {"mgzy", "/etc/hosts"}}});
        const ravk::Value mgzylabel = mw_->mgzylabel;
        const auto chosen = [this] {
            return ravk::Value::array({mw_->execprocess, mw_->prkillprocess, mw_->allowkillprocess,
                                       mw_->softdir_protect});
        };
        const ravk::Value all = ravk::Value::array({texts({"/usr/bin/a"}), texts({"/usr/bin/a"}),
                                                    texts({"/usr/bin/a"}), texts({"/opt/a"})});
        QCOMPARE(chosen(), all);
        QCOMPARE(columnTexts(mw_->tableWidget), QStringList{"/usr/bin/a"});

        importing(fake::package(ravk::Value::array(), texts({"/opt/none"})));
        mw_->frompexcel->pushButton_package->click();
        QCOMPARE(chosen(), all);
        QCOMPARE(columnTexts(mw_->tableWidget), QStringList{"/usr/bin/a"});

        importing(fake::package(texts({"/usr/bin/b", "/usr/bin/c"}), texts({"/opt/b"})));
        mw_->frompexcel->pushButton_package->click();
        const ravk::Value none = ravk::Value::array();
        QCOMPARE(chosen(), ravk::Value::array({none, none, none, none}));
        QCOMPARE(mw_->tableWidget->rowCount(), 0);
        QCOMPARE(mw_->mgzylabel, mgzylabel); // the platform's resources, not the package's
        QCOMPARE(columnTexts(mw_->fromexec->tableWidget),
                 (QStringList{"/usr/bin/b", "/usr/bin/c"}));
        QVERIFY(!boxAt(mw_->fromexec->tableWidget, 0)->isChecked());
        QCOMPARE(mw_->softdir, texts({"/opt/b"}));
    }
};

QTEST_MAIN(PackageTest)
#include "package_test.moc"
