/*
 * Builds the anti-kill page: a bold, titled group box holding a submit button and a tab widget
 * with two pages, each a two-column table. A helper gives both tables the same header items, which
 * retranslateUi later fills. The first page is then made current and the host's auto-named slots
 * connected.
 */
#include "ui_form_prkill.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtWidgets/QHeaderView>

namespace {

// Both tables: the process path left-aligned, the tick column centred.
void addHeaderItems(QTableWidget *table) {
    // Called after setColumnCount(2), so columns 0 and 1 exist; retranslateUi later dereferences
    // both items.
    QTableWidgetItem *item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    table->setHorizontalHeaderItem(0, item);
    item = new QTableWidgetItem();
    item->setTextAlignment(Qt::AlignCenter);
    table->setHorizontalHeaderItem(1, item);
}

} // namespace

void Ui_Form_Prkill::setupUi(QWidget *Form_Prkill) {
    Form_Prkill->setObjectName(QString::fromUtf8("Form_Prkill"));
    Form_Prkill->resize(920, 509);

    prkill_groupBox = new QGroupBox(Form_Prkill);
    prkill_groupBox->setGeometry(QRect(10, 12, 901, 491));
    QFont font;
    font.setFamily(QString::fromUtf8("Agency FB"));
    font.setPointSize(12);
    font.setBold(true);
    font.setWeight(75);
    prkill_groupBox->setFont(font);
    prkill_groupBox->setObjectName(QString::fromUtf8("prkill_groupBox"));

    tabWidget_2 = new QTabWidget(prkill_groupBox);
    tabWidget_2->setGeometry(QRect(11, 59, 881, 421));
    // A fresh QFont with only size and weight set, so the tab widget keeps the group box's family
    // but not its bold 12-pt style.
    font = QFont();
    font.setPointSize(11);
    font.setBold(false);
    font.setWeight(50);
    tabWidget_2->setFont(font);
    tabWidget_2->setObjectName(QString::fromUtf8("tabWidget_2"));

    // Created without a parent; addTab reparents the page into the tab widget.
    prkill_tab_2 = new QWidget();
    prkill_tab_2->setObjectName(QString::fromUtf8("prkill_tab_2"));
    prkill_tableWidget_2 = new QTableWidget(prkill_tab_2);
    prkill_tableWidget_2->setGeometry(QRect(-1, -4, 881, 401));
    prkill_tableWidget_2->setMinimumSize(QSize(881, 0));
    // Width fixed at 881, while the height is left free up to Qt's widget size limit.
    prkill_tableWidget_2->setMaximumSize(QSize(881, 16777215));
    prkill_tableWidget_2->setObjectName(QString::fromUtf8("prkill_tableWidget_2"));
    prkill_tableWidget_2->setColumnCount(2);
    addHeaderItems(prkill_tableWidget_2);
    // Two sections of 438 px take 876 of the table's 881 px. Only this table also sets rows 30 px
    // high; the other keeps the default row height.
    prkill_tableWidget_2->horizontalHeader()->setDefaultSectionSize(438);
    prkill_tableWidget_2->verticalHeader()->setDefaultSectionSize(30);
    // Tab texts start empty and are set by retranslateUi, which finds each page by indexOf rather
    // than by position.
    tabWidget_2->addTab(prkill_tab_2, QString());

    allowkill_tab_2 = new QWidget();
    allowkill_tab_2->setObjectName(QString::fromUtf8("allowkill_tab_2"));
    allowkill_tableWidget_2 = new QTableWidget(allowkill_tab_2);
    allowkill_tableWidget_2->setGeometry(QRect(-1, -1, 881, 401));
    allowkill_tableWidget_2->setObjectName(QString::fromUtf8("allowkill_tableWidget_2"));
    allowkill_tableWidget_2->setColumnCount(2);
    addHeaderItems(allowkill_tableWidget_2);
    allowkill_tableWidget_2->horizontalHeader()->setDefaultSectionSize(438);
    tabWidget_2->addTab(allowkill_tab_2, QString());

    prkill_pushButton = new QPushButton(prkill_groupBox);
    // Spans y 30 to 61, overlapping the tab widget's top at 59; created later, the button is drawn
    // above it.
    prkill_pushButton->setGeometry(QRect(770, 30, 111, 31));
    font = QFont();
    font.setPointSize(9);
    font.setBold(false);
    font.setWeight(50);
    prkill_pushButton->setFont(font);
    prkill_pushButton->setObjectName(QString::fromUtf8("prkill_pushButton"));

    retranslateUi(Form_Prkill);

    // Done before connectSlotsByName, so a host slot on tabWidget_2's currentChanged is not called
    // for this change.
    tabWidget_2->setCurrentIndex(0);
    QMetaObject::connectSlotsByName(Form_Prkill);
}

void Ui_Form_Prkill::retranslateUi(QWidget *Form_Prkill) {
    auto _translate = [](const char *text) {
        return QCoreApplication::translate("Form_Prkill", text);
    };
    Form_Prkill->setWindowTitle(_translate("进程防杀死"));
    prkill_groupBox->setTitle(_translate("进程防杀死"));
    // The four leading spaces indent the left-aligned header text and are part of the translation
    // lookup key.
    prkill_tableWidget_2->horizontalHeaderItem(0)->setText(_translate("    软件进程"));
    prkill_tableWidget_2->horizontalHeaderItem(1)->setText(_translate("申请"));
    tabWidget_2->setTabText(tabWidget_2->indexOf(prkill_tab_2), _translate("禁止其他程序杀死"));
    allowkill_tableWidget_2->horizontalHeaderItem(0)->setText(_translate("    软件进程"));
    allowkill_tableWidget_2->horizontalHeaderItem(1)->setText(_translate("申请"));
    tabWidget_2->setTabText(tabWidget_2->indexOf(allowkill_tab_2), _translate("允许本程序杀死"));
    prkill_pushButton->setText(_translate("提交"));
}
