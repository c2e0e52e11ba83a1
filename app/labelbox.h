// The check box of a table row: it carries the row's value under a name
// (execlabel, softdirlabel, prkilllabel, allowkilllabel, mgzylabel), which a
// selection handler reads back from the box that sent the signal.
#pragma once

#include <ravk/values.h>

#include <QCheckBox>

class LabelBox : public QCheckBox {
    Q_OBJECT
public:
    LabelBox(const char *name, ravk::Value value, QWidget *parent)
        : QCheckBox(parent), name_(name), value_(std::move(value)) {}
    const char *labelName() const { return name_; }
    const ravk::Value &value() const { return value_; }

private:
    const char *name_;
    ravk::Value value_;
};
