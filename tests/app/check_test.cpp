// The input check's ordered warnings and the generation request: process
// status, the 20-key description, the outcome boxes and the backup path.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"
#include "modals.h"

#include <QtTest>
#include <cstdio>
#include <memory>
#include <unistd.h>

// Each test starts from AppCase's fresh window and settings file and drives the controller by
// clicking. It is judged by the modal texts ModalAnswerer collects, the requests fake::softdicts
// records and the log lines LogWatch reads past its mark.
class CheckTest : public AppCase {
    Q_OBJECT

    // Everything filled in so that the check passes, the package imported.
    void fillAll() {
        mw_->lineEdit_name->setText(QStringLiteral("acme"));
        // Whatever file is named, the package offers one executable and one directory, and a
        // request built from it carries package name foo-bin and version 2.1-3.
        fake::reader = [](const std::string &, const std::string &) {
            return fake::package(texts({"/usr/bin/foo"}), texts({"/opt/foo"}));
        };
        // filedir is set directly rather than through the chooser, so the import needs no file
        // dialog.
        mw_->frompexcel->filedir = QStringLiteral("/tmp/foo.deb");
        mw_->frompexcel->pushButton_package->click();
        mw_->fromexec->close();
        // Cleared after the import so that each test counts only the readings made by the input
        // check and by the request, two for a request that passes.
        fake::reads.clear();
        // Selected by text; index 0 of either box is the unselected state, which the tests use to
        // break the check.
        mw_->comboBox_system->setCurrentText(QStringLiteral("Talvane"));
        mw_->comboBox_software_type->setCurrentText(QStringLiteral("办公软件"));
    }

    // The controller's selection list of that name.
    ravk::Value &selection(const QString &list) {
        // Any name other than the first three yields the directory list, not only softdir_protect.
        return list == "execprocess"        ? mw_->execprocess
               : list == "prkillprocess"    ? mw_->prkillprocess
               : list == "allowkillprocess" ? mw_->allowkillprocess
                                            : mw_->softdir_protect;
    }

