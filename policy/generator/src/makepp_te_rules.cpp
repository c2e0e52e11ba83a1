// The domain rules that end the .te source: access between the two domains,
// the process rules by process status, the domains' access to the module's
// file types and the software manager's access to the product.
#include "lists.h"
#include "makepp.h"
#include "tepieces.h"

#include <rulepatterns.h>

using namespace generator;

namespace {

const char *const kFileAll = "policy_allow_file_all";
const char *const kDirAll = "policy_allow_dir_all";
const char *const kProcess = "policy_allow_process";
// The software manager's domain is named here directly, apart from the softmanager_t list that
// rulepatterns supplies.
const std::string kSoftmanager = "ravk_softmanager_t";

// The file rule and the folder rule are always written together, from `label` to `label_t`.
void fileAndDir(EncodedFile &te, const std::string &label, const std::string &label_t) {
    rule(te, kFileAll, label, label_t);
    rule(te, kDirAll, label, label_t);
}

} // namespace

void MakePP::writeTeDomainRules(EncodedFile &te) {
    // Both lambdas read the description again each time they are used.
    const auto antikill = [this] { return countOf(softdict, "prkillprocess") > 0; };
    const auto selections = [this] { return ravk::list(mgzylabel).size() > 0; };

    note(te, "默认域与防杀死域互相访问");
    // The main domain gets file and folder access to the anti-kill type only when there are both
    // selections and anti-kill paths.
    if (selections() && antikill()) {
        fileAndDir(te, selabel, selabel_prkill_t);
        if (!softdir_private.empty())
            fileAndDir(te, selabel, selabel_private_t);
    }

    const ravk::Value &status = ravk::at(softdict, "process_status");
    // With "kill", each domain present gets process rules on itself and on the other domain, so
    // both domains give four rules. With "nokill", no process rule is written. With any other
    // value, each domain gets a rule on itself only, which gives two rules.
    if (status == "kill") {
        if (antikill()) {
            rule(te, kProcess, selabel_prkill_t, selabel_prkill_t);
            if (selections())
                rule(te, kProcess, selabel_prkill_t, selabel);
        }
        if (selections()) {
            rule(te, kProcess, selabel, selabel);
            if (antikill())
                rule(te, kProcess, selabel, selabel_prkill_t);
        }
    } else if (status != "nokill") {
        if (antikill())
            rule(te, kProcess, selabel_prkill_t, selabel_prkill_t);
        if (selections())
            rule(te, kProcess, selabel, selabel);
    }

    // daemoncount is filled by writeTeTypes with selabel and, when there are anti-kill paths,
    // selabel_prkill_t. writeTeTypes must therefore run before this.
    const std::vector<std::string> domains = distinct(daemoncount);
    const std::vector<std::string> execTypes = distinct(addfclabel);
    for (const auto &d : domains) {
        // softdir_protect holds selabel_protect_t once per protected folder, so distinct leaves at
        // most one type; the same holds for softdir_private.
        for (const auto &p : distinct(softdir_protect))
            fileAndDir(te, d, p);
        for (const auto &q : distinct(softdir_private))
            fileAndDir(te, d, q);
    }
    for (const auto &d : domains)
        for (const auto &f : execTypes)
            fileAndDir(te, d, f);

    note(te, "配置管理对新安全软件有管理权限");
    // Each type in softmanager_t gets process rights on each domain. Below, the software manager
    // domain gets file and folder access to every type the module declares.
    for (const auto &d : domains)
        for (const auto &m : rulepatterns::softmanager_t)
            rule(te, kProcess, m, d);
    for (const auto &d : domains)
        fileAndDir(te, kSoftmanager, d);
    for (const auto &f : execTypes)
        fileAndDir(te, kSoftmanager, f);
    if (!softdir_protect.empty())
        fileAndDir(te, kSoftmanager, selabel_protect_t);
    if (!softdir_private.empty())
        fileAndDir(te, kSoftmanager, selabel_private_t);
}
