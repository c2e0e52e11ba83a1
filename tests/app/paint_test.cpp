// What the pages' tables show on screen, compared pixel for pixel with the
// same window painted afresh: after a fill, at the top, middle and bottom of
// the table, after a refill with fewer and with more rows and after resizes.
// The picture on screen is the platform's copy of the window (the backing
// store), which holds only what was repainted; QWidget::render paints every
// child whatever repaints are pending. A box left unpainted when it comes
// into view, or one that stays behind after its row went, makes them differ.
#include "appcase.h"
#include "apptest.h"
#include "fakeplatform.h"
#include "frommain.h"

#include <QDir>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include <functional>

namespace {

ravk::Value paths(const char *stem, int n) {
    ravk::Value out = ravk::Value::array();
    for (int i = 0; i < n; ++i)
        out.push_back(std::string(stem) + std::to_string(i));
    return out;
}

// Lets every pending repaint happen: posted update requests, the repaint
// requests the boxes post themselves and the window's update timer.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QTest::qWait(10);
    }
}

QImage shownPicture(QWidget *window) {
    const QPixmap shot = window->windowHandle()->screen()->grabWindow(window->winId());
    return shot.toImage().convertToFormat(QImage::Format_RGB32);
}

QImage freshPicture(QWidget *window) {
    QImage out(window->size(), QImage::Format_RGB32);
    out.fill(Qt::magenta);
    window->render(&out);
    return out;
}

// The first differing pixel, named by the table row under it.
QString firstDifference(const QImage &a, const QImage &b, QTableWidget *table, QWidget *window) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                const QPoint at = table->viewport()->mapFrom(window, QPoint(x, y));
                const QModelIndex index = table->indexAt(at);
                return QStringLiteral("pixel (%1, %2), table row %3 column %4")
                    .arg(x)
                    .arg(y)
                    .arg(index.row())
                    .arg(index.column());
            }
    return QString();
}

} // namespace

class PaintTest : public AppCase {
    Q_OBJECT

    using Fill = std::function<void(int)>;

    void importPackage(int execs, int dirs) {
        fake::reader = [=](const std::string &, const std::string &) {
            return fake::package(paths("/usr/bin/tool", execs), paths("/opt/foo/dir", dirs));
        };
        mw_->frompexcel->filedir = QStringLiteral("/tmp/foo.deb");
        mw_->frompexcel->pushButton_package->click();
    }

    // The fill of each page, and the page with its table.
    void page(int which, Fill &fill, QWidget *&window, QTableWidget *&table) {
        if (which == 0) {
            fill = [this](int n) { importPackage(n, 0); };
            window = mw_->fromexec;
            table = mw_->fromexec->tableWidget;
        } else {
            fill = [this](int n) {
                importPackage(1, n);
                mw_->execprocess = texts({"/usr/bin/tool0"});
                mw_->mgzy_pushButton_4->click();
            };
            window = mw_->fromsoftdir;
            table = mw_->fromsoftdir->tableWidget;
        }
    }

    static void samePicture(QWidget *window, QTableWidget *table, const QString &where) {
        settle();
        // A box left behind by an earlier fill would be painted afresh as
        // well: the viewport holds only the boxes of the current rows.
        QSet<QObject *> current;
        for (int r = 0; r < table->rowCount(); ++r)
            current.insert(boxAt(table, r));
        const auto boxes =
            table->viewport()->findChildren<LabelBox *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY2(QSet<QObject *>(boxes.begin(), boxes.end()) == current, qPrintable(where));
        const QImage shown = shownPicture(window);
        const QImage fresh = freshPicture(window);
        QVERIFY2(!shown.isNull(), qPrintable(where));
        QCOMPARE(shown.size(), fresh.size());
        if (shown == fresh)
            return;
        const QString dir = QDir::temp().filePath(QStringLiteral("app_paint_test"));
        QDir().mkpath(dir);
        const QString stem = QString(where).replace(QRegularExpression("\\W+"), "_");
        shown.save(dir + "/" + stem + "-shown.png");
        fresh.save(dir + "/" + stem + "-fresh.png");
        QFAIL(qPrintable(where + ": the window on screen differs from a fresh paint at " +
                         firstDifference(shown, fresh, table, window) + " (pictures in " + dir +
                         ")"));
    }

    // The picture at the current position, then at the top, middle and
    // bottom of the table, with a box ticked in the middle.
    static void walk(QWidget *window, QTableWidget *table, const QString &stage) {
        samePicture(window, table, stage + ", as left");
        if (QTest::currentTestFailed())
            return;
        QScrollBar *bar = table->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, qPrintable(stage + ": the table must scroll"));
        const struct {
            const char *name;
            int value;
        } stops[] = {{"top", 0},
                     {"one step down", bar->singleStep()},
                     {"middle", bar->maximum() / 2},
                     {"three steps further", bar->maximum() / 2 + 3 * bar->singleStep()},
                     {"bottom", bar->maximum()}};
        // Short moves scroll the pixels already shown and repaint only the
        // strip that comes into view; long ones repaint the whole viewport.
        for (const auto &stop : stops) {
            bar->setValue(stop.value);
            samePicture(window, table, stage + ", " + stop.name);
            if (QTest::currentTestFailed())
                return;
        }
        table->scrollTo(table->model()->index(table->rowCount() / 2, 1));
        const int row = table->rowAt(table->viewport()->height() / 2);
        boxAt(table, row)->click();
        samePicture(window, table, stage + ", row " + QString::number(row) + " ticked");
    }

private Q_SLOTS:
    void tablesOnScreenMatchAFreshPaint_data() {
        QTest::addColumn<int>("page");
        QTest::newRow("executables page") << 0;
        QTest::newRow("software-directory page") << 1;
    }
    void tablesOnScreenMatchAFreshPaint() {
        QFETCH(int, page);
        Fill fill;
        QWidget *window = nullptr;
        QTableWidget *table = nullptr;
        this->page(page, fill, window, table);

        fill(300);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(table->rowCount(), 300);
        walk(window, table, "300 rows");
        // Refilled while scrolled to the end: the table shrinks under the
        // viewport, then grows again.
        for (int n : {60, 300}) {
            fill(n);
            QCOMPARE(table->rowCount(), n);
            if (QTest::currentTestFailed())
                return;
            walk(window, table, QString::number(n) + " rows, refilled");
            if (QTest::currentTestFailed())
                return;
        }
        const QSize size = window->size();
        for (const QSize &to : {size + QSize(120, 240), size - QSize(40, 120), size}) {
            window->resize(to);
            samePicture(window, table,
                        QStringLiteral("resized to %1x%2").arg(to.width()).arg(to.height()));
            if (QTest::currentTestFailed())
                return;
            walk(window, table,
                 QStringLiteral("after resize to %1x%2").arg(to.width()).arg(to.height()));
            if (QTest::currentTestFailed())
                return;
        }
    }
};

QTEST_MAIN(PaintTest)
#include "paint_test.moc"
