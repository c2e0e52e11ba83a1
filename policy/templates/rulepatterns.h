// The fixed vocabulary of the policy language the tool produces: require
// lines, object-kind tables and the line patterns of modules, rules,
// interface calls and file contexts (upper-case words are placeholders).
#pragma once

#include <ravk/export.h>
#include <ravk/values.h>

#include <string>
#include <vector>

namespace rulepatterns {

// --- Tables read by the generator ---
extern RAVK_EXPORT const std::vector<std::string> TE_REQUIRE_CLASS_NAME;
// Each constant has a single definition in rulepatterns.cpp, shared through extern. Because that
// definition runs during static initialisation, reading one from another file's static initialiser
// is unordered with its construction.
extern RAVK_EXPORT const ravk::Value te_rules_policy_class_dict;
extern RAVK_EXPORT const std::vector<std::string> softmanager_t;

// --- Require block, written as it stands ---
extern RAVK_EXPORT const std::string te_rules_policy_require;
extern RAVK_EXPORT const std::string te_rules_policy_require_allfile;
extern RAVK_EXPORT const std::string te_rules_policy_require_alldir;
extern RAVK_EXPORT const std::string te_rules_policy_require_file_relabel;
extern RAVK_EXPORT const std::string te_rules_policy_require_dir_relabel;
extern RAVK_EXPORT const std::string te_rules_policy_require_process;
extern RAVK_EXPORT const std::string te_rules_policy_require_lnk_file;
extern RAVK_EXPORT const std::string te_rules_policy_require_blk_file;
extern RAVK_EXPORT const std::string te_rules_policy_require_memprotect;
extern RAVK_EXPORT const std::string te_rules_policy_require_chr_file;
// Closes the block that te_rules_policy_require opens; the class and type lines go between the
// two.
extern RAVK_EXPORT const std::string te_rules_policy_require2;

// --- Type-enforcement line patterns ---
extern RAVK_EXPORT const std::string te_rules_policy_module;
// Top-level type declaration; te_rules_policy_type and te_rules_policy_type_require are the
// indented forms used inside a require block.
extern RAVK_EXPORT const std::string te_rules_policy_type1;
extern RAVK_EXPORT const std::string te_rules_policy_type;
extern RAVK_EXPORT const std::string te_rules_policy_type_require;
extern RAVK_EXPORT const std::string te_rules_policy_require3;
extern RAVK_EXPORT const std::string te_rules_policy_require_dir;
extern RAVK_EXPORT const std::string te_rules_policy_allow_file;
extern RAVK_EXPORT const std::string te_rules_policy_allow_file_all;
extern RAVK_EXPORT const std::string te_rules_policy_allow_dir_all;
// The mgzy patterns take their permissions in LIMITS, as te_rules_policy_allow_class_file does for
// any class.
extern RAVK_EXPORT const std::string te_rules_policy_mgzy_dir;
extern RAVK_EXPORT const std::string te_rules_policy_mgzy_file;
extern RAVK_EXPORT const std::string te_rules_policy_allow_class_file;
extern RAVK_EXPORT const std::string te_rules_policy_allow_dir;
extern RAVK_EXPORT const std::string te_rules_policy_allow2;
extern RAVK_EXPORT const std::string te_rules_policy_file_relabelto_from;
extern RAVK_EXPORT const std::string te_rules_policy_dir_relabelto_from;
// A comment banner around SENTENCE, not a rule.
extern RAVK_EXPORT const std::string te_rules_explanatory_note;

// --- Interface-call patterns ---
extern RAVK_EXPORT const std::string te_rules_inter_ravk_files_type;
extern RAVK_EXPORT const std::string te_rules_inter_ravk_domain_type;
extern RAVK_EXPORT const std::string te_rules_inter_init_system_domain;
extern RAVK_EXPORT const std::string te_rules_inter_ravk_domtrans_pattern;
// These three fix the source domain of the transition and take only the executable's type and the
// target domain.
extern RAVK_EXPORT const std::string te_rules_inter_rpm_domtrans_pattern;
extern RAVK_EXPORT const std::string te_rules_inter_dpkg_domtrans_pattern;
extern RAVK_EXPORT const std::string te_rules_inter_pellora_domtrans_pattern;

// --- File-context patterns ---
extern RAVK_EXPORT const std::string fc_file_file_type;
extern RAVK_EXPORT const std::string fc_file_dir_type;
extern RAVK_EXPORT const std::string fc_file_and_dir_type;
// Holds no FCPATH or LABEL; it is used as it stands.
extern RAVK_EXPORT const std::string fc_templates_file;

// --- Whole modules, sample rule map and interface file ---
extern RAVK_EXPORT const std::string te_rules_permissive;
// Calls the three interfaces in if_rules, so a module built from it needs that interface file.
extern RAVK_EXPORT const std::string te_type;
extern RAVK_EXPORT const std::string te_type_test;
extern RAVK_EXPORT const std::string te_type_test1;
// A map read through ravk::Value, like te_rules_policy_class_dict, not a line pattern.
extern RAVK_EXPORT const ravk::Value policyte;
extern RAVK_EXPORT const std::string if_rules;

} // namespace rulepatterns
