// Widget tree of the progress window: a please-wait note and a seconds count.
#pragma once

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLCDNumber>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Tip {
public:
    QGroupBox *groupBox;
    QLCDNumber *lcdNumber;
    QLabel *label;
    QLabel *label_2;
    QLabel *label_3;

    void setupUi(QWidget *Form_Tip);
    void retranslateUi(QWidget *Form_Tip);
};
