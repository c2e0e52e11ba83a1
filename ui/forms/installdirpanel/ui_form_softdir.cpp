/*
 * Builds the software-directory page on a host widget: a bold, titled group box that holds a
 * submit button and a fixed-size two-column table starting with no rows. The texts are then filled
 * in and the host's auto-named slots connected.
 */
#include "ui_form_softdir.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>

void Ui_Form_Softdir::setupUi(QWidget *Form_Softdir) {
    Form_Softdir->setObjectName(QString::fromUtf8("Form_Softdir"));
    Form_Softdir->resize(901, 502);

    groupBox = new QGroupBox(Form_Softdir);
    groupBox->setGeometry(QRect(10, 10, 881, 481));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setPointSize(12);
    font.setBold(true);
    font.setWeight(75);
    groupBox->setFont(font);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));

    softdir_pushButton = new QPushButton(groupBox);
    softdir_pushButton->setGeometry(QRect(740, 20, 121, 31));
    // A fresh QFont with only size and weight set, so the family, left unset, is still resolved
    // from the group box while its bold 12-pt style is overridden.
    font = QFont();
    font.setPointSize(9);
    font.setBold(false);
    font.setWeight(50);
    softdir_pushButton->setFont(font);
    softdir_pushButton->setObjectName(QString::fromUtf8("softdir_pushButton"));

    tableWidget = new QTableWidget(groupBox);
    tableWidget->setGeometry(QRect(10, 60, 861, 411));
    // Minimum and maximum equal the geometry's 861 x 411, so no resize or layout can change the
    // table's size.
    tableWidget->setMinimumSize(QSize(861, 411));
    tableWidget->setMaximumSize(QSize(861, 411));
    tableWidget->setObjectName(QString::fromUtf8("tableWidget"));
    tableWidget->setColumnCount(2);
    tableWidget->setRowCount(0);
    // These items must exist before retranslateUi, which dereferences horizontalHeaderItem(0) and
    // (1) to set their texts.
    tableWidget->setHorizontalHeaderItem(0, new QTableWidgetItem());
    tableWidget->setHorizontalHeaderItem(1, new QTableWidgetItem());

    retranslateUi(Form_Softdir);

    // Runs last, once every child has its object name, since it matches host slots named
    // on_<objectName>_<signal>, such as on_softdir_pushButton_clicked.
    QMetaObject::connectSlotsByName(Form_Softdir);
}

void Ui_Form_Softdir::retranslateUi(QWidget *Form_Softdir) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Softdir", text);
    };
    Form_Softdir->setWindowTitle(_translate("程序目录保护列表"));
    groupBox->setTitle(_translate("目录保护列表"));
    softdir_pushButton->setText(_translate("提交"));
    tableWidget->horizontalHeaderItem(0)->setText(_translate("程序目录"));
    tableWidget->horizontalHeaderItem(1)->setText(_translate("选项"));
}
