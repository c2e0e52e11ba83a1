// Widget tree of the executables page: a two-column table, a red note and a
// submit button in one group box.
#pragma once

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Exec {
public:
    QGroupBox *groupBox;
    QPushButton *exec_pushButton;
    QTableWidget *tableWidget;
    QLabel *label;

    void setupUi(QWidget *Form_Exec);
    void retranslateUi(QWidget *Form_Exec);
};
