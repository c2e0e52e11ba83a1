/*
 * Builds the executables page: a bold 12-point group box holding a submit button, a red note and a
 * two-column table. setupUi creates each child inside the group box and names it, then calls
 * retranslateUi to write every text. connectSlotsByName runs last, once all object names are set.
 */
#include "ui_form_exec.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_Form_Exec::setupUi(QWidget *Form_Exec) {
    Form_Exec->setObjectName(QString::fromUtf8("Form_Exec"));
    Form_Exec->resize(901, 492);

    groupBox = new QGroupBox(Form_Exec);
    groupBox->setGeometry(QRect(10, 10, 881, 471));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setPointSize(12);
    font.setBold(true);
    font.setWeight(75);
    groupBox->setFont(font);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));

    exec_pushButton = new QPushButton(groupBox);
    exec_pushButton->setGeometry(QRect(740, 20, 121, 31));
    // The fresh font sets only size and weight and leaves the family unset, so the button takes
    // its family from the group box; the reset also drops the bold 12-point values set above.
    font = QFont();
    font.setPointSize(9);
    font.setBold(false);
    font.setWeight(50);
    exec_pushButton->setFont(font);
    exec_pushButton->setObjectName(QString::fromUtf8("exec_pushButton"));

    tableWidget = new QTableWidget(groupBox);
    tableWidget->setGeometry(QRect(10, 60, 861, 401));
    tableWidget->setObjectName(QString::fromUtf8("tableWidget"));
    // Both header items are created here because retranslateUi writes through
    // horizontalHeaderItem(0) and (1) and needs them to exist.
    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderItem(0, new QTableWidgetItem());
    tableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem());

    label = new QLabel(groupBox);
    label->setGeometry(QRect(190, 24, 321, 21));
    label->setObjectName(QString::fromUtf8("label"));

    retranslateUi(Form_Exec);

    QMetaObject::connectSlotsByName(Form_Exec);
}

void Ui_Form_Exec::retranslateUi(QWidget *Form_Exec) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Exec", text);
    };
    Form_Exec->setWindowTitle(_translate("程序文件列表"));
    groupBox->setTitle(_translate("程序文件列表"));
    exec_pushButton->setText(_translate("提交"));
    tableWidget->horizontalHeaderItem(0)->setText(_translate("可执行文件"));
    tableWidget->horizontalHeaderItem(1)->setText(_translate("选项"));
    // Rich text: the label shows only the sentence, in red.
    label->setText(_translate("<html><head/><body><p><span style=\" color:#ff0000;\">"
                              "注：务必勾选程序内所有可执行文件！"
                              "</span></p></body></html>"));
}
