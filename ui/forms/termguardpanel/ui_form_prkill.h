// Widget tree of the anti-kill page: two tabbed tables and a submit button.
#pragma once

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_Prkill {
public:
    QGroupBox *prkill_groupBox;
    QTabWidget *tabWidget_2;
    QWidget *prkill_tab_2;
    QTableWidget *prkill_tableWidget_2;
    QWidget *allowkill_tab_2;
    QTableWidget *allowkill_tableWidget_2;
    QPushButton *prkill_pushButton;

    void setupUi(QWidget *Form_Prkill);
    void retranslateUi(QWidget *Form_Prkill);
};
