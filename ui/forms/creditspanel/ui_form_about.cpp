/*
 * Builds the about window: a large bold title line with a smaller version line below it, both in
 * one font family. Equal minimum and maximum sizes fix the window at 525×170. setupUi then sets
 * the texts through retranslateUi and connects slots by name.
 */
#include "ui_form_about.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_Form_About::setupUi(QWidget *Form_About) {
    Form_About->setObjectName(QString::fromUtf8("Form_About"));
    Form_About->resize(525, 170);
    Form_About->setMinimumSize(QSize(525, 170));
    Form_About->setMaximumSize(QSize(525, 170));

    label_title = new QLabel(Form_About);
    label_title->setGeometry(QRect(80, 30, 361, 71));
    QFont font;
    font.setFamily(QString::fromUtf8("Adobe Arabic"));
    font.setPointSize(22);
    font.setBold(true);
    font.setWeight(75);
    label_title->setFont(font);
    label_title->setObjectName(QString::fromUtf8("label_title"));

    label_version = new QLabel(Form_About);
    label_version->setGeometry(QRect(220, 100, 131, 31));
    // Starting from a fresh font keeps the title's 22-point size from carrying over; bold is
    // cleared explicitly, so the version label ends at 16 points and weight 50.
    font = QFont();
    font.setFamily(QString::fromUtf8("Adobe Arabic"));
    font.setPointSize(16);
    font.setBold(false);
    font.setWeight(50);
    label_version->setFont(font);
    label_version->setObjectName(QString::fromUtf8("label_version"));

    retranslateUi(Form_About);

    QMetaObject::connectSlotsByName(Form_About);
}

void Ui_Form_About::retranslateUi(QWidget *Form_About) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_About", text);
    };
    Form_About->setWindowTitle(_translate("关于软件"));
    label_title->setText(_translate("Ravk平台策略申请工具"));
    label_version->setText(_translate("QOR1.0"));
}
