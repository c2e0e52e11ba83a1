// One whole request with the real platform: a .deb made here with dpkg-deb
// is imported, every page is used, and "策略生成" builds the module with the
// platform makefile and leaves the package in /root.
#include "apptest.h"
#include "frommain.h"
#include "modals.h"

#include <QProcess>
#include <QtTest>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

class EndToEndTest : public QObject {
    Q_OBJECT
    ravktest::TempSettings settings_;
    ravktest::ScratchDir work_;

    // A small Debian package with two executables and one data file.
    QString makeDeb() {
        const fs::path root = work_.path() / "pkg";
        fs::create_directories(root / "DEBIAN");
        fs::create_directories(root / "usr/bin");
        fs::create_directories(root / "opt/e2efoo/lib");
        ravktest::writeFile(root / "DEBIAN/control",
                            "Package: e2efoo\nVersion: 1.0-1\nArchitecture: all\n"
                            "Maintainer: Acme <acme@example.com>\n"
                            "Description: end-to-end sample\n a package made by the test\n");
        ravktest::writeFile(root / "usr/bin/e2efoo", "#!/bin/sh\nexit 0\n");
        ravktest::writeFile(root / "opt/e2efoo/lib/e2efoo-helper", "#!/bin/sh\nexit 0\n");
        ravktest::writeFile(root / "opt/e2efoo/lib/data.txt", "data\n");
        fs::permissions(root / "usr/bin/e2efoo", fs::perms(0755));
        fs::permissions(root / "opt/e2efoo/lib/e2efoo-helper", fs::perms(0755));
        const QString deb =
            QString::fromStdString((work_.path() / "e2efoo_1.0-1_all.deb").string());
        QProcess dpkg;
        dpkg.start("dpkg-deb",
                   {"--root-owner-group", "--build", QString::fromStdString(root.string()), deb});
        if (!dpkg.waitForFinished(60000) || dpkg.exitCode() != 0)
            qFatal("dpkg-deb failed: %s", dpkg.readAllStandardError().constData());
        return deb;
    }

