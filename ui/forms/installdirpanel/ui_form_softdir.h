// Widget tree of the software-directory page: a fixed-size two-column table
// and a submit button in one group box.
#pragma once

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Softdir {
public:
    QGroupBox *groupBox;
    QPushButton *softdir_pushButton;
    QTableWidget *tableWidget;

    void setupUi(QWidget *Form_Softdir);
    void retranslateUi(QWidget *Form_Softdir);
};
