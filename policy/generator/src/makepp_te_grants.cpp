// The resource grants of the .te source: the domains' grants on the selected
// sensitive resources, with the platform's permission set for each, and the
// anti-kill domain's access to the main domain.
#include "lists.h"
#include "makepp.h"
#include "tepieces.h"

#include <stdexcept>

using namespace generator;

namespace {

// The files of the ticked rows of `kind` and `label_t`: one type may stand
// in several catalogue rows with different permissions, and a grant carries
// those of the ticked rows alone.
ravk::Value tickedFiles(const ravk::Value &mgzylabel, const std::string &kind,
                        const std::string &label_t) {
    ravk::Value files = ravk::Value::array();
    for (const auto &entry : ravk::list(mgzylabel)) {
        const auto type = entry.find(kind);
        if (type == entry.end() || labelText(*type) != label_t)
            continue;
        const auto file = entry.find("mgzy");
        if (file == entry.end())
            throw std::runtime_error("the selection of " + kind + " " + label_t + " names no file");
        files.push_back(*file);
    }
    return files;
}

std::string permissions(const ravk::Value &mgzylabel, const std::string &sysname,
                        const std::string &kind, const std::string &label_t) {
    return interfaces::ravk_get_qor_mgzy_json_seargs(sysname, kind, label_t,
                                                     tickedFiles(mgzylabel, kind, label_t));
}

// One grant per selection key of a known kind, in selection and key order;
// every grant looks its permission set up anew.
void grantSelections(EncodedFile &te, const ravk::Value &mgzylabel, const std::string &sysname,
                     const std::string &domain) {
    for (const auto &entry : ravk::list(mgzylabel)) {
        if (!entry.is_object())
            throw ravk::TypeError("a selection entry is no map");
        for (const auto &[kind, value] : entry.items()) {
            const std::string label_t = labelText(value);
            const std::string tclass = classOf(kind);
            // Folders and files have rules of their own.
            if (tclass == "dir" || tclass == "file") {
                const std::string limits = permissions(mgzylabel, sysname, kind, label_t);
                piece(te, {{"label", domain},
                           {"label_t", label_t},
                           {"limit", limits},
                           {"tetype",
                            tclass == "dir" ? "policy_allow_mgzy_dir" : "policy_allow_mgzy_file"}});
            } else if (!tclass.empty()) {
                const std::string limit = permissions(mgzylabel, sysname, kind, label_t);
                piece(te, {{"label", domain},
                           {"label_t", label_t},
                           {"tclass", tclass},
                           {"limit", limit},
                           {"tetype", "te_rules_policy_allow_class_file"}});
            }
        }
    }
}

} // namespace

void MakePP::writeTeResourceGrants(EncodedFile &te, const std::vector<std::string> &te_type_class) {
    note(te, "敏感资源放权");
    if (!te_type_class.empty())
        grantSelections(te, mgzylabel, sysname, selabel);
    if (countOf(softdict, "prkillprocess") == 0)
        return;
    grantSelections(te, mgzylabel, sysname, selabel_prkill_t);
    note(te, "防杀死进程放行");
    if (ravk::list(mgzylabel).size() > 0) {
        rule(te, "policy_allow_file_all", selabel_prkill_t, selabel);
        rule(te, "policy_allow_dir_all", selabel_prkill_t, selabel);
        if (!softdir_private.empty()) {
            rule(te, "policy_allow_file_all", selabel_prkill_t, selabel_private_t);
            rule(te, "policy_allow_dir_all", selabel_prkill_t, selabel_private_t);
        }
    }
}