    static void tickAll(QTableWidget *table, std::initializer_list<int> rows) {
        for (int r : rows)
            boxAt(table, r)->click();
    }

private Q_SLOTS:
    void wholeRequestBuildsThePackage() {
        if (::access("/root", W_OK) != 0)
            QSKIP("needs a writable /root, as the tool itself does");
        QVERIFY2(fs::exists(RAVK_DEFAULT_CATALOGUE), "the default catalogue is missing");
        fs::copy_file(RAVK_DEFAULT_CATALOGUE, settings_["MGZYFILE"]);
        const QString secpname = QStringLiteral("acme_办公软件_e2efoo_1.0-1");
        const fs::path secp = "/root/" + (secpname + ".secp").toStdString();
        fs::remove(secp);
        struct RemoveOnExit {
            fs::path path;
            ~RemoveOnExit() { fs::remove(path); }
        } removeSecp{secp};
        const QString deb = makeDeb();

        FromMain mw;
        mw.show();
        ModalAnswerer answer;
        mw.lineEdit_name->setText(QStringLiteral("acme"));
        mw.comboBox_system->setCurrentText(QStringLiteral("Talvane"));
        mw.comboBox_software_type->setCurrentText(QStringLiteral("办公软件"));

        // Import and tick both executables; on the anti-kill page, opened
        // meanwhile, protect both and let the second kill. Then untick the
        // first on the executables page and submit: it leaves the module,
        // its anti-kill tick with it.
        mw.action_import_package->trigger();
        answer.files << deb;
        mw.frompexcel->toolButton_choice->click();
        mw.frompexcel->pushButton_package->click();
        QVERIFY(mw.fromexec->isVisible());
        QTableWidget *execs = mw.fromexec->tableWidget;
        const QString helper = QStringLiteral("/opt/e2efoo/lib/e2efoo-helper");
        QCOMPARE(columnTexts(execs), (QStringList{helper, "/usr/bin/e2efoo"}));
        tickAll(execs, {0, 1});
        mw.mgzy_pushButton_2->click();
        tickAll(mw.fromprkill->prkill_tableWidget_2, {0, 1});
        tickAll(mw.fromprkill->allowkill_tableWidget_2, {1});
        mw.fromprkill->prkill_pushButton->click();
        tickAll(execs, {0});
        mw.fromexec->exec_pushButton->click();
        QCOMPARE(columnTexts(mw.tableWidget), QStringList{"/usr/bin/e2efoo"});

        // Sensitive resources from the default catalogue.
        mw.mgzy_pushButton->click();
        QTableWidget *resources = mw.frombaseline->tableWidget_excel;
        QVERIFY(resources->rowCount() >= 2);
        tickAll(resources, {0, 1});
        mw.frombaseline->pushButton->click();
        QCOMPARE(mw.mgzylabel.size(), std::size_t(2));

        // A backup directory and a protected software directory.
        mw.mgzy_pushButton_3->click();
        mw.fromprotect->lineEdit_path->setText(QStringLiteral("/var/backups/acme/"));
        mw.fromprotect->submitButton_package->click();
        mw.mgzy_pushButton_4->click();
        QVERIFY(mw.fromsoftdir->tableWidget->rowCount() >= 1);
        tickAll(mw.fromsoftdir->tableWidget, {0});
        mw.fromsoftdir->softdir_pushButton->click();

        // A damaged package chosen and imported: warning 3, and the request
        // still reads the package imported before, which the dialog no
        // longer shows.
        const QString broken = QString::fromStdString((work_.path() / "broken.deb").string());
        ravktest::writeFile(broken.toStdString(), "!<arch>\ndebian-binary   ");
        answer.files << broken;
        mw.frompexcel->toolButton_choice->click();
        mw.frompexcel->pushButton_package->click();
        QCOMPARE(answer.texts().last(), QStringLiteral("未选择软件包或数据导入失败!"));
        QCOMPARE(mw.frompexcel->filedir, broken);
        QCOMPARE(columnTexts(mw.tableWidget), QStringList{"/usr/bin/e2efoo"});

        QCOMPARE(answer.seen.size(), 3); // two file choosers and warning 3
        mw.pushButton_complete->click();
        const QStringList texts = answer.texts();
        QCOMPARE(texts.last(), "策略生成完成, 存放位置/root/" + secpname + ".secp");
        QVERIFY(fs::is_regular_file(secp));
        QVERIFY(fs::file_size(secp) > 0);
        const fs::path workdir = fs::path(settings_["POLICYPATH"]) / secpname.toStdString();
        QVERIFY(fs::is_regular_file(workdir / "ravk_acme_e2efoo.pp"));
        const QStringList fc =
            QString::fromStdString(ravktest::readFile(workdir / "ravk_acme_e2efoo.fc")).split('\n');
        const auto linesWith = [&fc](const QString &path, const QString &type) {
            return fc.filter(path).filter("ravk_acme_e2efoo" + type + ",").size();
        };
        QCOMPARE(linesWith("/usr/bin/e2efoo", "_pexec_t"), 1);
        QCOMPARE(linesWith(helper, "_pexec_t"), 0);
        QCOMPARE(linesWith(helper, "_exec_t"), 0);
        QVERIFY(mw.protectdir.isEmpty());

        // A request whose policy area is gone ends with its record naming
        // the cause, then warning 2, and the backup path cleared; it leaves
        // no package under its name, not even the earlier request's.
        mw.fromprotect->submitButton_package->click();
        settings_.set("POLICYPATH", (work_.path() / "gone" / "policy").string() + "/");
        LogWatch log(settings_["LOGFILE"]);
        bool recordedFirst = false;
        answer.whileOpen = [&](const SeenBox &) {
            recordedFirst = log.has("QorCompilePP cannot start: cannot open the lock file") &&
                            log.has("No such file or directory");
        };
        mw.pushButton_complete->click();
        QCOMPARE(answer.texts().last(), QStringLiteral("SE策略编译失败!"));
        QVERIFY(recordedFirst);
        QVERIFY(mw.protectdir.isEmpty());
        QVERIFY(!fs::exists(secp));
    }
};

QTEST_MAIN(EndToEndTest)
#include "endtoend_test.moc"