    // "策略生成" is refused before the generator is called: warning `box`
    // and one ERROR record, the last one, `record`.
    void expectRefused(const QString &box, const QString &record) {
        // Marked before the click, so the count and the last record cover this click alone; an
        // empty softdicts then proves the generator was never called.
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(answer.texts(), QStringList{box});
        QVERIFY(fake::softdicts.empty());
        QCOMPARE(log.count(" ERROR "), 1);
        QCOMPARE(log.messages().last(), record);
    }

private Q_SLOTS:
    // Each row breaks one input on top of the rows before it being correct.
    void checkWarnsInOrder_data() {
        QTest::addColumn<int>("broken");
        QTest::addColumn<QStringList>("boxes");
        // Row 0 breaks four inputs yet expects a single box, because the check stops at the first
        // failing input. Only row 2 gets two boxes in turn.
        QTest::newRow("empty name, all else unset") << 0 << QStringList{"信息填写不全! "};
        QTest::newRow("name rejected") << 1 << QStringList{"软件名称格式有误, 请重新输入! "};
        QTest::newRow("nothing imported")
            << 2 << QStringList{"目录不能为空！", "未选择软件包或数据导入失败!"};
        QTest::newRow("reader gives no map") << 3 << QStringList{"未选择软件包或数据导入失败!"};
        QTest::newRow("no executable names") << 4 << QStringList{"未导入软件包列表! "};
        QTest::newRow("names not a list") << 5 << QStringList{"未选择软件包或数据导入失败!"};
        QTest::newRow("no platform, no category") << 6 << QStringList{"未选择操作系统平台! "};
        QTest::newRow("no category") << 7 << QStringList{"未选择软件类型! "};
        QTest::newRow("backup path refused") << 8 << QStringList{"保护目录格式错误! "};
        QTest::newRow("path check gives no result") << 9 << QStringList{"保护目录格式错误! "};
    }
    void checkWarnsInOrder() {
        QFETCH(int, broken);
        QFETCH(QStringList, boxes);
        fillAll();
        switch (broken) {
        case 0:
            mw_->lineEdit_name->clear();
            mw_->importedfile.clear();
            mw_->comboBox_system->setCurrentIndex(0);
            mw_->comboBox_software_type->setCurrentIndex(0);
            break;
        case 1:
            fake::softname = [](const std::string &) { return ravk::Value(false); };
            break;
        case 2:
            mw_->importedfile.clear(); // as before the first import
            break;
        case 3:
            // Gives no map at all, while row 5's map holds a number for soft_exec_name; both end
            // in the same box.
            fake::reader = [](const std::string &, const std::string &) { return std::nullopt; };
            break;
        case 4:
        case 5:
            fake::reader = [broken](const std::string &, const std::string &) {
                ravk::Value map = fake::package(texts({"/usr/bin/foo"}));
                map["soft_exec_name"] = broken == 4 ? ravk::Value::array() : ravk::Value(3);
                return std::optional<ravk::Value>(map);
            };
            // The platform is unset too, yet only the names warning comes: the check fails on the
            // names before it reaches the platform.
            mw_->comboBox_system->setCurrentIndex(0);
            break;
        case 6:
            mw_->comboBox_system->setCurrentIndex(0);
            mw_->comboBox_software_type->setCurrentIndex(0);
            break;
        case 7:
            mw_->comboBox_software_type->setCurrentIndex(0);
            break;
        case 8:
            // The path check answering 0 and answering an empty value are both refusals.
            fake::protect = [](const std::string &, const std::string &) { return ravk::Value(0); };
            break;
        case 9:
            fake::protect = [](const std::string &, const std::string &) { return ravk::Value(); };
            break;
        }
        // Marked after fillAll, so the import's own records are not counted.
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(answer.texts(), boxes);
        QVERIFY(fake::softdicts.empty());
        QVERIFY(!log.has("Start rulesmith"));
        // Only the empty name writes the format record; the name check answering false writes
        // none.
        QCOMPARE(log.has("software name format Error"), broken == 0);
        // The infocheck error record is written in exactly the rows that show the package warning:
        // 2, 3 and 5.
        QCOMPARE(log.has("rulesmith func infocheck Error"),
                 boxes.contains("未选择软件包或数据导入失败!"));
        // Rows 0 to 2 fail before the check reads the package; from row 3 on, the check has read
        // it.
        QCOMPARE(fake::reads.empty(), broken <= 2);
    }

    // The check and the generation read the package last imported, whatever
    // the dialog was given since: another file chosen but not imported, the
    // chooser cancelled, a refused name, or a failed import of another file.
    void generationReadsTheLastImportedPackage_data() {
        QTest::addColumn<QString>("chosen"); // empty: the chooser cancelled
        QTest::addColumn<bool>("imported");  // the import button pressed for it
        // Rows 1 to 3 change the dialog without a successful import; row 4 imports a file whose
        // reading fails.
        QTest::newRow("other package chosen") << "/tmp/other.deb" << false;
        QTest::newRow("chooser cancelled") << "" << false;
        QTest::newRow("refused name chosen") << "/tmp/other.zip" << false;
        QTest::newRow("failed import of another") << "/tmp/broken.deb" << true;
    }
    void generationReadsTheLastImportedPackage() {
        QFETCH(QString, chosen);
        QFETCH(bool, imported);
        fillAll();
        // Any path other than foo.deb gives another executable and package pair, and broken.deb
        // gives nothing, so reading the wrong file would change the secp name or soft_exec_file.
        fake::reader = [](const std::string &,
                          const std::string &path) -> std::optional<ravk::Value> {
            if (path == "/tmp/broken.deb")
                return std::nullopt;
            ravk::Value map = fake::package(texts({"/usr/bin/foo"}), texts({"/opt/foo"}));
            if (path != "/tmp/foo.deb") {
                map["soft_exec_file"] = texts({"/usr/bin/other"});
                map["software_packname"] = texts({"other", "9"});
            }
            return map;
        };
        ModalAnswerer answer;
        // Queued as the chooser's answer; an empty entry cancels the chooser.
        answer.files << chosen;
        mw_->frompexcel->toolButton_choice->click();
        if (imported)
            mw_->frompexcel->pushButton_package->click();
        mw_->pushButton_complete->click();
        // The path is /root/ + name + "_" + category + "_" + package name + "_" + package version
        // + ".secp", here built from acme, foo-bin and 2.1-3, all taken from foo.deb.
        QCOMPARE(answer.texts().last(),
                 QStringLiteral("策略生成完成, 存放位置/root/acme_办公软件_foo-bin_2.1-3.secp"));
        QCOMPARE(fake::softdicts.size(), std::size_t(1));
        QCOMPARE(fake::softdicts[0]["soft_exec_file"], texts({"/usr/bin/foo"}));
        const std::size_t generationReads = 2;
        // Two readings, one for the check and one for the request, plus one for the failed import.
        // The loop skips that first reading, which was of broken.deb, and requires foo.deb for the
        // rest.
        QCOMPARE(fake::reads.size(), generationReads + (imported ? 1 : 0));
        for (std::size_t i = imported ? 1 : 0; i < fake::reads.size(); ++i)
            QCOMPARE(fake::reads[i].second, std::string("/tmp/foo.deb"));
    }

