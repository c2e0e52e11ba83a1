/*
 * A data-driven Qt Test base class for generated forms. A FormLayout lists the objects,
 * rectangles, sizes, fonts, texts, tables, headers, stacking order and button clicks a form should
 * have. Each _data slot turns one list into rows tagged with an object name, and the matching slot
 * reads that tag back through QTest::currentDataTag to look the object up. initTestCase builds the
 * form once onto the SlotHost in host_, which every check shares; textsTranslatedInOrder builds a
 * second copy under a logging translator. Lookups go by unique object name and yield null, with a
 * warning, when the name is missing or repeated.
 */
#include "formtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

namespace formcheck {

namespace {

// Parts that Qt's widgets make for themselves: unnamed, named "qt_...", or
// the scroll buttons of a tab bar.
bool namedByQt(const QObject *object) {
    // A child of a tab bar counts as Qt's own whatever its name, which is how the scroll buttons
    // are caught.
    return object->objectName().isEmpty() || object->objectName().startsWith("qt_") ||
           qobject_cast<const QTabBar *>(object->parent());
}

// Skips Qt-made ancestors so the expected parent is the nearest named widget; gives an empty
// string when there is none.
QString parentName(const QObject *object) {
    const QObject *parent = object->parent();
    while (parent && namedByQt(parent))
        parent = parent->parent();
    return parent ? parent->objectName() : QString();
}

template <class T> T *findAs(QObject *host, const QString &name) {
    // qobject_cast gives null both for a missing object and for one of another kind; find has
    // already warned in the first case.
    T *object = qobject_cast<T *>(find(host, name));
    if (!object)
        qWarning("%s is not of the kind looked for", qPrintable(name));
    return object;
}

// Records the lookups that QCoreApplication::translate makes outside Qt's
// own classes and translates nothing, so the source texts still reach the
// widgets.
class TranslationLog : public QTranslator {
public:
    QStringList calls;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char * = nullptr,
                      int = -1) const override {
        const QString where = QString::fromUtf8(context);
        // Contexts such as "QLineEdit" belong to Qt's own classes and are not logged; a form's
        // context such as "Form_Exec" is.
        if (!QRegularExpression("^Q[A-Z]").match(where).hasMatch())
            const_cast<TranslationLog *>(this)->calls
                << where + " | " + QString::fromUtf8(sourceText);
        // An empty result means no translation, so the widget receives the source text.
        return QString();
    }
};

} // namespace

QObject *find(QObject *host, const QString &name) {
    // The host itself matches first, so rows can name the top-level form, as the sizes rows do.
    if (host->objectName() == name)
        return host;
    const QList<QObject *> found = host->findChildren<QObject *>(name);
    // A repeated name returns null, so the check fails instead of testing whichever object came
    // first.
    if (found.size() != 1) {
        qWarning("%d objects named %s", int(found.size()), qPrintable(name));
        return nullptr;
    }
    return found.first();
}

QString shownText(QObject *object, const QString &what) {
    // "header:1" gives the kind "header" and index 1; a plain property name such as "text" gives
    // index 0 and falls through to property().
    const QString kind = what.section(':', 0, 0);
    const int index = what.section(':', 1, 1).toInt();
    // The cast assumes the row names an object of the matching kind; any other kind gives a null
    // pointer.
    if (kind == "item")
        return qobject_cast<QComboBox *>(object)->itemText(index);
    if (kind == "header") {
        QTableWidgetItem *item = qobject_cast<QTableWidget *>(object)->horizontalHeaderItem(index);
        // A missing header item gives this placeholder, so the comparison fails and shows why.
        return item ? item->text() : QStringLiteral("<no header item>");
    }
    if (kind == "tab")
        return qobject_cast<QTabWidget *>(object)->tabText(index);
    if (kind == "shortcut")
        return qobject_cast<QAction *>(object)->shortcut().toString(QKeySequence::PortableText);
    // A property the object lacks gives an invalid QVariant, hence an empty string.
    return object->property(what.toUtf8()).toString();
}

void expectMissingSlot(const QString &hostClass, const QString &slot, const QString &sender) {
    const auto expect = [](const QString &text) {
        // ignoreMessage both hides each warning and makes the test fail if that exact warning is
        // never printed.
        QTest::ignoreMessage(QtWarningMsg, text.toUtf8().constData());
    };
    expect("QObject::connect: No such slot " + hostClass + "::" + slot);
    expect("QObject::connect:  (sender name:   '" + sender + "')");
    // The receiver name is fixed, so these expectations fit only a host named Form_Package.
    expect("QObject::connect:  (receiver name: 'Form_Package')");
}

FormTest::FormTest(FormLayout layout) : layout_(std::move(layout)) {}

