// Widget tree of the sensitive-resource page: a five-column table and a
// submit button over a titled group box.
#pragma once

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Baseline {
public:
    QTableWidget *tableWidget_excel;
    QPushButton *pushButton;
    QGroupBox *groupBox;

    void setupUi(QWidget *Form_Baseline);
    void retranslateUi(QWidget *Form_Baseline);
};
