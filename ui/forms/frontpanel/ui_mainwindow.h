// Widget tree of the main window, built on a plain host widget.
#pragma once

#include <QtWidgets/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QWidget>

// Declares no constructor, so every widget pointer below holds an indeterminate value until it is
// assigned.
class Q_DECL_EXPORT Ui_MainWindow {
public:
    QWidget *centralwidget;
    QLabel *label_title;
    QPushButton *pushButton_complete;
    QComboBox *comboBox_system;
    QLabel *label_system;
    QLabel *label_name;
    QLineEdit *lineEdit_name;
    QGroupBox *prkill_groupBox;
    QTableWidget *tableWidget;
    QGroupBox *preference_groupBox;
    QComboBox *comboBox_software_type;
    QGroupBox *othor_groupBox;
    QPushButton *mgzy_pushButton;
    QPushButton *mgzy_pushButton_2;
    QPushButton *mgzy_pushButton_3;
    QPushButton *mgzy_pushButton_4;
    QLabel *label_software_type;
    QMenuBar *menubar;
    QMenu *menu;
    QMenu *menu_2;
    QAction *action_about;
    QAction *action_exit;
    QAction *action_import_package;

    // The host is a plain QWidget, which, unlike QMainWindow, has no setMenuBar, so menubar cannot
    // be installed as a main window's own menu bar.
    void setupUi(QWidget *MainWindow);
    void retranslateUi(QWidget *MainWindow);
};
