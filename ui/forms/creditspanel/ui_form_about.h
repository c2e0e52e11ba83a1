// Widget tree of the about window: the tool's title and its version.
#pragma once

#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

class Q_DECL_EXPORT Ui_Form_About {
public:
    QLabel *label_title;
    QLabel *label_version;

    void setupUi(QWidget *Form_About);
    void retranslateUi(QWidget *Form_About);
};