    // A ticked path that the package, read again for the request, does not
    // offer on the page it was ticked on (its file replaced since the
    // import) is refused: warning 6, one record naming the path.
    void tickNotInThePackageIsRefused_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("path");
        QTest::newRow("executable") << "execprocess"
                                    << "/usr/bin/gone";
        QTest::newRow("protected") << "prkillprocess"
                                   << "/usr/bin/gone";
        QTest::newRow("killer") << "allowkillprocess"
                                << "/usr/bin/gone";
        QTest::newRow("directory") << "softdir_protect"
                                   << "/opt/gone";
        // /usr/bin/foo is offered, but only as an executable, so ticking it as a directory is
        // refused: each ticked path is compared with the offers of its own page.
        QTest::newRow("executable as directory") << "softdir_protect"
                                                 << "/usr/bin/foo";
    }
    void tickNotInThePackageIsRefused() {
        QFETCH(QString, list);
        QFETCH(QString, path);
        fillAll();
        // The reference is taken before execprocess is reassigned. In the executable row it is
        // execprocess itself, which ends as foo followed by the bad path. In the other rows, foo
        // makes the executable list pass and the bad path is the only fault.
        ravk::Value &ticked = selection(list);
        mw_->execprocess = texts({"/usr/bin/foo"});
        ticked.push_back(path.toStdString());
        expectRefused("未导入软件包列表! ",
                      "the ticked path " + path +
                          " is not in the imported package /tmp/foo.deb: import the package "
                          "again and tick its paths anew");
    }

    // Pages left open while another package is imported offer nothing of the
    // earlier one: whatever is ticked on them afterwards, the request holds
    // only the package imported last.
    void openPagesKeepNothingOfTheEarlierPackage() {
        fillAll();
        // Each file offers its own executable and directory, so any trace of the first package's
        // name would show in the second request's dump.
        fake::reader = [](const std::string &, const std::string &file) {
            const bool knockd = file == "/tmp/knockd.deb";
            return fake::package(texts({knockd ? "/usr/sbin/knockd" : "/usr/sbin/lldpd"}),
                                 texts({knockd ? "/etc/knockd" : "/etc/lldpd"}));
        };
        // Each import ticks the first executable and confirms it, so execprocess is never empty
        // and the check can pass.
        const auto import = [this](const char *file) {
            mw_->frompexcel->filedir = QString::fromUtf8(file);
            mw_->frompexcel->pushButton_package->click();
            boxAt(mw_->fromexec->tableWidget, 0)->click();
            mw_->fromexec->exec_pushButton->click();
        };
        import("/tmp/knockd.deb");
        // With the first package loaded, opens two pages and ticks the first directory row, to see
        // whether these survive the second import.
        mw_->mgzy_pushButton_2->click();
        mw_->mgzy_pushButton_4->click();
        boxAt(mw_->fromsoftdir->tableWidget, 0)->click();
        import("/tmp/lldpd.deb");

        // The second import has closed both pages.
        QVERIFY(!mw_->fromprkill->isVisible());
        QVERIFY(!mw_->fromsoftdir->isVisible());
        // Every row on the three tables is ticked. None may name the first package, so even
        // ticking everything cannot bring that package into the request.
        for (QTableWidget *page :
             {mw_->fromprkill->prkill_tableWidget_2, mw_->fromprkill->allowkill_tableWidget_2,
              mw_->fromsoftdir->tableWidget}) {
            QVERIFY(!columnTexts(page).join(' ').contains("knockd"));
            for (int r = 0; r < page->rowCount(); ++r)
                if (!boxAt(page, r)->isChecked())
                    boxAt(page, r)->click();
        }
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(fake::softdicts.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(fake::softdicts[0].dump()).contains("knockd"), false);
        QCOMPARE(fake::softdicts[0]["execprocess"], texts({"/usr/sbin/lldpd"}));
    }

    // Resources ticked and a backup path given for one product, then another
    // product imported: its request carries neither, and the windows that
    // showed them are closed and empty.
    void nextProductGetsNoneOfTheEarlierChoices() {
        // The resource file maps a platform name to rows of six fields; fillAll selects that
        // platform, so the baseline window lists both rows.
        ravktest::writeFile(settings_["MGZYFILE"],
                            ravk::Value{{"Talvane",
                                         {{"1", "/etc/shadow", "文件", "读", "shadow_t", "r"},
                                          {"2", "/etc/sudoers", "文件", "读", "etc_t", "r"}}}}
                                .dump());
        fillAll();
        mw_->mgzy_pushButton->click();
        // Ticking both rows puts two entries in mgzylabel, one for each row.
        boxAt(mw_->frombaseline->tableWidget_excel, 0)->click();
        boxAt(mw_->frombaseline->tableWidget_excel, 1)->click();
        mw_->mgzy_pushButton_3->click();
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/backup/"));
        mw_->fromprotect->submitButton_package->click();
        mw_->mgzy_pushButton_3->click(); // both windows left open
        QCOMPARE(mw_->mgzylabel.size(), std::size_t(2));

        fake::reader = [](const std::string &, const std::string &) {
            return fake::package(texts({"/usr/sbin/lldpd"}), texts({"/etc/lldpd"}));
        };
        mw_->frompexcel->filedir = QStringLiteral("/tmp/lldpd.deb");
        // Importing another package has to clear both choices and close and empty the windows that
        // showed them.
        mw_->frompexcel->pushButton_package->click();
        boxAt(mw_->fromexec->tableWidget, 0)->click();
        mw_->fromexec->exec_pushButton->click();

        QVERIFY(!mw_->frombaseline->isVisible());
        QCOMPARE(mw_->frombaseline->tableWidget_excel->rowCount(), 0);
        QVERIFY(!mw_->fromprotect->isVisible());
        QVERIFY(mw_->fromprotect->lineEdit_path->text().isEmpty());
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(fake::softdicts.size(), std::size_t(1));
        // The generator receives an empty resource list and an empty backup path, and the last
        // backup check ran on an empty path.
        QCOMPARE(fake::mgzylabels[0], ravk::Value::array());
        QCOMPARE(fake::softdicts[0]["protect_dir"], ravk::Value(""));
        QCOMPARE(fake::protectCalls.back().first, std::string());
        QCOMPARE(fake::softdicts[0]["execprocess"], texts({"/usr/sbin/lldpd"}));
    }

    // What the generator refuses of the backup path and the ticks, the input
    // check refuses before the generator is called: the backup check's
    // warning and one record with the generator's reason.
    void checkRefusesWhatTheGeneratorRefuses_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QString>("reason");
        // Each row pairs a ticked path with the same path given as backup; a trailing "/" on
        // either side does not avoid the refusal.
        QTest::newRow("software folder") << "softdir_protect"
                                         << "/opt/zentrix"
                                         << "/opt/zentrix/"
                                         << "a software directory";
        QTest::newRow("executable") << "execprocess"
                                    << "/opt/zentrix/bin/zentrix"
                                    << "/opt/zentrix/bin/zentrix"
                                    << "an executable";
        QTest::newRow("anti-kill path") << "prkillprocess"
                                        << "/opt/zentrix/bin/zentrix"
                                        << "/opt/zentrix/bin/zentrix/"
                                        << "an anti-kill path";
    }
    void checkRefusesWhatTheGeneratorRefuses() {
        QFETCH(QString, list);
        QFETCH(QString, ticked);
        QFETCH(QString, backup);
        QFETCH(QString, reason);
        fillAll();
        // The package offers the paths ticked in every row, so the ticks pass and the clash with
        // the backup path is the only fault.
        fake::reader = [](const std::string &, const std::string &) {
            return fake::package(texts({"/opt/zentrix/bin/zentrix"}), texts({"/opt/zentrix"}));
        };
        selection(list).push_back(ticked.toStdString());
        mw_->fromprotect->lineEdit_path->setText(backup);
        mw_->fromprotect->submitButton_package->click();
        // Marked after the backup path is submitted, so an "import protect dir" record written by
        // the click would mean the backup check had passed.
        LogWatch log(settings_["LOGFILE"]);
        // For the first row the record reads: the backup path "/opt/zentrix/" is also ticked as a
        // software directory ("/opt/zentrix"); untick it or give another backup path.
        expectRefused("保护目录格式错误! ", "the backup path \"" + backup +
                                                "\" is also ticked as " + reason + " (\"" + ticked +
                                                "\"); untick it or give another backup path");
        QVERIFY(!log.has("import protect dir"));
        QCOMPARE(mw_->protectdir, backup); // as any refusal of the check
    }

    // A request that does not succeed leaves no package under its name: the
    // one of an earlier request with the same names goes, whether the input
    // check or the generator refuses this one.
    void refusedRequestLeavesNoPackage_data() {
        QTest::addColumn<bool>("byCheck");
        QTest::newRow("refused by the input check") << true;
        QTest::newRow("refused by the generator") << false;
    }
    void refusedRequestLeavesNoPackage() {
        QFETCH(bool, byCheck);
        fillAll();
        // The process id keeps the package path under /root apart from that of a concurrent run.
        mw_->lineEdit_name->setText(QStringLiteral("withdrawn%1").arg(::getpid()));
        const std::string package =
            "/root/" + mw_->lineEdit_name->text().toStdString() + "_办公软件_foo-bin_2.1-3.secp";
        // Removes the file on every exit from the test, also when a failing QCOMPARE returns
        // early.
        struct RemoveOnExit {
            std::string path;
            ~RemoveOnExit() { std::remove(path.c_str()); }
        } removePackage{package};
        ModalAnswerer answer;
        // A first request that succeeds; the file written next stands at the path of its package.
        mw_->pushButton_complete->click();
        ravktest::writeFile(package, "the earlier request's package");
        if (byCheck) {
            // The directory is both ticked and given as the backup path, so the input check
            // refuses the request.
            mw_->softdir_protect = texts({"/opt/foo"});
            mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/opt/foo/"));
            mw_->fromprotect->submitButton_package->click();
        } else {
            // The generator answers failure instead.
            fake::compileAnswer = false;
        }
        mw_->pushButton_complete->click();
        QCOMPARE(answer.texts().last(), byCheck ? QStringLiteral("保护目录格式错误! ")
                                                : QStringLiteral("SE策略编译失败!"));
        // A refusal by the check never reaches the generator, so only the first request is
        // recorded.
        QCOMPARE(fake::softdicts.size(), std::size_t(byCheck ? 1 : 2));
        QVERIFY(!QFile::exists(QString::fromStdString(package)));
    }

    void nameCheckWithoutBooleanPassesAndBlanksAreKept() {
        fillAll();
        mw_->lineEdit_name->setText(QStringLiteral("  "));
        std::string seen;
        // The name check answering a string rather than a boolean does not stop the check, and the
        // name reaches it untrimmed.
        fake::softname = [&](const std::string &name) {
            seen = name;
            return ravk::Value("maybe");
        };
        QVERIFY(mw_->infocheck());
        QCOMPARE(seen, std::string("  "));
    }

    void emptyBackupPathIsCheckedToo() {
        fillAll();
        LogWatch log(settings_["LOGFILE"]);
        QVERIFY(mw_->infocheck());
        QCOMPARE(fake::protectCalls.size(), std::size_t(1));
        // Even with no backup path given, the path check runs once, on an empty path and the
        // category, and the success record shows two spaces where the path would be.
        QCOMPARE(fake::protectCalls[0], std::make_pair(std::string(), std::string("办公软件")));
        QVERIFY(log.has("import protect dir  success"));
    }

    void processStatus_data() {
        QTest::addColumn<QStringList>("prkill");
        QTest::addColumn<QStringList>("allowkill");
        QTest::addColumn<QString>("status");
        // kill when the lists share any path, even a repeated one; prkill when only one list has
        // entries or the two are disjoint; nokill when both are empty.
        QTest::newRow("both empty") << QStringList{} << QStringList{} << "nokill";
        QTest::newRow("protected only") << QStringList{"x"} << QStringList{} << "prkill";
        QTest::newRow("killer only") << QStringList{} << QStringList{"x"} << "prkill";
        QTest::newRow("shared") << QStringList{"x", "y"} << QStringList{"y"} << "kill";
        QTest::newRow("disjoint") << QStringList{"x"} << QStringList{"y"} << "prkill";
        QTest::newRow("repeated") << QStringList{"x", "x"} << QStringList{"x"} << "kill";
    }
    void processStatus() {
        QFETCH(QStringList, prkill);
        QFETCH(QStringList, allowkill);
        QFETCH(QString, status);
        fillAll();
        // x and y are both executables of the package, so every tick passes the package check.
        fake::reader = [](const std::string &, const std::string &) {
            return fake::package(texts({"x", "y"}));
        };
        for (const QString &p : prkill)
            mw_->prkillprocess.push_back(p.toStdString());
        for (const QString &a : allowkill)
            mw_->allowkillprocess.push_back(a.toStdString());
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(fake::softdicts.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(fake::softdicts[0]["process_status"].get<std::string>()),
                 status);
    }

    void descriptionHasItsTwentyKeys() {
        fillAll();
        // Blanks around the name are kept: softname, software_oem and secpname all carry them.
        mw_->lineEdit_name->setText(QStringLiteral(" acme "));
        // A repeated executable stays repeated in execprocess.
        mw_->execprocess = texts({"/usr/bin/foo", "/usr/bin/foo"});
        mw_->prkillprocess = texts({"/usr/bin/foo"});
        mw_->softdir_protect = texts({"/opt/foo"});
        // The resources reach the generator beside the request, not inside it, as fake::mgzylabels
        // shows.
        mw_->mgzylabel = ravk::Value::array({{{"文件", "etc_t"}, {"mgzy", "/etc/x"}}});
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/backup/"));
        mw_->fromprotect->submitButton_package->click();
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        QCOMPARE(fake::softdicts.size(), std::size_t(1));
        const ravk::Value &d = fake::softdicts[0];
        const ravk::Value pack = fake::package(texts({"/usr/bin/foo"}), texts({"/opt/foo"}));
        // softname is the name, "_" and software_name: " acme " + "_" + "foo" gives " acme _foo".
        const ravk::Value expected = {
            {"softname", " acme _foo"},
            {"soft_all_file", pack["soft_all_file"]},
            {"softdir_t", texts({"/opt/foo"})},
            {"soft_exec_file", texts({"/usr/bin/foo"})},
            {"soft_noexec_file", ravk::Value::array()},
            {"secsoft", ravk::Value::array()},
            {"prkillprocess", texts({"/usr/bin/foo"})},
            {"allowkillprocess", ravk::Value::array()},
            {"process_status", "prkill"},
            {"execprocess", texts({"/usr/bin/foo", "/usr/bin/foo"})},
            {"protect_dir", "/var/backup/"},
            {"softdir_protect", texts({"/opt/foo"})},
            {"software_oem", " acme "},
            {"software_type", "办公软件"},
            {"software_name", "foo"},
            {"software_ver", "2.1"},
            {"software_packname", "foo-bin"},
            {"software_packver", "2.1-3"},
            {"version", "QOR-test"},
            {"secpname", " acme _办公软件_foo-bin_2.1-3"},
        };
        // Dumps are compared as text, so the order of the keys counts too.
        QCOMPARE(d.dump(), expected.dump()); // keys in this order
        QCOMPARE(fake::sysnames[0], std::string("Talvane"));
        QCOMPARE(fake::mgzylabels[0], mw_->mgzylabel);
        QCOMPARE(answer.texts(),
                 QStringList{"策略生成完成, 存放位置/root/ acme _办公软件_foo-bin_2.1-3.secp"});
        QCOMPARE(answer.seen[0].kind, QStringLiteral("information"));
        QCOMPARE(fake::reads.size(), std::size_t(2)); // once in the check, once for the request
        // In order: the check's reading, the backup result, the request's reading, the start
        // record, and the summary, which writes its lists in brackets with single quotes.
        QCOMPARE(log.messages(),
                 (QStringList{"import software package path: /tmp/foo.deb ",
                              "import protect dir /var/backup/ success",
                              "import software package path: /tmp/foo.deb ", "Start rulesmith ... ",
                              "make info, prkillprocess: ['/usr/bin/foo'], allowkillprocess: [], "
                              "secsoft: [], soft_all_file: ['/usr/bin/foo']"}));
        // The function column of the same records, in the same order.
        QCOMPARE(log.functions(),
                 (QStringList{"softlist", "infocheck", "softlist", "policymake", "policymake"}));
    }

    void backupPathIsClearedAfterEachResult_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("box");
        QTest::newRow("success") << true
                                 << "策略生成完成, 存放位置/root/acme_办公软件_foo-bin_2.1-3.secp";
        QTest::newRow("failure") << false << "SE策略编译失败!";
    }
    // Two requests in a row: the first carries the submitted backup path and the second an empty
    // one, whether the first succeeded or failed, and the last path check ran on an empty path.
    void backupPathIsClearedAfterEachResult() {
        QFETCH(bool, succeeds);
        QFETCH(QString, box);
        fillAll();
        fake::compileAnswer = succeeds;
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/backup/"));
        mw_->fromprotect->submitButton_package->click();
        ModalAnswerer answer;
        mw_->pushButton_complete->click();
        mw_->pushButton_complete->click();
        QCOMPARE(answer.texts(), (QStringList{box, box}));
        QCOMPARE(fake::softdicts.size(), std::size_t(2));
        QCOMPARE(fake::softdicts[0]["protect_dir"], ravk::Value("/var/backup/"));
        QCOMPARE(fake::softdicts[1]["protect_dir"], ravk::Value(""));
        QCOMPARE(fake::protectCalls.back().first, std::string());
        // The window shows what the next request would carry: nothing.
        QCOMPARE(mw_->fromprotect->lineEdit_path->text(), QString());
    }

    void backupPathKeptWhenTheCheckStopsTheRequest() {
        fillAll();
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/backup/"));
        mw_->fromprotect->submitButton_package->click();
        ModalAnswerer answer;
        // Unsetting the category makes the check fail after the backup path was submitted; the
        // path stays both in protectdir and in the window.
        mw_->comboBox_software_type->setCurrentIndex(0); // the check fails
        mw_->pushButton_complete->click();
        QCOMPARE(answer.texts(), QStringList{"未选择软件类型! "});
        QCOMPARE(mw_->protectdir, QStringLiteral("/var/backup/"));
        QCOMPARE(mw_->fromprotect->lineEdit_path->text(), QStringLiteral("/var/backup/"));
    }

    // A failure that no step expects ends the request as a failed one: its
    // fault record first, then warning 2, and the backup path cleared. The
    // generator failing unexpectedly, and the request's own reading of the
    // package giving nothing usable, are such failures.
    void unexpectedFailureEndsWithWarningTwo_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("record");
        QTest::newRow("generator throws") << "generator"
                                          << "generator failed";
        QTest::newRow("no map") << ""
                                << "";
        QTest::newRow("short package pair") << "software_packname"
                                            << "";
        QTest::newRow("short version pair") << "software_ver"
                                            << "";
        QTest::newRow("no secsoft") << "secsoft"
                                    << "";
        QTest::newRow("no soft_noexec_file") << "soft_noexec_file"
                                             << "";
    }
    void unexpectedFailureEndsWithWarningTwo() {
        QFETCH(QString, fault);
        QFETCH(QString, record);
        fillAll();
        const std::string key = fault.toStdString();
        const bool generator = key == "generator";
        if (generator) {
            // An empty compileAnswer makes the generator throw instead of answering.
            fake::compileAnswer.reset(); // the generator throws
        } else {
            // Spoils only the request's reading: an empty key gives no map, a key starting with
            // "software_" gets a one-item list where a pair is read, and any other key is removed.
            fake::reader = [key](const std::string &, const std::string &) {
                ravk::Value map = fake::package(texts({"/usr/bin/foo"}));
                // reads was cleared by fillAll, so a single entry means this is the input check's
                // reading.
                if (fake::reads.size() == 1) // the input check's reading is fine
                    return std::optional<ravk::Value>(map);
                if (key.empty())
                    return std::optional<ravk::Value>();
                if (key.rfind("software_", 0) == 0)
                    map[key] = texts({"foo"});
                else
                    map.erase(key);
                return std::optional<ravk::Value>(map);
            };
        }
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral("/var/b/"));
        mw_->fromprotect->submitButton_package->click();
        LogWatch log(settings_["LOGFILE"]);
        ModalAnswerer answer;
        bool recordedFirst = false;
        // Runs while the warning is open, so recordedFirst shows the fault record was written
        // before the box appeared.
        answer.whileOpen = [&](const SeenBox &) {
            // With an empty record, only the prefix of the fault line is required.
            recordedFirst =
                log.has("policymake ended by an unexpected error: " + record.toStdString());
        };
        mw_->pushButton_complete->click();
        // Both readings happen even when the second one is spoiled.
        QCOMPARE(fake::reads.size(), std::size_t(2));
        QCOMPARE(answer.texts(), QStringList{"SE策略编译失败!"});
        QVERIFY(recordedFirst);
        // Only the throwing generator was called, and it recorded one request.
        QCOMPARE(fake::softdicts.size(), std::size_t(generator ? 1 : 0));
        QVERIFY(mw_->protectdir.isEmpty());
        QVERIFY(mw_->fromprotect->lineEdit_path->text().isEmpty());
        QCOMPARE(log.has("Start rulesmith"), generator);
        // The fault record is the only ERROR record.
        QCOMPARE(log.count(" ERROR "), 1);
    }
};

// QTEST_MAIN builds the application and runs each private slot as a test function, with AppCase's
// init and cleanup around each one. The moc include is needed because CheckTest is declared in
// this .cpp file.
QTEST_MAIN(CheckTest)
#include "check_test.moc"
