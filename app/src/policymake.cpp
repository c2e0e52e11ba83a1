// The generation request: input check, policy description, generator, outcome.
#include "frommain.h"

#include "faultrecord.h"

#include <journal.h>
#include <qorcompilepp.h>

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

} // namespace

void FromMain::policymake() try {
    if (!infocheck())
        return;
    const std::optional<ravk::Value> packinfo = frompexcel->importexcel(importedfile);
    if (!packinfo)
        throw std::runtime_error("the package could not be read again");
    const std::string sysname = comboBox_system->currentText().toStdString();
    const ravk::Value softdict = buildSoftdict(*packinfo);

    journal::log("Start rulesmith ... ");
    journal::log("make info, prkillprocess: " + listForm(softdict.at("prkillprocess")) +
                 ", allowkillprocess: " + listForm(softdict.at("allowkillprocess")) +
                 ", secsoft: " + listForm(softdict.at("secsoft")) +
                 ", soft_all_file: " + listForm(softdict.at("soft_all_file")));

    QorCompilePP generator(softdict, sysname, mgzylabel);
    const bool status_ok = generator.compile();
    if (status_ok)
        tipsuccess(1, QString::fromStdString(ravk::text(softdict.at("secpname")) + ".secp"));
    else
        tipwaring(Warning::CompileFailed);
    clearBackupPath();
} catch (...) {
    // A failure that no step expects still ends the request visibly: its
    // record, then the same warning and clearing as any failed request.
    wardenapp::recordFault(std::current_exception());
    endFailedRequest();
}

void FromMain::endFailedRequest() noexcept {
    warnAtEnd(Warning::CompileFailed);
    clearBackupPath();
}

// The backup path belongs to one request; the window shows what the next
// request would carry.
void FromMain::clearBackupPath() noexcept {
    protectdir = QString();
    fromprotect->lineEdit_path->clear();
}
