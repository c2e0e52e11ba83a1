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

// Drives the package dialog and the import through the main window mw_ and the fake platform.
// fake::reader supplies the map that a package read yields, fake::reads holds each read's kind and
// path, and LogWatch collects the log records written while it lives.
class PackageTest : public AppCase {
    Q_OBJECT

    // An existing file in the scratch folder, chosen through the chooser.
    QString choose(const QString &name) {
        // An empty file is written in the scratch folder so that the chosen path names a real
        // file.
        const std::string path = settings_.dir().str() + "/" + name.toStdString();
        ravktest::writeFile(path, "");
        // The answerer lives only for this call, so a box that opens later in the test needs its
        // own answerer. Its one scripted path answers the chooser that the tool button opens.
        ModalAnswerer answer;
        answer.files << QString::fromStdString(path);
        mw_->frompexcel->toolButton_choice->click();
        return QString::fromStdString(path);
    }

    void importing(const ravk::Value &map) {
        // Every read, whatever its kind and path, yields this map. It is captured by value, so it
        // outlives the argument.
        fake::reader = [map](const std::string &, const std::string &) { return map; };
    }

    // One second of the progress window's counter, delivered to the running
    // timer as the event loop delivers it; false when no timer runs.
    bool tick() {
        // A null or stopped timer means the progress window is not counting, and callers use the
        // false result to tell whether a tick happened.
        QTimer *timer = mw_->timer;
        if (!timer || !timer->isActive())
            return false;
        // A QTimerEvent carrying the timer's own id, sent straight to the timer, makes it emit
        // timeout at once, as if the second had passed. The test does not wait for the real
        // interval.
        QTimerEvent second(timer->timerId());
        QCoreApplication::sendEvent(timer, &second);
        return true;
    }

private Q_SLOTS:
    // Checks the chooser's caption, start directory and parent, and that the chosen path lands
    // both in the line edit and in filedir.
    void chooserStartsInRootAndFillsThePath() {
        const std::string path = settings_.dir().str() + "/foo.deb";
        ravktest::writeFile(path, "");
        ModalAnswerer answer;
        answer.files << QString::fromStdString(path);
        mw_->frompexcel->toolButton_choice->click();
        QCOMPARE(answer.seen.size(), 1);
        QCOMPARE(answer.seen[0].title, QStringLiteral("读取"));
        QCOMPARE(answer.seen[0].directory, QStringLiteral("/root"));
        QCOMPARE(answer.seen[0].parent, mw_->frompexcel);
        QCOMPARE(mw_->frompexcel->lineEdit_path->text(), QString::fromStdString(path));
        QCOMPARE(mw_->frompexcel->filedir, QString::fromStdString(path));
        QVERIFY(fake::reads.empty()); // choosing does not read
    }

    // First chooses foo.deb so both fields hold a path. It then answers a second chooser with an
    // empty path, which must clear both fields rather than keep the earlier choice.
    void cancelledChooserClearsThePath() {
        choose("foo.deb");
        ModalAnswerer answer;
        answer.files << QString();
        mw_->frompexcel->toolButton_choice->click();
        QVERIFY(mw_->frompexcel->lineEdit_path->text().isEmpty());
        QVERIFY(mw_->frompexcel->filedir.isEmpty());
    }