FormTest::~FormTest() = default;

void FormTest::initTestCase() {
    host_ = std::make_unique<SlotHost>();
    // SlotHost records the slots that clicks invoke in `calls`, which the clicks check reads.
    layout_.build(host_.get());
}

void FormTest::hostName() {
    QCOMPARE(host_->objectName(), layout_.name);
}

void FormTest::objects_data() {
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    for (const ObjectRow &row : layout_.objects)
        QTest::newRow(qPrintable(row.name)) << row.className << row.parent;
}

void FormTest::objects() {
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QObject *object = find(host_.get(), QTest::currentDataTag());
    QVERIFY(object);
    QCOMPARE(QString(object->metaObject()->className()), className);
    QCOMPARE(parentName(object), parent);
}

// Qt appends a widget to its window's focus chain when the widget is given
// its parent, so the chain keeps the creation order that stacking changes
// hide. Menus are windows of their own and stand outside it.
void FormTest::creationOrder() {
    QStringList expected;
    for (const ObjectRow &row : layout_.objects) {
        QObject *object = find(host_.get(), row.name);
        // Missing objects are left to the objects check, and windows such as menus are excluded
        // because they are outside the host's focus chain.
        if (object && object->isWidgetType() && !static_cast<QWidget *>(object)->isWindow())
            expected << row.name;
    }
    QStringList chain;
    // Walks the whole ring from the host's successor back to the host, keeping only listed names,
    // so focus proxies and Qt parts do not disturb the order.
    for (QWidget *w = host_->nextInFocusChain(); w != host_.get(); w = w->nextInFocusChain())
        if (expected.contains(w->objectName()))
            chain << w->objectName();
    // A widget raised above others still follows them here when it was created later, so this
    // compares creation order, which stacking hides.
    QCOMPARE(chain, expected);
}

void FormTest::noOtherNamedObjects() {
    QStringList expected;
    for (const ObjectRow &row : layout_.objects)
        expected << row.name;
    QStringList found;
    // Searches recursively, leaving out every object that namedByQt treats as Qt's own.
    for (const QObject *object : host_->findChildren<QObject *>())
        if (!namedByQt(object))
            found << object->objectName();
    for (const QString &name : found)
        QVERIFY2(expected.contains(name), qPrintable("unexpected object " + name));
    // Comparing counts catches a listed name that occurs twice, which the containment check alone
    // misses.
    QCOMPARE(found.size(), expected.size());
}

void FormTest::geometry_data() {
    QTest::addColumn<QRect>("rect");
    for (const RectRow &row : layout_.rects)
        QTest::newRow(qPrintable(row.name)) << row.rect;
    // An empty list skips the whole check, which would otherwise pass with no rows.
    if (layout_.rects.empty())
        QSKIP("no rectangles to check");
}

void FormTest::geometry() {
    QFETCH(QRect, rect);
    QWidget *widget = findAs<QWidget>(host_.get(), QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), rect);
}

void FormTest::sizes_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("maximum");
    for (const SizeRow &row : layout_.sizes)
        QTest::newRow(qPrintable(row.name)) << row.size << row.minimum << row.maximum;
    if (layout_.sizes.empty())
        QSKIP("no sizes to check");
}

void FormTest::sizes() {
    QFETCH(QSize, size);
    QFETCH(QSize, minimum);
    QFETCH(QSize, maximum);
    QWidget *widget = findAs<QWidget>(host_.get(), QTest::currentDataTag());
    QVERIFY(widget);
    QCOMPARE(widget->size(), size);
    QCOMPARE(widget->minimumSize(), minimum);
    QCOMPARE(widget->maximumSize(), maximum);
}

void FormTest::fonts_data() {
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("weight");
    const QFont standard = QApplication::font();
    // An empty family or a point size of 0 in a row stands for the application's font, resolved
    // here; a row such as {"label", true, "Agency FB", 0, true, 75} expects the application's
    // point size.
    for (const FontRow &row : layout_.fonts)
        QTest::newRow(qPrintable(row.name))
            << row.own << (row.family.isEmpty() ? standard.family() : row.family)
            << (row.pointSize ? row.pointSize : standard.pointSize()) << row.bold << row.weight;
    if (layout_.fonts.empty())
        QSKIP("no fonts to check");
}

void FormTest::fonts() {
    QFETCH(bool, own);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(bool, bold);
    QFETCH(int, weight);
    QWidget *widget = findAs<QWidget>(host_.get(), QTest::currentDataTag());
    QVERIFY(widget);
    // WA_SetFont is set only when setFont was called on this widget itself, so `own` false means
    // the font is inherited.
    QCOMPARE(widget->testAttribute(Qt::WA_SetFont), own);
    const QFont font = widget->font();
    QCOMPARE(font.family(), family);
    QCOMPARE(font.pointSize(), pointSize);
    QCOMPARE(font.bold(), bold);
    QCOMPARE(font.weight(), weight);
}

