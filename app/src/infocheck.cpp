// The ordered input check that precedes every generation request.
#include "frommain.h"
#include "rowtemplate.h"

#include <earlierpackage.h>
#include <interfaces.h>
#include <journal.h>
#include <requestfields.h>

#include <string>
#include <unordered_set>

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

// The pages offer the package's executables (soft_exec_file) and its
// directories (softdir_t); a ticked path that the package no longer holds
// (its file replaced since the import) would be labelled as its own.
const ravk::Value *FromMain::strayTick(const ravk::Value &packinfo) const {
    const std::pair<const ravk::Value &, const char *> ticks[] = {
        {execprocess, "soft_exec_file"},
        {prkillprocess, "soft_exec_file"},
        {allowkillprocess, "soft_exec_file"},
        {softdir_protect, "softdir_t"}};
    for (const auto &[ticked, key] : ticks) {
        std::unordered_set<std::string> offered;
        for (const ravk::Value &path : ravk::list(ravk::at(packinfo, key)))
            offered.insert(path.dump());
        for (const ravk::Value &path : ticked)
            if (!offered.count(path.dump()))
                return &path;
    }
    return nullptr;
}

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
        // From here on the request has its package name, and whatever
        // refuses it must leave no earlier package under that name.
        const std::string stays = generator::withdrawPackage(packageName(*packinfo));
        if (!stays.empty()) {
            journal::errorlog(stays);
            tipwaring(Warning::CompileFailed);
            return false;
        }
        if (lengthOf(ravk::at(*packinfo, "soft_exec_name")) < 1) {
            tipwaring(Warning::NoPackageList);
            return false;
        }
        if (const ravk::Value *stray = strayTick(*packinfo)) {
            journal::errorlog("the ticked path " + wardenapp::textForm(*stray) +
                              " is not in the imported package " + importedfile.toStdString() +
                              ": import the package again and tick its paths anew");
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
        if (!ravk::truthy(accepted)) {
            tipwaring(Warning::BackupPathFormat);
            return false;
        }
        // What the generator would refuse of the backup path and the ticks
        // is refused here, before any build, with the generator's reason.
        const std::string refused = generator::fieldRefusal(buildSoftdict(*packinfo));
        if (!refused.empty()) {
            journal::errorlog(refused);
            tipwaring(Warning::BackupPathFormat);
            return false;
        }
        journal::log("import protect dir " + protectdir.toStdString() + " success");
        return true;
    } catch (const ravk::TypeError &) {
        journal::errorlog("rulesmith func infocheck Error");
        tipwaring(Warning::NoPackage);
        return false;
    }
}
