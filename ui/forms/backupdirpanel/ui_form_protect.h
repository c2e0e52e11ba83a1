// Widget tree of the backup-directory window: a caption, a path field and a
// submit button.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Protect {
public:
    QLineEdit *lineEdit_path;
    QPushButton *submitButton_package;
    QLabel *label;

    void setupUi(QWidget *Form_Protect);
    void retranslateUi(QWidget *Form_Protect);
};
