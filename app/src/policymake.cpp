// The generation request: input check, policy description, generator, outcome.
#include "frommain.h"

#include "faultrecord.h"

#include <journal.h>
#include <qorcompilepp.h>
#include <settings.h>

#include <set>

namespace {

// A list of texts as "['a', 'b']"; other values in their JSON form.
std::string listForm(const ravk::Value &v) {
    if (!v.is_array())
        return v.dump();
    std::string out = "[";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            out += ", ";
        out += v[i].is_string() ? "'" + v[i].get<std::string>() + "'" : listForm(v[i]);
    }
    return out + "]";
}

// Element `i` of a pair from the package map; it must be a text.
const std::string &pairItem(const ravk::Value &packinfo, const char *key, std::size_t i) {
    return ravk::text(ravk::at(packinfo, key).at(i));
}

} // namespace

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

void FromMain::policymake() try {
    if (!infocheck())
        return;
    const std::string status = process_status(prkillprocess, allowkillprocess);
    const std::optional<ravk::Value> fresh = frompexcel->importexcel();
    if (!fresh)
        throw std::runtime_error("the package could not be read again");
    const ravk::Value &packinfo = *fresh;
    const std::string sysname = comboBox_system->currentText().toStdString();
    ravk::Value softdict = ravk::Value::object();
    const std::string software_type = comboBox_software_type->currentText().toStdString();

    softdict["softname"] =
        lineEdit_name->text().toStdString() + "_" + pairItem(packinfo, "software_ver", 0);
    for (const char *key :
         {"soft_all_file", "softdir_t", "soft_exec_file", "soft_noexec_file", "secsoft"})
        softdict[key] = ravk::at(packinfo, key);
    softdict["prkillprocess"] = prkillprocess;
    softdict["allowkillprocess"] = allowkillprocess;
    softdict["process_status"] = status;
    softdict["execprocess"] = execprocess;
    softdict["protect_dir"] = protectdir.toStdString();
    softdict["softdir_protect"] = softdir_protect;
    softdict["software_oem"] = lineEdit_name->text().toStdString();
    softdict["software_type"] = software_type;
    softdict["software_name"] = pairItem(packinfo, "software_ver", 0);
    softdict["software_ver"] = pairItem(packinfo, "software_ver", 1);
    softdict["software_packname"] = pairItem(packinfo, "software_packname", 0);
    softdict["software_packver"] = pairItem(packinfo, "software_packname", 1);
    softdict["version"] = settings::VERSION();
    softdict["secpname"] =
        ravk::text(softdict["software_oem"]) + "_" + ravk::text(softdict["software_type"]) + "_" +
        ravk::text(softdict["software_packname"]) + "_" + ravk::text(softdict["software_packver"]);

    journal::log("Start rulesmith ... ");
    journal::log("make info, prkillprocess: " + listForm(softdict["prkillprocess"]) +
                 ", allowkillprocess: " + listForm(softdict["allowkillprocess"]) +
                 ", secsoft: " + listForm(softdict["secsoft"]) +
                 ", soft_all_file: " + listForm(softdict["soft_all_file"]));

    QorCompilePP generator(softdict, sysname, mgzylabel);
    const bool status_ok = generator.compile();
    if (status_ok)
        tipsuccess(1, QString::fromStdString(ravk::text(softdict["secpname"]) + ".secp"));
    else
        tipwaring(2);
    clearBackupPath();
} catch (...) {
    // A failure that no step expects still ends the request visibly: its
    // record, then the same warning and clearing as any failed request.
    wardenapp::recordFault(std::current_exception());
    endFailedRequest();
}

void FromMain::endFailedRequest() noexcept {
    try {
        tipwaring(2);
    } catch (...) {
        wardenapp::recordFault(std::current_exception());
    }
    clearBackupPath();
}

// The backup path belongs to one request; the window shows what the next
// request would carry.
void FromMain::clearBackupPath() noexcept {
    protectdir = QString();
    fromprotect->lineEdit_path->clear();
}
