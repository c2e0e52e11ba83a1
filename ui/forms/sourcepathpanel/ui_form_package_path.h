// Widget tree of the stand-alone package path dialog, a variant of the
// package import dialog that also wires its import button to the host.
//
// Its class bears the same name as the import dialog's, Ui_Form_Package, and
// gives its host the same object name, "Form_Package". It lives in the
// namespace sourcepathpanel (and in this header of its own name) so that both
// classes can be linked into one program. The host must offer the slots
// read() and importpackage(); setupUi throws std::logic_error naming the
// first one that is missing.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

namespace sourcepathpanel {

class Q_DECL_EXPORT Ui_Form_Package {
public:
    QLineEdit *lineEdit_path;
    QToolButton *toolButton_choice;
    QPushButton *pushButton_package;
    QLabel *label;

    void setupUi(QWidget *Form_Package);
    void retranslateUi(QWidget *Form_Package);
};

} // namespace sourcepathpanel
