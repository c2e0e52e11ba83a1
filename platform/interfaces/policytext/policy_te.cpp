// Type-enforcement pieces of a generated module: rules, declarations, notes
// and calls of the base policy's interfaces.
#include "interfaces.h"
#include "policy_text.h"

#include <map>
#include <stdexcept>

namespace interfaces {
namespace {

using detail::Fill;
using detail::fillPattern;
using detail::identifier;
using detail::keyword;
namespace pattern = detail::pattern;

// A note is one comment line: a line break would end the comment and let
// the rest of the text become policy.
const std::string &noteText(const Value &kwargs) {
    // Every control byte is refused, including tab, carriage return and DEL. Bytes from 0x80 up
    // pass, so UTF-8 text stays allowed. For example, "a\nb" throws.
    const std::string &v = keyword(kwargs, "label");
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7f)
            throw std::invalid_argument("a note must be one line of text");
    return v;
}

// A permission set as an allow rule takes it: "{ read write }", one
// permission, or "*". Names, blanks, braces, "~" and "*" only.
const std::string &permissions(const Value &kwargs) {
    const std::string &v = keyword(kwargs, "limit");
    // Set once any name character or "*" is seen. Without it, "{ }" or "~" alone would pass and
    // leave the rule with no permission.
    bool named = false;
    for (unsigned char c : v) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == '*';
        // Any other byte throws, which keeps ";", "(", quotes and line breaks out of the rule.
        if (!word && c != ' ' && c != '{' && c != '}' && c != '~')
            throw std::invalid_argument("keyword limit is not a permission set: \"" + v + "\"");
        named = named || word;
    }
    if (!named)
        throw std::invalid_argument("keyword limit names no permission");
    return v;
}

// Source `label` and target `label_t` of an allow rule.
Fill ruleTypes(const Value &kwargs) {
    return {{"SCONTEXT", identifier(kwargs, "label")}, {"TCONTEXT", identifier(kwargs, "label_t")}};
}

Fill rulePermissions(const Value &kwargs) {
    // Both types are checked before the permissions, so a bad `label` is reported even when
    // `limit` is bad too.
    Fill f = ruleTypes(kwargs);
    f.emplace_back("LIMITS", permissions(kwargs));
    return f;
}

} // namespace

// Picks the pattern by `tetype` and fills it only with values that have passed identifier,
// noteText or permissions, so every placeholder value is checked before it reaches the text; an
// unknown `tetype` throws and produces no output. For example, tetype "policy_allow_mgzy_file"
// with label "a_t", label_t "b_t" and limit "{ read write }" gives "allow a_t b_t:file { read
// write };\n".
std::string generate_ravk_te(const Value &kwargs) {
    const std::string &tetype = keyword(kwargs, "tetype");
    if (tetype == "policy_module")
        return fillPattern(pattern::te_rules_policy_module,
                           {{"MODULENAME", identifier(kwargs, "modulename")}});
    if (tetype == "policy_type")
        return fillPattern(pattern::te_rules_policy_type, {{"LABEL", identifier(kwargs, "label")}});
    if (tetype == "policy_type1")
        return fillPattern(pattern::te_rules_policy_type1,
                           {{"LABEL", identifier(kwargs, "label")}});
    if (tetype == "policy_explanatory_note")
        return fillPattern(pattern::te_rules_explanatory_note, {{"SENTENCE", noteText(kwargs)}});
    if (tetype == "policy_allow_mgzy_dir")
        return fillPattern(pattern::te_rules_policy_mgzy_dir, rulePermissions(kwargs));
    if (tetype == "policy_allow_mgzy_file")
        return fillPattern(pattern::te_rules_policy_mgzy_file, rulePermissions(kwargs));
    if (tetype == "policy_allow_file_all")
        return fillPattern(pattern::te_rules_policy_allow_file_all, ruleTypes(kwargs));
    if (tetype == "policy_allow_dir_all")
        return fillPattern(pattern::te_rules_policy_allow_dir_all, ruleTypes(kwargs));
    if (tetype == "policy_allow_process")
        return fillPattern(pattern::te_rules_policy_allow2, ruleTypes(kwargs));
    // This case needs a class name as well; it is checked as an identifier before it fills CLASS.
    if (tetype == "te_rules_policy_allow_class_file") {
        Fill f = rulePermissions(kwargs);
        f.emplace_back("CLASS", identifier(kwargs, "tclass"));
        return fillPattern(pattern::te_rules_policy_allow_class_file, f);
    }
    throw std::invalid_argument("unknown tetype \"" + tetype + "\"");
}

// `domain` is checked first, so a bad domain throws even when `interface` is unknown. Without
// `interface`, only ravk_domain_type(DOMAIN) is produced.
std::string ravk_generate_inter_te(const Value &kwargs) {
    const std::string &domain = identifier(kwargs, "domain");
    if (!kwargs.contains("interface"))
        return fillPattern(pattern::te_rules_inter_ravk_domain_type, {{"DOMAIN", domain}});
    const std::string &interface = keyword(kwargs, "interface");
    // ravk_files_type takes the file type alone, passed as `domain`.
    if (interface == "ravk_files_type")
        return fillPattern(pattern::te_rules_inter_ravk_files_type, {{"FILELABEL", domain}});

    // Each pattern in this map uses either DOMAIN/FILELABEL or EXECFILE/DOMAINLABEL. Filling all
    // four names covers both, and names a pattern lacks are never matched. For example, domain
    // "x_t" with filelabel "x_exec_t" and rpm_domtrans_pattern gives
    // "domtrans_pattern(rpm_script_t, x_exec_t, x_t)\n".
    static const std::map<std::string, const char *> paired = {
        {"init_system_domain", pattern::te_rules_inter_init_system_domain},
        {"ravk_domtrans_pattern", pattern::te_rules_inter_ravk_domtrans_pattern},
        {"rpm_domtrans_pattern", pattern::te_rules_inter_rpm_domtrans_pattern},
        {"dpkg_domtrans_pattern", pattern::te_rules_inter_dpkg_domtrans_pattern},
        {"pellora_domtrans_pattern", pattern::te_rules_inter_pellora_domtrans_pattern},
    };
    auto it = paired.find(interface);
    if (it == paired.end())
        throw std::invalid_argument("unknown interface \"" + interface + "\"");
    // `filelabel` is required only for these paired interfaces.
    const std::string &file = identifier(kwargs, "filelabel");
    return fillPattern(
        it->second,
        {{"DOMAIN", domain}, {"FILELABEL", file}, {"EXECFILE", file}, {"DOMAINLABEL", domain}});
}

} // namespace interfaces
