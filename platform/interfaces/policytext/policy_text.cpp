/*
 * Holds the fixed policy text patterns and the routines that fill them. fillPattern swaps
 * placeholder words for values, and keyword and identifier fetch and check those values from the
 * keyword arguments. Callers validate each value with identifier, or with their own check, before
 * passing it to fillPattern.
 */
#include "policy_text.h"

#include <algorithm>
#include <stdexcept>

namespace interfaces::detail {

namespace pattern {
const char *const te_rules_policy_module = "policy_module(MODULENAME, 1.0.0)\n";
const char *const te_rules_policy_type = "    type LABEL;\n";
const char *const te_rules_policy_type1 = "type LABEL;\n";
const char *const te_rules_explanatory_note =
    "\n###################################\n#\n#   SENTENCE\n#\n";
const char *const te_rules_policy_mgzy_dir = "allow SCONTEXT TCONTEXT:dir LIMITS;\n";
const char *const te_rules_policy_mgzy_file = "allow SCONTEXT TCONTEXT:file LIMITS;\n";
const char *const te_rules_policy_allow_file_all = "allow SCONTEXT TCONTEXT:file *;\n";
const char *const te_rules_policy_allow_dir_all = "allow SCONTEXT TCONTEXT:dir *;\n";
const char *const te_rules_policy_allow_class_file = "allow SCONTEXT TCONTEXT:CLASS LIMITS;\n";
const char *const te_rules_policy_allow2 = "allow SCONTEXT TCONTEXT:process { sigkill signal };\n";
const char *const te_rules_inter_ravk_files_type = "ravk_files_type(FILELABEL)\n";
const char *const te_rules_inter_ravk_domain_type = "ravk_domain_type(DOMAIN)\n";
const char *const te_rules_inter_init_system_domain = "init_system_domain(DOMAIN, FILELABEL)\n";
const char *const te_rules_inter_ravk_domtrans_pattern =
    "ravk_domtrans_pattern(DOMAIN, FILELABEL)\n";
const char *const te_rules_inter_rpm_domtrans_pattern =
    "domtrans_pattern(rpm_script_t, EXECFILE, DOMAINLABEL)\n";
const char *const te_rules_inter_dpkg_domtrans_pattern =
    "domtrans_pattern(dpkg_script_t, EXECFILE, DOMAINLABEL)\n";
const char *const te_rules_inter_pellora_domtrans_pattern =
    "domtrans_pattern(ravk_softmanager_t, EXECFILE, DOMAINLABEL)\n";
const char *const fc_file_file_type = "FCPATH\t\t--\tgen_context(system_u:object_r:LABEL,s0)\n";
const char *const fc_file_dir_type = "FCPATH\t\t-d\tgen_context(system_u:object_r:LABEL,s0)\n";
const char *const fc_file_and_dir_type = "FCPATH\t\t\tgen_context(system_u:object_r:LABEL,s0)\n";
} // namespace pattern

// Works on a sorted copy so the caller's order does not matter. The text is scanned left to right:
// at each position the first, and so longest, matching word is replaced and skipped over;
// otherwise one character is copied. Values go only into `out` and are never scanned. For example,
// "DOMAINLABEL)" becomes the DOMAINLABEL value followed by ")".
std::string fillPattern(const std::string &text, const Fill &fill) {
    // Longest word first: DOMAIN must not match the start of DOMAINLABEL.
    Fill words = fill;
    std::sort(words.begin(), words.end(),
              [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto hit = std::find_if(words.begin(), words.end(), [&](const auto &w) {
            // compare stops at the end of the text, so a word longer than what remains never
            // matches.
            return text.compare(i, w.first.size(), w.first) == 0;
        });
        if (hit == words.end()) {
            out += text[i++];
            continue;
        }
        out += hit->second;
        i += hit->first.size();
    }
    return out;
}

const std::string &keyword(const ravk::Value &kwargs, const std::string &name) {
    return ravk::text(ravk::at(kwargs, name));
}

const std::string &identifier(const ravk::Value &kwargs, const std::string &name) {
    const std::string &v = keyword(kwargs, name);
    auto letter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    // Refuses an empty value or one that starts with a digit: "9t" fails, while "_t9" passes. Any
    // non-ASCII byte fails as well.
    bool ok = !v.empty() && letter(v.front());
    for (unsigned char c : v)
        ok = ok && (letter(c) || (c >= '0' && c <= '9'));
    if (!ok)
        throw std::invalid_argument("keyword " + name + " is not an SELinux name: \"" + v + "\"");
    return v;
}

} // namespace interfaces::detail
