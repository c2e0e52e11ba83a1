#include "frompackage.h"

#include "center.h"
#include "faultrecord.h"

#include <interfaces.h>
#include <journal.h>

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

FromPackage::FromPackage() : QWidget(nullptr) {
    setupUi(this); // connects toolButton_choice to read()
    filedir = QString();
    center();
}

void FromPackage::center() {
    wardenapp::centerWindow(this);
}

void FromPackage::read() try {
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("读取"), QStringLiteral("/root"));
    lineEdit_path->setText(path);
    filedir = path;
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromPackage::refuse(const QString &text) {
    close();
    QMessageBox::warning(this, QStringLiteral("警告"), text, QMessageBox::Yes);
}

std::optional<ravk::Value> FromPackage::importexcel() {
    if (!filedir.isEmpty())
        return packagename();
    journal::errorlog("import software package dir not null ");
    refuse(QStringLiteral("目录不能为空！"));
    return std::nullopt;
}

std::optional<ravk::Value> FromPackage::packagename() {
    const QString kind = filedir.right(3);
    if (kind == QLatin1String("rpm"))
        return softlist(QStringLiteral("rpm"));
    if (kind == QLatin1String("deb"))
        return softlist(QStringLiteral("deb"));
    refuse(QStringLiteral("文件格式错误！"));
    return std::nullopt;
}

std::optional<ravk::Value> FromPackage::softlist(const QString &symbol) {
    journal::log("import software package path: " + filedir.toStdString() + " ");
    return interfaces::ravk_get_software_list(symbol.toStdString(),
                                              QFile::encodeName(filedir).toStdString());
}