void FormTest::texts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("text");
    for (const TextRow &row : layout_.texts)
        QTest::newRow(qPrintable(row.name + " " + row.what)) << row.name << row.what << row.text;
}

void FormTest::texts() {
    QFETCH(QString, name);
    QFETCH(QString, what);
    QFETCH(QString, text);
    QObject *object = find(host_.get(), name);
    QVERIFY(object);
    QCOMPARE(shownText(object, what), text);
}

// Builds the form once more with a translator that logs each lookup: every
// text, and nothing else, goes through translate, in order, under the form's
// context.
void FormTest::textsTranslatedInOrder() {
    QStringList expected;
    for (const TextRow &row : layout_.texts)
        expected << layout_.name + " | " + row.text;
    TranslationLog log;
    QCoreApplication::installTranslator(&log);
    log.calls.clear(); // lookups that installing a translator makes itself
    SlotHost other;
    // A separate host keeps host_, which the other checks use, untouched.
    layout_.build(&other);
    // Removed before comparing, so a failing comparison cannot leave the translator installed.
    QCoreApplication::removeTranslator(&log);
    // Runs to the longer list; value(i) past the end gives an empty string, so an extra or missing
    // lookup fails at its position.
    for (int i = 0; i < qMax(log.calls.size(), expected.size()); ++i)
        QCOMPARE(log.calls.value(i), expected.value(i));
}

void FormTest::tables_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("sectionSize");
    QTest::addColumn<int>("verticalSectionSize");
    for (const TableRow &row : layout_.tables)
        QTest::newRow(qPrintable(row.name))
            << row.columns << row.rows << row.sectionSize << row.verticalSectionSize;
    if (layout_.tables.empty())
        QSKIP("no tables on this form");
}

void FormTest::tables() {
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, sectionSize);
    QFETCH(int, verticalSectionSize);
    auto *table = findAs<QTableWidget>(host_.get(), QTest::currentDataTag());
    QVERIFY(table);
    QCOMPARE(table->columnCount(), columns);
    QCOMPARE(table->rowCount(), rows);
    for (int column = 0; column < columns; ++column)
        QCOMPARE(table->columnWidth(column), sectionSize);
    // Zero means the row makes no claim about the vertical header.
    if (verticalSectionSize)
        QCOMPARE(table->verticalHeader()->defaultSectionSize(), verticalSectionSize);
}

void FormTest::headers_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("alignment");
    for (const HeaderRow &row : layout_.headers)
        QTest::newRow(qPrintable(row.table + ":" + QString::number(row.column)))
            << row.table << row.column << row.alignment;
    if (layout_.headers.empty())
        QSKIP("no tables on this form");
}

void FormTest::headers() {
    QFETCH(QString, table);
    QFETCH(int, column);
    QFETCH(int, alignment);
    auto *widget = findAs<QTableWidget>(host_.get(), table);
    QVERIFY(widget);
    QTableWidgetItem *item = widget->horizontalHeaderItem(column);
    QVERIFY(item);
    // textAlignment is an int; 0 means no alignment was set on the item.
    QCOMPARE(item->textAlignment(), alignment);
}

void FormTest::stacking_data() {
    QTest::addColumn<QStringList>("order");
    for (const StackRow &row : layout_.stacks)
        QTest::newRow(qPrintable(row.parent)) << row.order;
    if (layout_.stacks.empty())
        QSKIP("no stacking to check");
}

void FormTest::stacking() {
    QFETCH(QStringList, order);
    QObject *parent = find(host_.get(), QTest::currentDataTag());
    QVERIFY(parent);
    QStringList children;
    // children() lists direct children from bottom to top, because raising a widget moves it to
    // the end of its parent's list.
    for (const QObject *child : parent->children())
        if (child->isWidgetType() && !namedByQt(child))
            children << child->objectName();
    QCOMPARE(children, order);
}

void FormTest::clicks_data() {
    QTest::addColumn<QStringList>("calls");
    for (const ClickRow &row : layout_.clicks)
        QTest::newRow(qPrintable(row.button)) << row.calls;
    if (layout_.clicks.empty())
        QSKIP("the form wires no button");
}

void FormTest::clicks() {
    QFETCH(QStringList, calls);
    auto *button = findAs<QAbstractButton>(host_.get(), QTest::currentDataTag());
    QVERIFY(button);
    // Cleared first so only this click's slot calls are compared; an empty expected list, as for a
    // button the controller wires, means the click must reach no slot.
    host_->calls.clear();
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(host_->calls, calls);
}

} // namespace formcheck
