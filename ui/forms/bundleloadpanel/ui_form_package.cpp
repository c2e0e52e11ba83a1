/*
 * Builds the package import dialog and ties its chooser button to the host's read() slot. setupUi
 * places the caption, the tool button and the path field to its right, then the import button. It
 * sets their texts through retranslateUi and then connects clicked() to read() by signature. If
 * that connect fails it throws std::logic_error naming the host's class, connectSlotsByName is
 * never reached, and the widgets already made stay parented to the host.
 */
#include "ui_form_package.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

#include <stdexcept>
#include <string>

void Ui_Form_Package::setupUi(QWidget *Form_Package) {
    Form_Package->setObjectName(QString::fromUtf8("Form_Package"));
    Form_Package->resize(525, 150);

    lineEdit_path = new QLineEdit(Form_Package);
    lineEdit_path->setGeometry(QRect(88, 58, 231, 31));
    lineEdit_path->setObjectName(QString::fromUtf8("lineEdit_path"));
    // Only the chooser writes the path: the field shows what the import reads.
    lineEdit_path->setReadOnly(true);

    toolButton_choice = new QToolButton(Form_Package);
    toolButton_choice->setGeometry(QRect(58, 58, 31, 31));
    toolButton_choice->setObjectName(QString::fromUtf8("toolButton_choice"));

    pushButton_package = new QPushButton(Form_Package);
    pushButton_package->setGeometry(QRect(354, 58, 101, 31));
    pushButton_package->setObjectName(QString::fromUtf8("pushButton_package"));

    label = new QLabel(Form_Package);
    label->setGeometry(QRect(60, 30, 141, 31));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setBold(true);
    font.setWeight(75);
    label->setFont(font);
    label->setObjectName(QString::fromUtf8("label"));

    retranslateUi(Form_Package);

    // A dialog whose "..." button reaches nothing could never name a
    // package, so a host without read() is refused outright.
    if (!QObject::connect(toolButton_choice, SIGNAL(clicked()), Form_Package, SLOT(read())))
        throw std::logic_error(std::string("Ui_Form_Package: host ") +
                               Form_Package->metaObject()->className() + " has no slot read()");
    QMetaObject::connectSlotsByName(Form_Package);
}

void Ui_Form_Package::retranslateUi(QWidget *Form_Package) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Package", text);
    };
    Form_Package->setWindowTitle(_translate("软件包导入"));
    toolButton_choice->setText(_translate("..."));
    pushButton_package->setText(_translate("导入软件包"));
    label->setText(_translate("选择软件包所在位置"));
}
