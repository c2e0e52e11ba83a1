// The ordered input check that precedes every generation request.
#include "frommain.h"

#include <interfaces.h>
#include <journal.h>

namespace {

// Number of elements of soft_exec_name; only lists and texts have one.
std::size_t lengthOf(const ravk::Value &v) {
    if (v.is_array())
        return v.size();
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).size();
    throw ravk::TypeError(std::string("object of type '") + v.type_name() + "' has no len()");
}

} // namespace

bool FromMain::infocheck() {
    try {
        const QString linevalue = lineEdit_name->text();
        if (linevalue.isEmpty()) {
            journal::errorlog("software name format Error");
            tipwaring(Warning::Incomplete);
            return false;
        }
        const ravk::Value named = interfaces::ravk_softname_check_format(linevalue.toStdString());
        if (named.is_boolean() && !named.get<bool>()) {
            tipwaring(Warning::NameFormat);
            return false;
        }
        const std::optional<ravk::Value> packinfo = frompexcel->importexcel(importedfile);
        if (!packinfo)
            throw ravk::TypeError("no package map");
        if (lengthOf(ravk::at(*packinfo, "soft_exec_name")) < 1) {
            tipwaring(Warning::NoPackageList);
            return false;
        }
        if (comboBox_system->currentText() == QStringLiteral("请选择")) {
            tipwaring(Warning::NoPlatform);
            return false;
        }
        const QString combobox_software_type = comboBox_software_type->currentText();
        if (combobox_software_type == QStringLiteral("请选择")) {
            tipwaring(Warning::NoCategory);
            return false;
        }
        const ravk::Value accepted = interfaces::ravk_protect_dir_format_check(
            protectdir.toStdString(), combobox_software_type.toStdString());
        if (ravk::truthy(accepted)) {
            journal::log("import protect dir " + protectdir.toStdString() + " success");
            return true;
        }
        tipwaring(Warning::BackupPathFormat);
        return false;
    } catch (const ravk::TypeError &) {
        journal::errorlog("rulesmith func infocheck Error");
        tipwaring(Warning::NoPackage);
        return false;
    }
}
