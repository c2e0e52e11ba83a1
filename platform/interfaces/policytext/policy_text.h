// The platform's own policy text patterns and the rules for filling them.
// Placeholder words (LABEL, SCONTEXT, ...) are replaced in one pass, so a
// value is never scanned again for placeholders.
#pragma once

#include <ravk/values.h>

#include <string>
#include <utility>
#include <vector>

namespace interfaces::detail {

namespace pattern {
extern const char *const te_rules_policy_module;
extern const char *const te_rules_policy_type;
extern const char *const te_rules_policy_type1;
extern const char *const te_rules_explanatory_note;
extern const char *const te_rules_policy_mgzy_dir;
extern const char *const te_rules_policy_mgzy_file;
extern const char *const te_rules_policy_allow_file_all;
extern const char *const te_rules_policy_allow_dir_all;
extern const char *const te_rules_policy_allow_class_file;
extern const char *const te_rules_policy_allow2;
extern const char *const te_rules_inter_ravk_files_type;
extern const char *const te_rules_inter_ravk_domain_type;
extern const char *const te_rules_inter_init_system_domain;
extern const char *const te_rules_inter_ravk_domtrans_pattern;
extern const char *const te_rules_inter_rpm_domtrans_pattern;
extern const char *const te_rules_inter_dpkg_domtrans_pattern;
extern const char *const te_rules_inter_pellora_domtrans_pattern;
extern const char *const fc_file_file_type;
extern const char *const fc_file_dir_type;
extern const char *const fc_file_and_dir_type;
} // namespace pattern

using Fill = std::vector<std::pair<std::string, std::string>>;

// `text` with every placeholder word of `fill` replaced by its value.
std::string fillPattern(const std::string &text, const Fill &fill);

// The text of keyword `name`: ravk::KeyError when it was not passed,
// ravk::TypeError when it is no text.
const std::string &keyword(const ravk::Value &kwargs, const std::string &name);

// The keyword's text when it is an SELinux name (type, attribute, class,
// module: a letter or "_", then letters, digits and "_"); otherwise
// std::invalid_argument. Nothing else can enter a rule: a blank, a line
// break, a bracket or a quote could add rules or run m4 macros in the build.
const std::string &identifier(const ravk::Value &kwargs, const std::string &name);

} // namespace interfaces::detail
