// The page presenters with their preconditions, the option tables and the
// selection handlers behind their check boxes.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"
#include "modals.h"

#include <QHeaderView>
#include <QtTest>
#include <memory>

// Drives the main window through its option pages with Qt Test and checks what each page table
// shows and what the selection lists execprocess, prkillprocess, allowkillprocess, softdir_protect
// and mgzylabel hold after clicks. Every case uses the window mw_ and the settings_ from AppCase.
// The helpers write the sensitive-resource catalogue to the file named by MGZYFILE, or import a
// fake package through fake::reader and then tick executable rows. Order matters here: the
// executables table has boxes only after an import, and the anti-kill and directory pages are
// filled from the lists at the moment their buttons are clicked. ModalAnswerer and LogWatch are
// made just before the click they observe.
class TablesTest : public AppCase {
    Q_OBJECT

    void catalogue(const ravk::Value &content) {
        // The sensitive-resource button reads its catalogue from the file named by MGZYFILE, so
        // each call sets what the next click of that button sees.
        ravktest::writeFile(settings_["MGZYFILE"], content.dump());
    }

    // Imports a package with these executables and ticks the rows given.
    void importAndTick(const ravk::Value &execs, std::initializer_list<int> rows,
                       const ravk::Value &dirs = ravk::Value::array()) {
        // The lambda ignores both path arguments. The [=] capture copies execs and dirs, which
        // keeps them alive until the import click calls the reader after importAndTick has
        // returned.
        fake::reader = [=](const std::string &, const std::string &) {
            return fake::package(execs, dirs);
        };
        // Any path will do, because the fake reader never looks at the one it gets.
        mw_->frompexcel->filedir = QStringLiteral("/tmp/foo.deb");
        // The import fills fromexec's table with one row per executable. Rows are then clicked in
        // the order given, so {1, 0} appends the second executable before the first.
        mw_->frompexcel->pushButton_package->click();
        for (int r : rows)
            boxAt(mw_->fromexec->tableWidget, r)->click();
    }

