// The type-enforcement writer: the frame of the .te source and its opening
// parts (module header, require block, type declarations).
#include "lists.h"
#include "makepp.h"
#include "platforms.h"
#include "tepieces.h"

#include <journal.h>
#include <rulepatterns.h>
#include <settings.h>

#include <algorithm>

using namespace generator;

namespace {

// The type labels of the selections whose kind is one of the six object
// kinds, in selection order, repeats kept.
std::vector<std::string> selectedTypeLabels(const ravk::Value &mgzylabel) {
    std::vector<std::string> labels;
    for (const auto &entry : ravk::list(mgzylabel)) {
        if (!entry.is_object())
            throw ravk::TypeError("a selection entry is no map");
        for (const auto &[key, value] : entry.items())
            if (isRequireKind(key))
                labels.push_back(labelText(value));
    }
    return labels;
}

} // namespace

bool MakePP::generateTe() {
    try {
        // Refused before the file is opened: an unknown platform would
        // silently lose its package manager's rules.
        const ravk::Value &platform = platformOf(sysname);
        EncodedFile te(policydir + ravk::text(policy_files["te"]), settings::ENCODING());
        writeTeHeader(te);
        const std::vector<std::string> te_type_class = writeTeRequireBlock(te, platform);
        writeTeTypes(te);
        writeTeInterfaceCalls(te, platform);
        writeTeResourceGrants(te, te_type_class);
        writeTeDomainRules(te);
        te.close();
        journal::log("generateTe workflow Success");
        return true;
    } catch (const ravk::KeyError &e) {
        journal::errorlog("generateTe failed: the description has no key " + e.key());
    } catch (const std::exception &e) {
        journal::errorlog(std::string("generateTe failed: ") + e.what());
    }
    journal::errorlog("generateTe workflow ERROR");
    return false;
}

void MakePP::writeTeHeader(EncodedFile &te) {
    piece(te, {{"modulename", sename}, {"tetype", "policy_module"}});
}

// Answers the selections' type labels, which the grants read again.
std::vector<std::string> MakePP::writeTeRequireBlock(EncodedFile &te, const ravk::Value &platform) {
    using namespace rulepatterns;
    te.write(te_rules_policy_require);
    std::vector<std::string> te_type_class = selectedTypeLabels(mgzylabel);
    for (const auto &v : distinct(te_type_class))
        typeLine(te, "policy_type", v);
    if (countOf(softdict, "prkillprocess") > 0) {
        typeLine(te, "policy_type", selabel_prkill_t);
        typeLine(te, "policy_type", selabel_pexec_t);
    }
    for (const auto &t : softmanager_t)
        typeLine(te, "policy_type", t);
    const std::string &script_t = ravk::text(platform.at("script_t"));
    if (!script_t.empty())
        typeLine(te, "policy_type", script_t);
    if (ravk::list(mgzylabel).size() > 0) {
        typeLine(te, "policy_type", selabel);
        typeLine(te, "policy_type", selabel_exec_t);
    }
    if (!softdir_protect.empty())
        typeLine(te, "policy_type", selabel_protect_t);
    if (!softdir_private.empty())
        typeLine(te, "policy_type", selabel_private_t);

    for (const auto *line :
         {&te_rules_policy_require_allfile, &te_rules_policy_require_alldir,
          &te_rules_policy_require_file_relabel, &te_rules_policy_require_dir_relabel,
          &te_rules_policy_require_process, &te_rules_policy_require_lnk_file,
          &te_rules_policy_require_blk_file, &te_rules_policy_require_memprotect,
          &te_rules_policy_require_chr_file, &te_rules_policy_require2})
        te.write(*line);
    return te_type_class;
}

// The module's own types; the domains among them go to daemoncount.
void MakePP::writeTeTypes(EncodedFile &te) {
    note(te, "新标签声明");
    if (countOf(softdict, "prkillprocess") > 0) {
        typeLine(te, "policy_type1", selabel_prkill_t);
        daemoncount.push_back(selabel_prkill_t);
    }
    typeLine(te, "policy_type1", selabel);
    daemoncount.push_back(selabel);
    const std::vector<std::string> entryTypes = distinct(addfclabel);
    for (const auto &x : entryTypes)
        typeLine(te, "policy_type1", x);
    // The main domain's interface calls name its entry type in every module;
    // a product with no ordinary executable declares it all the same (no
    // file carries it), so that the module links.
    if (std::find(entryTypes.begin(), entryTypes.end(), selabel_exec_t) == entryTypes.end())
        typeLine(te, "policy_type1", selabel_exec_t);
    if (!softdir_protect.empty())
        typeLine(te, "policy_type1", selabel_protect_t);
    if (!softdir_private.empty())
        typeLine(te, "policy_type1", selabel_private_t);
}
