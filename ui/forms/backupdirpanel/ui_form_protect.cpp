/*
 * Builds the directory protection form on a 525×150 host: a bold caption above a path field, with
 * a submit button to the field's right, all at fixed positions. setupUi parents every child to the
 * host, so Qt deletes them with it, and names each one. It lets retranslateUi fill in the texts
 * once all widgets exist, and connects slots by name last.
 */
#include "ui_form_protect.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_Form_Protect::setupUi(QWidget *Form_Protect) {
    Form_Protect->setObjectName(QString::fromUtf8("Form_Protect"));
    Form_Protect->resize(525, 150);

    lineEdit_path = new QLineEdit(Form_Protect);
    lineEdit_path->setGeometry(QRect(61, 58, 261, 31));
    lineEdit_path->setObjectName(QString::fromUtf8("lineEdit_path"));

    submitButton_package = new QPushButton(Form_Protect);
    submitButton_package->setGeometry(QRect(354, 58, 101, 31));
    submitButton_package->setObjectName(QString::fromUtf8("submitButton_package"));

    label = new QLabel(Form_Protect);
    label->setGeometry(QRect(60, 30, 141, 31));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setBold(true);
    font.setWeight(75);
    label->setFont(font);
    label->setObjectName(QString::fromUtf8("label"));

    retranslateUi(Form_Protect);

    // connectSlotsByName matches host slots named on_<object>_<signal>, so it must follow every
    // setObjectName call.
    QMetaObject::connectSlotsByName(Form_Protect);
}

void Ui_Form_Protect::retranslateUi(QWidget *Form_Protect) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Protect", text);
    };
    Form_Protect->setWindowTitle(_translate("目录保护"));
    submitButton_package->setText(_translate("提交"));
    label->setText(_translate("输入保护的目录或文件"));
}
