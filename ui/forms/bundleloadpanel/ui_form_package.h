// Widget tree of the package import dialog: a caption, a "..." button that
// asks the host to choose a file, the path field (read-only: it shows the
// chosen file) and the import button.
// The host must offer a slot read(); setupUi throws std::logic_error when it
// does not.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Package {
public:
    QLineEdit *lineEdit_path;
    QToolButton *toolButton_choice;
    QPushButton *pushButton_package;
    QLabel *label;

    void setupUi(QWidget *Form_Package);
    void retranslateUi(QWidget *Form_Package);
};
