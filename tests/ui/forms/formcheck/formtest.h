// Table-driven checks of a form built on a host: each form test fills a
// FormLayout with the expected values and derives its own test class from
// FormTest for the checks that only its form needs. `build` makes a fresh
// form object on each call, since the checks build more than one host.
#pragma once

#include "slothost.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace formcheck {

struct ObjectRow {
    QString name;
    QString className;
    QString parent; // nearest ancestor not named by Qt itself ("qt_...")
};

struct RectRow {
    QString name;
    QRect rect;
};

struct SizeRow {
    QString name;
    QSize size;
    QSize minimum;
    QSize maximum;
};

// The font a widget shows. An empty family or a point size 0 stands for the
// application's default; `own` tells whether the widget has a font set.
struct FontRow {
    QString name;
    bool own;
    QString family;
    int pointSize;
    bool bold;
    int weight;
};

// A shown text: `what` is a property ("windowTitle", "statusTip", "text",
// "title"), "item:N" of a chooser, "header:N" of a table, "tab:N" of a tab
// widget, or "shortcut" of an action.
struct TextRow {
    QString name;
    QString what;
    QString text;
};

struct TableRow {
    QString name;
    int columns;
    int rows;
    int sectionSize;         // width of every column
    int verticalSectionSize; // 0: not checked
};

struct HeaderRow {
    QString table;
    int column;
    int alignment; // 0: none set
};

// Named children of one parent, bottom to top.
struct StackRow {
    QString parent;
    QStringList order;
};

// What one click of a button makes the host record.
struct ClickRow {
    QString button;
    QStringList calls;
};

struct FormLayout {
    QString name; // the host's object name and the translation context
    std::function<void(QWidget *)> build;
    std::vector<ObjectRow> objects; // in creation order
    std::vector<RectRow> rects;
    std::vector<SizeRow> sizes;
    std::vector<FontRow> fonts;
    std::vector<TextRow> texts; // in the order they are set
    std::vector<TableRow> tables;
    std::vector<HeaderRow> headers;
    std::vector<StackRow> stacks;
    std::vector<ClickRow> clicks;
};

// The one object of that name under the host, or the host itself; fails the
// running test when there is none or more than one.
QObject *find(QObject *host, const QString &name);
QString shownText(QObject *object, const QString &what);

// Expects the warnings with which Qt reports a string-based connect from the
// host's `sender` to a slot the host does not have.
void expectMissingSlot(const QString &hostClass, const QString &slot, const QString &sender);

class FormTest : public QObject {
    Q_OBJECT
public:
    explicit FormTest(FormLayout layout);
    ~FormTest() override;

protected:
    SlotHost *host() const { return host_.get(); }

private slots:
    void initTestCase();
    void hostName();
    void objects_data();
    void objects();
    void creationOrder();
    void noOtherNamedObjects();
    void geometry_data();
    void geometry();
    void sizes_data();
    void sizes();
    void fonts_data();
    void fonts();
    void texts_data();
    void texts();
    void textsTranslatedInOrder();
    void tables_data();
    void tables();
    void headers_data();
    void headers();
    void stacking_data();
    void stacking();
    void clicks_data();
    void clicks();

private:
    FormLayout layout_;
    std::unique_ptr<SlotHost> host_;
};

} // namespace formcheck
