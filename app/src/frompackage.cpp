#include "frompackage.h"

#include "center.h"
#include "faultrecord.h"
#include "modalboxes.h"

#include <interfaces.h>
#include <journal.h>

#include <QFile>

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
        wardenapp::modalBoxes().openFileName(this, QStringLiteral("读取"), QStringLiteral("/root"));
    lineEdit_path->setText(path);
    filedir = path;
} catch (...) {
    wardenapp::recordFault(std::current_exception());
}

void FromPackage::refuse(const QString &text) {
    close();
    wardenapp::modalBoxes().warning(this, QStringLiteral("警告"), text, QMessageBox::Yes);
}

std::optional<ravk::Value> FromPackage::importexcel(const QString &path) {
    if (!path.isEmpty())
        return packagename(path);
    journal::errorlog("import software package dir not null ");
    refuse(QStringLiteral("目录不能为空！"));
    return std::nullopt;
}

std::optional<ravk::Value> FromPackage::packagename(const QString &path) {
    const QString kind = path.right(3);
    if (kind == QLatin1String("rpm"))
        return softlist(QStringLiteral("rpm"), path);
    if (kind == QLatin1String("deb"))
        return softlist(QStringLiteral("deb"), path);
    refuse(QStringLiteral("文件格式错误！"));
    return std::nullopt;
}

std::optional<ravk::Value> FromPackage::softlist(const QString &symbol, const QString &path) {
    journal::log("import software package path: " + path.toStdString() + " ");
    return interfaces::ravk_get_software_list(symbol.toStdString(),
                                              QFile::encodeName(path).toStdString());
}
