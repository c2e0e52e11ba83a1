// The policy description of a generation request: the 20 entries that the
// generator reads, from the package map, the main window's fields and the
// selection lists.
#include "frommain.h"

#include <settings.h>

#include <set>

namespace {

// Element `i` of a pair from the package map; it must be a text.
const std::string &pairItem(const ravk::Value &packinfo, const char *key, std::size_t i) {
    // An element that is missing or is not a text throws, and policymake's catch then ends the
    // request with the compile-failed warning.
    return ravk::text(ravk::at(packinfo, key).at(i));
}

} // namespace

// Paths are compared in their JSON form. A path in both lists gives "kill" whatever else is
// chosen: prkill ["/a"] with allowkill ["/a", "/b"] gives "kill", and with ["/b"] it gives
// "prkill". Two empty lists give "nokill", and one empty list gives "prkill".
std::string FromMain::process_status(const ravk::Value &prkill, const ravk::Value &allowkill) {
    std::set<std::string> protectedPaths;
    for (const auto &p : prkill)
        protectedPaths.insert(p.dump());
    for (const auto &a : allowkill)
        if (protectedPaths.count(a.dump()))
            return "kill";
    if (prkill.empty() && allowkill.empty())
        return "nokill";
    return "prkill";
}

ravk::Value FromMain::buildSoftdict(const ravk::Value &packinfo) const {
    ravk::Value softdict = ravk::Value::object();
    // This is element 0 of software_ver, which is also stored as software_name: name "box" with
    // software_ver ["viewer", "2.1"] gives "box_viewer".
    softdict["softname"] =
        lineEdit_name->text().toStdString() + "_" + pairItem(packinfo, "software_ver", 0);
    for (const char *key :
         {"soft_all_file", "softdir_t", "soft_exec_file", "soft_noexec_file", "secsoft"})
        softdict[key] = ravk::at(packinfo, key);
    softdict["prkillprocess"] = prkillprocess;
    softdict["allowkillprocess"] = allowkillprocess;
    softdict["process_status"] = process_status(prkillprocess, allowkillprocess);
    softdict["execprocess"] = execprocess;
    // Empty unless a backup path was confirmed since the last request.
    softdict["protect_dir"] = protectdir.toStdString();
    softdict["softdir_protect"] = softdir_protect;
    softdict["software_oem"] = lineEdit_name->text().toStdString();
    softdict["software_type"] = comboBox_software_type->currentText().toStdString();
    softdict["software_name"] = pairItem(packinfo, "software_ver", 0);
    softdict["software_ver"] = pairItem(packinfo, "software_ver", 1);
    softdict["software_packname"] = pairItem(packinfo, "software_packname", 0);
    softdict["software_packver"] = pairItem(packinfo, "software_packname", 1);
    softdict["version"] = settings::VERSION();
    softdict["secpname"] = packageName(packinfo);
    return softdict;
}

std::string FromMain::packageName(const ravk::Value &packinfo) const {
    // Name "box", type "tool" and software_packname ["viewer", "1.0"] give "box_tool_viewer_1.0",
    // which policymake shows with ".secp" appended.
    return lineEdit_name->text().toStdString() + "_" +
           comboBox_software_type->currentText().toStdString() + "_" +
           pairItem(packinfo, "software_packname", 0) + "_" +
           pairItem(packinfo, "software_packname", 1);
}
