/*
 * Builds the progress window: a group box with a please-wait line above an LCD number, which sits
 * between two large captions. setupUi places and names every child and gives the labels their
 * fonts. It then lets retranslateUi set all texts and connects slots by name.
 */
#include "ui_form_tip.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_Form_Tip::setupUi(QWidget *Form_Tip) {
    Form_Tip->setObjectName(QString::fromUtf8("Form_Tip"));
    Form_Tip->resize(400, 150);
    // Width is fixed at 400 and height may range from 150 to 200, while the group box inside stays
    // 131 tall.
    Form_Tip->setMinimumSize(QSize(400, 150));
    Form_Tip->setMaximumSize(QSize(400, 200));

    groupBox = new QGroupBox(Form_Tip);
    groupBox->setGeometry(QRect(10, 10, 381, 131));
    groupBox->setObjectName(QString::fromUtf8("groupBox"));

    lcdNumber = new QLCDNumber(groupBox);
    lcdNumber->setGeometry(QRect(107, 56, 211, 51));
    lcdNumber->setObjectName(QString::fromUtf8("lcdNumber"));

    // Each label gets its own font with family and size only.
    auto labelFont = [](int pointSize) {
        QFont f;
        f.setFamily(QString::fromUtf8("Agency FB"));
        f.setPointSize(pointSize);
        return f;
    };

    // label and label_3 get 28-point fonts and label_2 a 10-point one; weight is left at the
    // font's default.
    label = new QLabel(groupBox);
    label->setGeometry(QRect(14, 56, 91, 51));
    label->setFont(labelFont(28));
    label->setObjectName(QString::fromUtf8("label"));

    label_2 = new QLabel(groupBox);
    label_2->setGeometry(QRect(17, 20, 191, 31));
    label_2->setFont(labelFont(10));
    label_2->setObjectName(QString::fromUtf8("label_2"));

    label_3 = new QLabel(groupBox);
    label_3->setGeometry(QRect(323, 58, 41, 51));
    label_3->setFont(labelFont(28));
    label_3->setObjectName(QString::fromUtf8("label_3"));

    retranslateUi(Form_Tip);

    QMetaObject::connectSlotsByName(Form_Tip);
}

void Ui_Form_Tip::retranslateUi(QWidget *Form_Tip) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Tip", text);
    };
    Form_Tip->setWindowTitle(_translate("运行中"));
    groupBox->setTitle(_translate("状态"));
    label->setText(_translate("用时："));
    label_2->setText(_translate("正在运行请稍等....."));
    label_3->setText(_translate("秒"));
}
