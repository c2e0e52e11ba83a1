// The check box of a table row: it carries the row's value under a name
// (execlabel, softdirlabel, prkilllabel, allowkilllabel, mgzylabel), which a
// selection handler reads back from the box that sent the signal.
#pragma once

#include <ravk/values.h>

#include <QCheckBox>
#include <QEvent>

class LabelBox : public QCheckBox {
    Q_OBJECT
public:
    LabelBox(const char *name, ravk::Value value, QWidget *parent)
        : QCheckBox(parent), name_(name), value_(std::move(value)) {}
    const char *labelName() const { return name_; }
    const ravk::Value &value() const { return value_; }

protected:
    // Showing a table shows every box and asks each for a repaint. Qt keeps
    // one repaint entry per box and weighs each against all the others, which
    // grows with the square of the rows; a box outside the visible part of
    // its table has nothing to repaint (scrolling it into view repaints the
    // area it enters), so it drops that request.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::UpdateLater && parentWidget() &&
            !geometry().intersects(parentWidget()->rect()))
            return true;
        return QCheckBox::event(e);
    }

private:
    const char *name_;
    ravk::Value value_;
};