    // The type is taken from the last three characters as written, and the check is
    // case-sensitive. "foorpm" passes without a dot, while "RPM" and "Deb" are refused.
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
    // With an accepted type, the fake reads once with that kind and path, no box opens and one
    // record is logged. With a refused type, nothing is read, and one warning opens over the
    // dialog offering only Yes. The dialog is then hidden and nothing is logged.
    void packageTypeFromTheLastThreeCharacters() {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        const QString path = choose(file);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        // The dialog is shown first so that the hiding on a refused type can be seen.
        mw_->frompexcel->show();
        // Both branches expect importexcel to return false. The accepted types are told apart only
        // by the read and the log record.
        QVERIFY(!mw_->frompexcel->importexcel(mw_->frompexcel->filedir));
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

    // A two-character path is shorter than the three characters taken for the type. It is compared
    // whole and refused with the same format warning.
    void shortPathIsComparedWhole() {
        // filedir is set directly, with no chooser, so nothing is read from disk.
        mw_->frompexcel->filedir = QStringLiteral("pm");
        ModalAnswerer answer;
        QVERIFY(!mw_->frompexcel->importexcel(mw_->frompexcel->filedir));
        QCOMPARE(answer.texts(), QStringList{"文件格式错误！"});
    }

    // The path field shows only what the import reads: text typed into it,
    // over a chosen file or with nothing chosen, does not get there.
    void typedPathIsIgnored_data() {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("over a chosen file") << true;
        QTest::newRow("nothing chosen") << false;
    }
    // Typing into the path field must leave it showing only the chosen path, or nothing. The
    // import must then read the chosen path, never the typed text.
    void typedPathIsIgnored() {
        QFETCH(bool, chosen);
        const QString path = chosen ? choose("foo.deb") : QString();
        mw_->frompexcel->show();
        QTest::keyClicks(mw_->frompexcel->lineEdit_path, QStringLiteral("/tmp/typed.deb"));
        QCOMPARE(mw_->frompexcel->lineEdit_path->text(), path);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        if (chosen) {
            // With a file chosen, the button's import goes through and fills the executables table
            // from the read of the chosen path.
            importing(fake::package(texts({"/usr/bin/a"})));
            mw_->frompexcel->pushButton_package->click();
            QCOMPARE(fake::reads.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(fake::reads[0].second), path);
            QCOMPARE(columnTexts(mw_->fromexec->tableWidget), QStringList{"/usr/bin/a"});
            return;
        }
        // With nothing chosen, filedir is empty, so importexcel warns that the path must not be
        // empty, reads nothing and logs one record.
        QVERIFY(!mw_->frompexcel->importexcel(mw_->frompexcel->filedir));
        QCOMPARE(answer.texts(), QStringList{"目录不能为空！"});
        QCOMPARE(answer.seen[0].title, QStringLiteral("警告"));
        QCOMPARE(answer.seen[0].buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QCOMPARE(answer.seen[0].parent, mw_->frompexcel);
        QVERIFY(fake::reads.empty());
        QCOMPARE(log.messages(), QStringList{"import software package dir not null "});
    }

    // The menu action opens the dialog, and the package button then reads once and moves on to the
    // executables page. Every row must be unticked and labelled execlabel, softdir and
    // importedfile must come from the package, and two records must be logged from softlist and
    // showexec.
    void importShowsTheExecutablesPage() {
        const QString path = choose("foo.deb");
        importing(fake::package(texts({"/usr/bin/a", "/usr/bin/b"}), texts({"/opt/foo"})));
        LogWatch log(settings_["LOGFILE"]);
        // Opens the dialog through the menu, as the user would, so the page changes below start
        // from the dialog being shown.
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
        QCOMPARE(mw_->importedfile, path);
        QCOMPARE(fake::reads.size(), std::size_t(1));
        const QStringList records = log.messages();
        QCOMPARE(records.size(), 2);
        QVERIFY(records[0].startsWith("import software package path: "));
        QCOMPARE(records[1], QStringLiteral("import exec_tabledata success"));
        QCOMPARE(log.functions(), (QStringList{"softlist", "showexec"}));
    }

    // Presses the import with no file chosen. The progress window must already be showing and
    // counting behind the first warning, and after the second warning both it and the executables
    // page must be hidden.
    void importWithoutChosenFileCountsBehindTheWarning() {
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        bool tipShown = false;
        bool ticking = false;
        int lcd = -1;
        // whileOpen runs while a box is open, so what it reads is the state behind that box. Only
        // the empty-path warning is inspected; the later failure box returns at once.
        answer.whileOpen = [&](const SeenBox &box) {
            if (box.text != QStringLiteral("目录不能为空！"))
                return;
            tipShown = mw_->fromtip->isVisible();
            // Two ticks while the warning is open leave the display at 1. After one tick it would
            // show 0, as oneTimerRestartedAtEveryImport also checks.
            ticking = tick() && tick();
            lcd = mw_->fromtip->lcdNumber->intValue();
        };
        mw_->frompexcel->pushButton_package->click();
        QCOMPARE(answer.texts(), (QStringList{"目录不能为空！", "未选择软件包或数据导入失败!"}));
        QVERIFY(tipShown);
        QVERIFY(ticking);
        QCOMPARE(lcd, 1);
        QVERIFY(!mw_->fromtip->isVisible());
        QVERIFY(!mw_->fromexec->isVisible());
        QCOMPARE(log.messages(), (QStringList{"import software package dir not null ",
                                              "upload soft package is null! list info TypeError"}));
    }

    // A failed import after a good one changes nothing: the package that the
    // check and the generation read, the selections, the pages. It ends with
    // warning 3 after the records that name its cause (the dialog's own
    // warning first, where it has one), and no window of the import remains.
    void failedImportChangesNothing_data() {
        // Each row names a file whose name chooses, in the reader below, how the read fails. It
        // also gives the record that must come last before the final warning, matched as a prefix.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("record"); // the last one, up to its cause
        const QString nullMap = QStringLiteral("upload soft package is null! list info TypeError");
        // This is only a prefix. The rest of the record is the error's own text, as with "damaged
        // archive" for the reader that throws.
        const QString unexpected = QStringLiteral("package_import ended by an unexpected error: ");
        QTest::newRow("wrong name") << "foo.zip" << nullMap;
        QTest::newRow("no map") << "none.deb" << nullMap;
        QTest::newRow("no executables") << "empty.deb"
                                        << "soft package, Can't find soft_exec_file eq 0";
        QTest::newRow("executables not a list") << "exectext.deb" << nullMap;
        QTest::newRow("directories not a list") << "dirtext.deb" << nullMap;
        QTest::newRow("reader throws") << "throws.deb" << unexpected + "damaged archive";
        QTest::newRow("no soft_exec_file") << "noexec.deb" << unexpected;
        QTest::newRow("no softdir_t") << "nodirs.deb" << unexpected;
    }
    void failedImportChangesNothing() {
        QFETCH(QString, file);
        QFETCH(QString, record);
        // One reader serves both phases. good.deb yields a full package, and each other known name
        // starts from a new package and breaks it as its name says. An unknown name, such as
        // none.deb or foo.zip, yields no map.
        fake::reader = [](const std::string &,
                          const std::string &path) -> std::optional<ravk::Value> {
            const auto named = [&path](const char *name) {
                return path.find(name) != std::string::npos;
            };
            if (named("good.deb"))
                return fake::package(texts({"/usr/bin/a", "/usr/bin/b"}), texts({"/opt/a"}));
            ravk::Value map = fake::package(texts({"/usr/bin/new"}), texts({"/opt/new"}));
            if (named("empty.deb"))
                map["soft_exec_file"] = ravk::Value::array();
            else if (named("exectext.deb"))
                map["soft_exec_file"] = "/usr/bin/new";
            else if (named("dirtext.deb"))
                map["softdir_t"] = "/opt/new";
            else if (named("throws.deb"))
                throw std::runtime_error("damaged archive");
            else if (named("noexec.deb"))
                map.erase("soft_exec_file");
            else if (named("nodirs.deb"))
                map.erase("softdir_t");
            else
                return std::nullopt;
            return map;
        };
        // The good import, a tick on the second executable and a tick on the process-kill page
        // together leave the state that the failed import must not touch.
        const QString good = choose("good.deb");
        mw_->frompexcel->pushButton_package->click();
        boxAt(mw_->fromexec->tableWidget, 1)->click();
        mw_->fromexec->exec_pushButton->click();
        mw_->mgzy_pushButton_2->click();
        boxAt(mw_->fromprkill->prkill_tableWidget_2, 0)->click();
        mw_->fromprkill->prkill_pushButton->click();
        // Takes a snapshot of everything the import could change, as strings so that a mismatch
        // prints readably. It holds the file, the three dumped lists, the executables table's
        // paths and ticks, the main table, and whether the executables page shows.
        const auto state = [this] {
            QTableWidget *execs = mw_->fromexec->tableWidget;
            QStringList ticks;
            for (int r = 0; r < execs->rowCount(); ++r)
                ticks << (boxAt(execs, r)->isChecked() ? "x" : "");
            return QStringList{mw_->importedfile,
                               QString::fromStdString(mw_->execprocess.dump()),
                               QString::fromStdString(mw_->prkillprocess.dump()),
                               QString::fromStdString(mw_->softdir.dump()),
                               columnTexts(execs).join(','),
                               ticks.join(','),
                               columnTexts(mw_->tableWidget).join(','),
                               mw_->fromexec->isVisible() ? "shown" : "hidden"};
        };
        const QStringList before = state();
        // Ticking row 1 gives the ticks ",x", and /usr/bin/b then fills both process lists and the
        // main table.
        QCOMPARE(before,
                 (QStringList{good, R"(["/usr/bin/b"])", R"(["/usr/bin/b"])", R"(["/opt/a"])",
                              "/usr/bin/a,/usr/bin/b", ",x", "/usr/bin/b", "hidden"}));

        // This choice uses its own answerer inside choose, which is gone before the import's
        // answerer below is made.
        choose(file);
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        QStringList recordsBeforeWarning;
        // Stores the log as it stands each time a box opens. The last store comes at the final
        // warning, so the comparison below shows that nothing is logged after it.
        answer.whileOpen = [&](const SeenBox &) { recordsBeforeWarning = log.messages(); };
        mw_->frompexcel->pushButton_package->click();
        QStringList boxes{"未选择软件包或数据导入失败!"};
        // Only the zip name fails the type check, which puts the dialog's format warning before
        // the failure box.
        if (file.endsWith("zip"))
            boxes.prepend("文件格式错误！");
        QCOMPARE(answer.texts(), boxes);
        QVERIFY(recordsBeforeWarning.last().startsWith(record));
        QCOMPARE(log.messages(), recordsBeforeWarning);
        QCOMPARE(log.functions().last(), QStringLiteral("package_import"));
        // Exactly one logged record contains " ERROR ", whatever cause ended the import.
        QCOMPARE(log.count(" ERROR "), 1);
        QVERIFY(!mw_->fromtip->isVisible());
        QVERIFY(!mw_->frompexcel->isVisible());
        QCOMPARE(state(), before);
    }

    // A second import resets the count to 0 and keeps a single timer as a direct child of the main
    // window, with none added per import.
    void oneTimerRestartedAtEveryImport() {
        choose("foo.deb");
        importing(fake::package(texts({"/usr/bin/a"})));
        mw_->frompexcel->pushButton_package->click();
        QVERIFY(tick() && tick());
        QCOMPARE(mw_->timer->interval(), 1000); // a counter of seconds
        QCOMPARE(mw_->intervalnum, 2);
        // The display lags the count by one: intervalnum 2 shows 1 here, and intervalnum 1 shows 0
        // at the end.
        QCOMPARE(mw_->fromtip->lcdNumber->intValue(), 1); // still ticking
        mw_->frompexcel->pushButton_package->click();
        QCOMPARE(mw_->intervalnum, 0);
        // Counts only direct children, where the import's timer lives, so a second timer left from
        // the first import would make this 2.
        QCOMPARE(mw_->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
        QVERIFY(tick());
        QCOMPARE(mw_->intervalnum, 1);
        QCOMPARE(mw_->fromtip->lcdNumber->intValue(), 0);
    }

    // A package import that finds executables starts a new selection: what
    // was chosen for the earlier product goes, from the lists, the backup
    // path and the main window's table; an import that finds none changes
    // nothing.
    void secondImportStartsANewSelection() {
        // Fills every selection the main window keeps: an executable, kill and allow-kill picks, a
        // software directory, a resource in mgzylabel, and a backup path submitted on the protect
        // page.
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
        const ravk::Value resource = {{"文件", "etc_t"}, {"mgzy", "/etc/hosts"}};
        mw_->mgzylabel = ravk::Value::array({resource});
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/backup/"));
        mw_->fromprotect->submitButton_package->click();
        const auto chosen = [this] {
            return ravk::Value::array({mw_->execprocess, mw_->prkillprocess, mw_->allowkillprocess,
                                       mw_->softdir_protect, mw_->mgzylabel,
                                       mw_->protectdir.toStdString(),
                                       mw_->fromprotect->lineEdit_path->text().toStdString()});
        };
        // These are the selections after the first import: the one executable in all three process
        // lists, its directory, the resource, and the backup path both as protectdir and in the
        // field.
        const ravk::Value all = ravk::Value::array(
            {texts({"/usr/bin/a"}), texts({"/usr/bin/a"}), texts({"/usr/bin/a"}), texts({"/opt/a"}),
             ravk::Value::array({resource}), "/var/backup/", "/var/backup/"});
        QCOMPARE(chosen(), all);
        QCOMPARE(columnTexts(mw_->tableWidget), QStringList{"/usr/bin/a"});

        // An import with no executables must change nothing. Its boxes are answered inside the
        // block, so that answerer is gone before the next import.
        importing(fake::package(ravk::Value::array(), texts({"/opt/none"})));
        {
            ModalAnswerer answer;
            mw_->frompexcel->pushButton_package->click();
        }
        QCOMPARE(chosen(), all);
        QCOMPARE(columnTexts(mw_->tableWidget), QStringList{"/usr/bin/a"});

        // An import that finds executables must clear every selection, the backup path and its
        // field, and the main table. It must then offer the new executables unticked, with softdir
        // taken from the new package.
        importing(fake::package(texts({"/usr/bin/b", "/usr/bin/c"}), texts({"/opt/b"})));
        mw_->frompexcel->pushButton_package->click();
        const ravk::Value none = ravk::Value::array();
        QCOMPARE(chosen(), ravk::Value::array({none, none, none, none, none, "", ""}));
        QCOMPARE(mw_->tableWidget->rowCount(), 0);
        QCOMPARE(columnTexts(mw_->fromexec->tableWidget),
                 (QStringList{"/usr/bin/b", "/usr/bin/c"}));
        QVERIFY(!boxAt(mw_->fromexec->tableWidget, 0)->isChecked());
        QCOMPARE(mw_->softdir, texts({"/opt/b"}));
    }
};

QTEST_MAIN(PackageTest)
#include "package_test.moc"