    // Column widths come from the horizontal header's section sizes, in column order, so a whole
    // fill can be compared at once, e.g. {750, 100} for an anti-kill table.
    static QList<int> widths(QTableWidget *t) {
        QList<int> out;
        for (int c = 0; c < t->columnCount(); ++c)
            out << t->horizontalHeader()->sectionSize(c);
        return out;
    }

private Q_SLOTS:
    // button indexes the buttons array in the test body; warning is the single modal text the
    // click must raise.
    void presentersCheckTheirPrecondition_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("warning");
        // The sensitive-resource button warns about the platform because comboBox_system still
        // shows its start choice. The other two warn about the package list even though a package
        // was imported, because none of its executables is ticked.
        QTest::newRow("sensitive resources") << 1 << "未选择操作系统平台! ";
        QTest::newRow("anti-kill") << 2 << "未导入软件包列表! ";
        QTest::newRow("software directories") << 4 << "未导入软件包列表! ";
    }
    void presentersCheckTheirPrecondition() {
        QFETCH(int, button);
        QFETCH(QString, warning);
        // A package was imported, but nothing is ticked.
        importAndTick(texts({"/usr/bin/a"}), {}, texts({"/opt/a"}));
        // mgzylabel gets one entry first, so the last check shows that a refused click leaves it
        // alone; an accepted one empties it when the page opens.
        mw_->mgzylabel = ravk::Value::array({{{"mgzy", "/x"}}});
        // Slots 0 and 3 are nullptr so the data rows can use the buttons' own numbers. Button 3
        // opens the backup window, which has no precondition.
        QPushButton *buttons[] = {nullptr, mw_->mgzy_pushButton, mw_->mgzy_pushButton_2, nullptr,
                                  mw_->mgzy_pushButton_4};
        // The answerer is made just before the click, so texts() holds only the boxes that click
        // raised, and exactly one is expected.
        ModalAnswerer answer;
        buttons[button]->click();
        QCOMPARE(answer.texts(), QStringList{warning});
        QVERIFY(!mw_->frombaseline->isVisible());
        QVERIFY(!mw_->fromprkill->isVisible());
        QVERIFY(!mw_->fromsoftdir->isVisible());
        // Still one entry, so the refused click did not touch the list.
        QCOMPARE(mw_->mgzylabel.size(), std::size_t(1));
    }

    // The fills change neither the forms' columns nor their header texts,
    // label no row, leave items and edit triggers as Qt makes them (only the
    // sensitive-resource table is read-only) and give empty, unticked boxes.
    void fillsKeepTheFormsTables() {
        // The catalogue has one platform, Talvane, with a single six-field row, so the
        // sensitive-resource table gets rows.
        catalogue({{"Talvane", {{"1", "/etc/a", "文件", "读写", "a_t", "r"}}}});
        // Two ticked executables give the anti-kill tables two rows each, and the directory list
        // gives fromsoftdir a row.
        importAndTick(texts({"/usr/bin/a", "/usr/bin/b"}), {0, 1}, texts({"/opt/a"}));
        mw_->fromexec->exec_pushButton->click();
        mw_->mgzy_pushButton_2->click();
        // The anti-kill page is closed before the executables are unticked below. An open page
        // would be refilled from the shrunk list, but a closed one keeps the rows this test
        // inspects.
        mw_->fromprkill->prkill_pushButton->click(); // closed, it keeps its rows
        mw_->mgzy_pushButton_4->click();
        // Every box the fills made must end unticked, the executables' own boxes included, so they
        // are clicked back off here.
        for (int r : {0, 1}) // every box unticked again
            boxAt(mw_->fromexec->tableWidget, r)->click();
        mw_->comboBox_system->setCurrentText(QStringLiteral("Talvane"));
        // The sensitive-resource page goes last because it needs the platform just chosen.
        mw_->mgzy_pushButton->click();
        struct Table {
            QTableWidget *table;
            QStringList headers;
            bool boxes;
        };
        const QStringList killHeaders{"    软件进程", "申请"};
        const Table tables[] = {
            {mw_->tableWidget, {"可执行文件 "}, false},
            {mw_->fromexec->tableWidget, {"可执行文件", "选项"}, true},
            {mw_->fromsoftdir->tableWidget, {"程序目录", "选项"}, true},
            {mw_->fromprkill->prkill_tableWidget_2, killHeaders, true},
            {mw_->fromprkill->allowkill_tableWidget_2, killHeaders, true},
            {mw_->frombaseline->tableWidget_excel,
             {"序号", "敏感资源名称 ", "类型", "权限", "申请"},
             true},
        };
        // A default table and item supply Qt's own edit triggers and item flags to compare
        // against.
        const QTableWidget plain;
        const QTableWidgetItem plainItem;
        for (const Table &t : tables) {
            // Window and table object names label failures, since several tables share the name
            // tableWidget.
            const QString name = t.table->window()->objectName() + "." + t.table->objectName();
            QStringList headers;
            for (int c = 0; c < t.table->columnCount(); ++c)
                headers << t.table->horizontalHeaderItem(c)->text();
            QCOMPARE(headers, t.headers);
            // Without rows, the per-row checks below would pass without checking anything.
            QVERIFY2(t.table->rowCount() > 0, qPrintable(name));
            for (int r = 0; r < t.table->rowCount(); ++r) {
                // The dereference requires each fill to set a vertical header item; its empty text
                // replaces the row number Qt would show.
                QCOMPARE(t.table->verticalHeaderItem(r)->text(), QString());
                QCOMPARE(t.table->item(r, 0)->flags(), plainItem.flags());
                LabelBox *box = boxAt(t.table, r);
                // Only the main table, which shows the submitted executables, has no check boxes.
                QCOMPARE(box != nullptr, t.boxes);
                if (box) {
                    QVERIFY(box->text().isEmpty());
                    QVERIFY(!box->isChecked());
                    QVERIFY(!box->isTristate());
                }
            }
            // The sensitive-resource table is set to NoEditTriggers, as windows_test checks, so it
            // is left out of this comparison.
            if (t.table != mw_->frombaseline->tableWidget_excel)
                QVERIFY2(t.table->editTriggers() == plain.editTriggers(), qPrintable(name));
        }
    }

    // A tick appends its row's value to the end of execprocess and an untick removes one equal
    // entry. Entries that no box added, such as "x", stay where they are.
    void tickAndUntickFollowTheList() {
        importAndTick(texts({"a", "b", "c"}), {});
        QTableWidget *t = mw_->fromexec->tableWidget;
        mw_->execprocess = texts({"x"});
        boxAt(t, 0)->click();
        boxAt(t, 1)->click();
        boxAt(t, 2)->click();
        QCOMPARE(mw_->execprocess, texts({"x", "a", "b", "c"}));
        boxAt(t, 1)->click();
        QCOMPARE(mw_->execprocess, texts({"x", "a", "c"}));
        // An untick takes the first equal entry, whichever box appended it.
        mw_->execprocess = texts({"a", "b", "a"});
        boxAt(t, 0)->click(); // unticked: first "a" goes
        QCOMPARE(mw_->execprocess, texts({"b", "a"}));
        boxAt(t, 0)->click();
        QCOMPARE(mw_->execprocess, texts({"b", "a", "a"}));
    }

    void submittingTheExecutablesPageListsTheChoice() {
        // Rows are ticked b then a, so the main table follows that click order, not the package
        // order.
        importAndTick(texts({"/usr/bin/a", "/usr/bin/b"}), {1, 0});
        mw_->fromexec->exec_pushButton->click();
        QVERIFY(!mw_->fromexec->isVisible());
        QCOMPARE(columnTexts(mw_->tableWidget), (QStringList{"/usr/bin/b", "/usr/bin/a"}));
        QCOMPARE(mw_->tableWidget->columnCount(), 1);
        QVERIFY(!mw_->tableWidget->cellWidget(0, 0));
        // The main table has a single column, 875 wide.
        QCOMPARE(widths(mw_->tableWidget), QList<int>{875});
        QCOMPARE(mw_->tableWidget->styleSheet(), QStringLiteral("text-align: center;"));
        QCOMPARE(mw_->tableWidget->verticalHeaderItem(0)->text(), QString());
        // Nothing ticked any more: warning 3, then the table is emptied.
        mw_->execprocess = ravk::Value::array();
        ModalAnswerer answer;
        // -1 proves that whileOpen ran before rowsWhileOpen is compared.
        int rowsWhileOpen = -1;
        answer.whileOpen = [&](const SeenBox &) { rowsWhileOpen = mw_->tableWidget->rowCount(); };
        mw_->fromexec->exec_pushButton->click();
        QCOMPARE(answer.texts(), QStringList{"未选择软件包或数据导入失败!"});
        // Two rows while the warning is open: the table is emptied only after the box is answered.
        QCOMPARE(rowsWhileOpen, 2);
        QCOMPARE(mw_->tableWidget->rowCount(), 0);
        QCOMPARE(mw_->tableWidget->styleSheet(), QStringLiteral("text-align: center;"));
    }

    void antiKillPageListsTheChosenExecutablesTwice() {
        // Clicks tick a, tick b, untick a and tick a again, which appends it after b, so the list
        // is {b, a}.
        importAndTick(texts({"/usr/bin/a", "/usr/bin/b"}), {0, 1, 0, 0}); // a, b, then a again
        QCOMPARE(mw_->execprocess, texts({"/usr/bin/b", "/usr/bin/a"}));
        // A duplicate pushed into execprocess gets its own row in both anti-kill tables, so each
        // table lists the list entry by entry, in order.
        mw_->execprocess.push_back("/usr/bin/b");
        // The watch starts after the import, so it sees only the lines logged by opening the page.
        LogWatch log(settings_["LOGFILE"]);
        mw_->mgzy_pushButton_2->click();
        QVERIFY(mw_->fromprkill->isVisible());
        QCOMPARE(log.messages(),
                 QStringList{"import prkill_tabledata and allowkill_tabledata success"});
        QCOMPARE(log.functions(), QStringList{"showprkill"});
        for (QTableWidget *t :
             {mw_->fromprkill->prkill_tableWidget_2, mw_->fromprkill->allowkill_tableWidget_2}) {
            QCOMPARE(columnTexts(t), (QStringList{"/usr/bin/b", "/usr/bin/a", "/usr/bin/b"}));
            QCOMPARE(widths(t), (QList<int>{750, 100}));
            QVERIFY(t->styleSheet().isEmpty());
        }
        QTableWidget *prkill = mw_->fromprkill->prkill_tableWidget_2;
        QTableWidget *allow = mw_->fromprkill->allowkill_tableWidget_2;
        // Each box carries the label name of the list its clicks write to, so equal values in the
        // two tables never mix.
        QCOMPARE(QString(boxAt(prkill, 0)->labelName()), QStringLiteral("prkilllabel"));
        QCOMPARE(QString(boxAt(allow, 0)->labelName()), QStringLiteral("allowkilllabel"));
        boxAt(prkill, 0)->click();
        boxAt(allow, 2)->click();
        // Both ticked rows hold b, yet each tick reached only its own table's list.
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b"}));
        QCOMPARE(mw_->allowkillprocess, texts({"/usr/bin/b"}));
    }

    // A refilled page shows what its list holds: each entry ticks one row of
    // its value, so the screen is what goes into the module and ticking
    // again never repeats an entry; an entry without a row any more (its
    // executable no longer chosen) leaves the list.
    void refilledPagesShowTheirListTicked() {
        importAndTick(texts({"/usr/bin/a", "/usr/bin/b", "/usr/bin/c"}), {0, 1, 2},
                      texts({"/opt/a", "/etc/a"}));
        // execprocess becomes {a, b, c, b}, so rows 1 and 3 of each anti-kill table both hold b.
        mw_->execprocess.push_back("/usr/bin/b"); // b has two rows
        QTableWidget *prkill = mw_->fromprkill->prkill_tableWidget_2;
        QTableWidget *allow = mw_->fromprkill->allowkill_tableWidget_2;
        QTableWidget *dirs = mw_->fromsoftdir->tableWidget;
        const auto ticks = [](QTableWidget *t) {
            QList<bool> out;
            for (int r = 0; r < t->rowCount(); ++r)
                out << boxAt(t, r)->isChecked();
            return out;
        };
        mw_->mgzy_pushButton_2->click();
        boxAt(prkill, 3)->click(); // the second b
        // prkillprocess becomes {b, a}: b comes first, from row 3.
        boxAt(prkill, 0)->click();
        boxAt(allow, 2)->click();
        mw_->mgzy_pushButton_4->click();
        // Directory row 1 is /etc/a.
        boxAt(dirs, 1)->click();
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b", "/usr/bin/a"}));

        mw_->mgzy_pushButton_2->click();
        mw_->mgzy_pushButton_4->click();
        // On the refill the entry b ticks the first free b row, which is row 1, not the row 3 the
        // user had ticked; a ticks row 0. That gives {true, true, false, false}.
        QCOMPARE(ticks(prkill), (QList<bool>{true, true, false, false}));
        QCOMPARE(ticks(allow), (QList<bool>{false, false, true, false}));
        QCOMPARE(ticks(dirs), (QList<bool>{false, true}));
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b", "/usr/bin/a"}));
        QCOMPARE(mw_->allowkillprocess, texts({"/usr/bin/c"}));
        QCOMPARE(mw_->softdir_protect, texts({"/etc/a"}));
        // Ticking row 3 appends a second b, and unticking row 0 removes a, so the list is {b, b}.
        boxAt(prkill, 3)->click(); // the other b: now both
        boxAt(prkill, 0)->click(); // a unticked
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b", "/usr/bin/b"}));

        // c no longer chosen: its anti-kill entry goes with its rows.
        mw_->fromexec->show();
        // Unticking c removes the first c from {a, b, c, b}, leaving {a, b, b}. The refill then
        // has three rows, and c's allow-kill entry has no row left, so it leaves the list.
        boxAt(mw_->fromexec->tableWidget, 2)->click();
        mw_->mgzy_pushButton_2->click();
        QCOMPARE(columnTexts(allow), (QStringList{"/usr/bin/a", "/usr/bin/b", "/usr/bin/b"}));
        QCOMPARE(ticks(allow), (QList<bool>{false, false, false}));
        QCOMPARE(mw_->allowkillprocess, ravk::Value::array());
        // The two b entries tick both b rows, rows 1 and 2.
        QCOMPARE(ticks(prkill), (QList<bool>{false, true, true}));
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b", "/usr/bin/b"}));
    }

    // Unticking an executable takes it out of both anti-kill lists at once,
    // whether or not the anti-kill page is open; an open page then offers only
    // the executables still chosen.
    void untickedExecutableLeavesTheAntiKillLists_data() {
        QTest::addColumn<bool>("pageOpen");
        QTest::newRow("page closed") << false;
        QTest::newRow("page open") << true;
    }
    void untickedExecutableLeavesTheAntiKillLists() {
        QFETCH(bool, pageOpen);
        importAndTick(texts({"/usr/bin/a", "/usr/bin/b"}), {0, 1});
        mw_->mgzy_pushButton_2->click();
        QTableWidget *prkill = mw_->fromprkill->prkill_tableWidget_2;
        QTableWidget *allow = mw_->fromprkill->allowkill_tableWidget_2;
        // a and b both go into prkillprocess, while only a goes into allowkillprocess.
        for (int r : {0, 1})
            boxAt(prkill, r)->click();
        boxAt(allow, 0)->click();
        if (!pageOpen)
            mw_->fromprkill->prkill_pushButton->click();
        // Unticking a removes it from execprocess and from both anti-kill lists at once.
        boxAt(mw_->fromexec->tableWidget, 0)->click(); // a unticked
        QCOMPARE(mw_->execprocess, texts({"/usr/bin/b"}));
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b"}));
        QCOMPARE(mw_->allowkillprocess, ravk::Value::array());
        QCOMPARE(mw_->fromprkill->isVisible(), pageOpen);
        if (pageOpen) {
            // An open page is refilled at once with only b, and b keeps its tick.
            QCOMPARE(columnTexts(prkill), QStringList{"/usr/bin/b"});
            QVERIFY(boxAt(prkill, 0)->isChecked());
            QCOMPARE(columnTexts(allow), QStringList{"/usr/bin/b"});
            QVERIFY(!boxAt(allow, 0)->isChecked());
        }
        // Ticked again, it is chosen again, with no anti-kill tick left over.
        boxAt(mw_->fromexec->tableWidget, 0)->click();
        QCOMPARE(mw_->execprocess, texts({"/usr/bin/b", "/usr/bin/a"}));
        // Ticking a again appends it after b but does not bring back its anti-kill entries.
        QCOMPARE(mw_->prkillprocess, texts({"/usr/bin/b"}));
        QCOMPARE(mw_->allowkillprocess, ravk::Value::array());
    }

    void shorterRefillDropsSurplusRows() {
        importAndTick(texts({"a", "b", "c"}), {0, 1, 2});
        mw_->mgzy_pushButton_2->click();
        // The second import replaces the executables table with one row, unticked, and execprocess
        // is then set by hand to match.
        importAndTick(texts({"d"}), {});
        mw_->execprocess = texts({"d"});
        mw_->mgzy_pushButton_2->click();
        // The anti-kill table shrinks from three rows to one instead of keeping rows left over
        // from the longer fill.
        QCOMPARE(columnTexts(mw_->fromprkill->prkill_tableWidget_2), QStringList{"d"});
        QCOMPARE(columnTexts(mw_->fromexec->tableWidget), QStringList{"d"});
        QVERIFY(!boxAt(mw_->fromexec->tableWidget, 0)->isChecked());
    }

    void softwareDirectoryPage() {
        importAndTick(texts({"/usr/bin/a"}), {0}, texts({"/opt/a", "/etc/a"}));
        LogWatch log(settings_["LOGFILE"]);
        mw_->mgzy_pushButton_4->click();
        QVERIFY(mw_->fromsoftdir->isVisible());
        QTableWidget *t = mw_->fromsoftdir->tableWidget;
        QCOMPARE(columnTexts(t), (QStringList{"/opt/a", "/etc/a"}));
        // The directory table's columns are 735 and 100 wide.
        QCOMPARE(widths(t), (QList<int>{735, 100}));
        QCOMPARE(t->styleSheet(), QStringLiteral("text-align: center;"));
        QCOMPARE(QString(boxAt(t, 1)->labelName()), QStringLiteral("softdirlabel"));
        QCOMPARE(log.messages(), QStringList{"show softdir gui success"});
        QCOMPARE(log.functions(), QStringList{"showsoftdir"});
        boxAt(t, 1)->click();
        QCOMPARE(mw_->softdir_protect, texts({"/etc/a"}));
        mw_->fromsoftdir->softdir_pushButton->click();
        QVERIFY(!mw_->fromsoftdir->isVisible());
        // Closing the page keeps the ticked directories.
        QCOMPARE(mw_->softdir_protect, texts({"/etc/a"}));
        // A package without directories gives an empty page, and its import
        // has emptied the ticked directories.
        importAndTick(texts({"/usr/bin/b"}), {0});
        mw_->mgzy_pushButton_4->click();
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(mw_->softdir_protect, ravk::Value::array());
        QCOMPARE(t->styleSheet(), QStringLiteral("text-align: center;"));
    }

    void backupWindowKeepsTheTypedText() {
        mw_->mgzy_pushButton_3->click();
        mw_->fromprotect->lineEdit_path->setText(QStringLiteral(" /var/b "));
        mw_->fromprotect->submitButton_package->click();
        QVERIFY(!mw_->fromprotect->isVisible());
        // The text is stored exactly as typed, with its surrounding blanks.
        QCOMPARE(mw_->protectdir, QStringLiteral(" /var/b "));
        mw_->mgzy_pushButton_3->click();
        // Reopening the window shows the stored text again.
        QCOMPARE(mw_->fromprotect->lineEdit_path->text(), QStringLiteral(" /var/b "));
        mw_->fromprotect->lineEdit_path->clear();
        mw_->fromprotect->submitButton_package->click();
        QVERIFY(mw_->protectdir.isEmpty());
    }

    void sensitiveResourceRows() {
        // Catalogue row one has a numeric serial and a label containing "\n" and "\r". Row two has
        // a list where the label belongs, row three has the kind "mgzy", and row four repeats row
        // one.
        catalogue({{"Talvane",
                    {{7, "/etc/a", "文件", "读写", "etc_a_t\nmore\r", "r"},
                     {"2", "/dev/b", "字符文件", "读写", {"not", "text"}, "rw"},
                     {"3", "/m", "mgzy", "读写", "m_t", "rw"},
                     {"4", "/etc/a", "文件", "读写", "etc_a_t\nmore\r", "r"}}},
                   {"Pellora", ravk::Value::array()}});
        mw_->comboBox_system->setCurrentText(QStringLiteral("Talvane"));
        // The stale entry shows that opening the page empties mgzylabel before anything is ticked.
        mw_->mgzylabel = ravk::Value::array({{{"mgzy", "/old"}}});
        mw_->mgzy_pushButton->click();
        QVERIFY(mw_->frombaseline->isVisible());
        QVERIFY(mw_->mgzylabel.empty());
        QTableWidget *t = mw_->frombaseline->tableWidget_excel;
        QCOMPARE(t->rowCount(), 4);
        QCOMPARE(columnTexts(t, 0), (QStringList{"7", "2", "3", "4"}));
        QCOMPARE(columnTexts(t, 1), (QStringList{"/etc/a", "/dev/b", "/m", "/etc/a"}));
        QCOMPARE(columnTexts(t, 2), (QStringList{"文件", "字符文件", "mgzy", "文件"}));
        QCOMPARE(columnTexts(t, 3), (QStringList{"读写", "读写", "读写", "读写"}));
        // The fifth column holds only the box, and its cell text is empty.
        QCOMPARE(columnTexts(t, 4), (QStringList{"", "", "", ""}));
        QCOMPARE(widths(t), (QList<int>{100, 355, 100, 100, 100}));
        QVERIFY(t->styleSheet().isEmpty());
        // A box value maps the row's kind to its label with "\n" removed and "\r" kept, and maps
        // "mgzy" to the path. Row two's non-text label gives an empty object. Row three's kind is
        // "mgzy" itself, so one key remains and it holds the path.
        const ravk::Value first = {{"文件", "etc_a_tmore\r"}, {"mgzy", "/etc/a"}};
        QCOMPARE(boxAt(t, 0)->value().dump(), first.dump());
        QCOMPARE(boxAt(t, 1)->value(), ravk::Value::object());
        QCOMPARE(boxAt(t, 2)->value().dump(), ravk::Value({{"mgzy", "/m"}}).dump());
        // Values are appended in click order, and row 3 equals row 0, so first appears twice.
        for (int r : {0, 1, 3, 2})
            boxAt(t, r)->click();
        QCOMPARE(mw_->mgzylabel,
                 ravk::Value::array({first, ravk::Value::object(), first, {{"mgzy", "/m"}}}));
        // Removing {} from {first, {}, first, m} and then the first equal first leaves {first, m}.
        boxAt(t, 1)->click();
        boxAt(t, 3)->click();
        QCOMPARE(mw_->mgzylabel, ravk::Value::array({first, {{"mgzy", "/m"}}}));
        // Submit only closes; opening again starts afresh.
        mw_->frombaseline->pushButton->click();
        QVERIFY(!mw_->frombaseline->isVisible());
        // Submitting only closes the page, so both entries remain until the page is opened again.
        QCOMPARE(mw_->mgzylabel.size(), std::size_t(2));
        mw_->comboBox_system->setCurrentText(QStringLiteral("Pellora"));
        // Pellora has no rows, so the page opens with an empty table and an empty list.
        mw_->mgzy_pushButton->click();
        QCOMPARE(t->rowCount(), 0);
        QVERIFY(mw_->mgzylabel.empty());
    }

    // The page never keeps rows with old ticks once mgzylabel is emptied.
    void failedCatalogueFillLeavesNoStaleTicks_data() {
        // An empty content means the catalogue file is deleted instead of written.
        QTest::addColumn<QString>("content"); // empty: no file
        QTest::addColumn<int>("rowsLeft");
        QTest::newRow("missing file") << QString() << 0;
        QTest::newRow("not JSON") << "{ nope" << 0;
        QTest::newRow("platform missing") << R"({"Pellora": []})" << 0;
        QTest::newRow("short row")
            << R"({"Talvane": [["1","/a","文件","读写","a_t"],["2","/b"]]})" << 1;
        QTest::newRow("kind is a list") << R"({"Talvane": [["1","/a",["x"],"读写","a_t"]]})" << 0;
    }
    void failedCatalogueFillLeavesNoStaleTicks() {
        QFETCH(QString, content);
        QFETCH(int, rowsLeft);
        catalogue({{"Talvane",
                    {{"1", "/a", "文件", "读写", "a_t", "r"},
                     {"2", "/b", "文件", "读写", "b_t", "r"},
                     {"3", "/c", "文件", "读写", "c_t", "r"}}}});
        mw_->comboBox_system->setCurrentText(QStringLiteral("Talvane"));
        mw_->mgzy_pushButton->click();
        QTableWidget *t = mw_->frombaseline->tableWidget_excel;
        // The QPointer becomes null if the failing fill deletes the box, so the last check runs
        // only on a box that survived.
        QPointer<LabelBox> old = boxAt(t, 2);
        old->click();
        QCOMPARE(mw_->mgzylabel.size(), std::size_t(1));
        if (content.isEmpty())
            std::remove(settings_["MGZYFILE"].c_str());
        else
            ravktest::writeFile(settings_["MGZYFILE"], content.toStdString());
        LogWatch log(settings_["LOGFILE"]);
        mw_->mgzy_pushButton->click();
        QVERIFY(mw_->frombaseline->isVisible());
        QVERIFY(mw_->mgzylabel.empty());
        QCOMPARE(t->rowCount(), rowsLeft);
        // Each failing fill logs exactly one ERROR line.
        QCOMPARE(log.count(" ERROR "), 1);
        QVERIFY(log.has("showbaseline ended by an unexpected error"));
        // An untick that finds no entry changes nothing.
        if (old) {
            // The box still shows its old tick, so this click unticks; with the list already empty
            // nothing is removed.
            old->click();
            QVERIFY(mw_->mgzylabel.empty());
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(TablesTest)
#include "tables_test.moc"
