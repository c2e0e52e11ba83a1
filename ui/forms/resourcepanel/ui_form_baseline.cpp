/*
 * Builds the sensitive-resource page: a five-column table with centred headers and a submit
 * button, both placed inside the frame of a bold, titled group box, all three direct children of
 * the host. The stacking is fixed, then texts are filled in and auto-named slots connected.
 */
#include "ui_form_baseline.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QHeaderView>

void Ui_Form_Baseline::setupUi(QWidget *Form_Baseline) {
    Form_Baseline->setObjectName(QString::fromUtf8("Form_Baseline"));
    Form_Baseline->resize(838, 506);

    tableWidget_excel = new QTableWidget(Form_Baseline);
    tableWidget_excel->setGeometry(QRect(29, 81, 781, 401));
    tableWidget_excel->setObjectName(QString::fromUtf8("tableWidget_excel"));
    tableWidget_excel->setColumnCount(5);
    // One centred header item per column; the bound 5 must match setColumnCount and the five
    // indices that retranslateUi dereferences.
    for (int column = 0; column < 5; ++column) {
        QTableWidgetItem *item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        tableWidget_excel->setHorizontalHeaderItem(column, item);
    }
    // Five sections of 155 px span 775 px, about the table's 781-px width.
    tableWidget_excel->horizontalHeader()->setDefaultSectionSize(155);

    pushButton = new QPushButton(Form_Baseline);
    pushButton->setGeometry(QRect(702, 43, 91, 31));
    pushButton->setObjectName(QString::fromUtf8("pushButton"));

    groupBox = new QGroupBox(Form_Baseline);
    groupBox->setGeometry(QRect(13, 23, 811, 471));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setPointSize(12);
    font.setBold(true);
    font.setWeight(75);
    groupBox->setFont(font);
    groupBox->setObjectName(QString::fromUtf8("groupBox"));

    // The group box is created last but must lie under the table and the
    // button, which are the host's children and only sit inside its frame.
    groupBox->raise();
    // Raising the table and then the button leaves the button on top, the table beneath it and the
    // group box lowest.
    tableWidget_excel->raise();
    pushButton->raise();

    retranslateUi(Form_Baseline);

    QMetaObject::connectSlotsByName(Form_Baseline);
}

void Ui_Form_Baseline::retranslateUi(QWidget *Form_Baseline) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Baseline", text);
    };
    Form_Baseline->setWindowTitle(_translate("申请敏感资源"));
    tableWidget_excel->horizontalHeaderItem(0)->setText(_translate("序号"));
    // The trailing space is part of the source text, so a translation entry must carry it too to
    // be found.
    tableWidget_excel->horizontalHeaderItem(1)->setText(_translate("敏感资源名称 "));
    tableWidget_excel->horizontalHeaderItem(2)->setText(_translate("类型"));
    tableWidget_excel->horizontalHeaderItem(3)->setText(_translate("权限"));
    tableWidget_excel->horizontalHeaderItem(4)->setText(_translate("申请"));
    pushButton->setText(_translate("提交"));
    groupBox->setTitle(_translate("敏感资源数据"));
}
