// The platform keeps its own copies of the policy text patterns: given the
// placeholder words themselves, every piece comes out as the system's
// pattern of the same stem.
#include <interfaces.h>
#include <rulepatterns.h>

#include <gtest/gtest.h>

using interfaces::generate_ravk_te;
using interfaces::ravk_generate_inter_te;
using interfaces::ravk_generate_ravk_fc;
using ravk::Value;

namespace {

// Each case adds its own fields to the shared placeholders and expects generate_ravk_te to return
// the stored pattern text byte for byte. The placeholder words must therefore be exactly the ones
// that pattern contains.
TEST(PlatformPatterns, TypeEnforcementPiecesMatchTheSystemsPatterns) {
    const Value rule = {
        {"label", "SCONTEXT"}, {"label_t", "TCONTEXT"}, {"limit", "LIMITS"}, {"tclass", "CLASS"}};
    // The tetype value selects the piece, and the pattern it is compared with is named on its own.
    // For example, policy_allow_process is checked against te_rules_policy_allow2, so the two
    // names need not match.
    const std::pair<Value, const std::string *> cases[] = {
        {{{"modulename", "MODULENAME"}, {"tetype", "policy_module"}},
         &rulepatterns::te_rules_policy_module},
        {{{"label", "LABEL"}, {"tetype", "policy_type"}}, &rulepatterns::te_rules_policy_type},
        {{{"label", "LABEL"}, {"tetype", "policy_type1"}}, &rulepatterns::te_rules_policy_type1},
        {{{"label", "SENTENCE"}, {"tetype", "policy_explanatory_note"}},
         &rulepatterns::te_rules_explanatory_note},
        {{{"tetype", "policy_allow_mgzy_dir"}}, &rulepatterns::te_rules_policy_mgzy_dir},
        {{{"tetype", "policy_allow_mgzy_file"}}, &rulepatterns::te_rules_policy_mgzy_file},
        {{{"tetype", "policy_allow_file_all"}}, &rulepatterns::te_rules_policy_allow_file_all},
        {{{"tetype", "policy_allow_dir_all"}}, &rulepatterns::te_rules_policy_allow_dir_all},
        {{{"tetype", "te_rules_policy_allow_class_file"}},
         &rulepatterns::te_rules_policy_allow_class_file},
        {{{"tetype", "policy_allow_process"}}, &rulepatterns::te_rules_policy_allow2},
    };
    for (const auto &[kwargs, pattern] : cases) {
        // A fresh copy of the shared fields for each case, so one case's keys never reach the next
        // case.
        Value all = rule;
        all.update(kwargs);
        // The dumped fields in the failure message tell which case failed.
        EXPECT_EQ(generate_ravk_te(all), *pattern) << kwargs.dump();
    }
}

TEST(PlatformPatterns, InterfaceCallsMatchTheSystemsPatterns) {
    // No fields are shared here. The case with only a domain and no interface key is expected to
    // give the ravk_domain_type pattern.
    const std::pair<Value, const std::string *> cases[] = {
        {{{"domain", "FILELABEL"}, {"interface", "ravk_files_type"}},
         &rulepatterns::te_rules_inter_ravk_files_type},
        {{{"domain", "DOMAIN"}}, &rulepatterns::te_rules_inter_ravk_domain_type},
        {{{"domain", "DOMAIN"}, {"filelabel", "FILELABEL"}, {"interface", "init_system_domain"}},
         &rulepatterns::te_rules_inter_init_system_domain},
        {{{"domain", "DOMAIN"}, {"filelabel", "FILELABEL"}, {"interface", "ravk_domtrans_pattern"}},
         &rulepatterns::te_rules_inter_ravk_domtrans_pattern},
        {{{"domain", "DOMAINLABEL"},
          {"filelabel", "EXECFILE"},
          {"interface", "rpm_domtrans_pattern"}},
         &rulepatterns::te_rules_inter_rpm_domtrans_pattern},
        {{{"domain", "DOMAINLABEL"},
          {"filelabel", "EXECFILE"},
          {"interface", "dpkg_domtrans_pattern"}},
         &rulepatterns::te_rules_inter_dpkg_domtrans_pattern},
        {{{"domain", "DOMAINLABEL"},
          {"filelabel", "EXECFILE"},
          {"interface", "pellora_domtrans_pattern"}},
         &rulepatterns::te_rules_inter_pellora_domtrans_pattern},
    };
    for (const auto &[kwargs, pattern] : cases)
        EXPECT_EQ(ravk_generate_inter_te(kwargs), *pattern) << kwargs.dump();
}

// File-context lines differ only by the m4 quotes around the path and, for
// what lies below a folder, the expression that matches only below it.
TEST(PlatformPatterns, FileContextLinesMatchTheSystemsPatterns) {
    // expression is what the pattern's FCPATH placeholder should become in the generated line:
    // fcpath in m4 quotes, with a trailing "(/.*)?" turned into "/.*".
    struct Case {
        const char *filetype, *fcpath, *expression;
        const std::string *pattern;
    };
    const Case cases[] = {
        {"file", "FCPATH", "`FCPATH'", &rulepatterns::fc_file_file_type},
        {"dir", "FCPATH", "`FCPATH'", &rulepatterns::fc_file_dir_type},
        {"file1", "FCPATH(/.*)?", "`FCPATH/.*'", &rulepatterns::fc_file_and_dir_type},
    };
    for (const Case &c : cases) {
        // Only the first FCPATH in the pattern is replaced, and 6 is its length. For file1,
        // "FCPATH(/.*)?" is expected to appear as "`FCPATH/.*'".
        std::string expected = *c.pattern;
        expected.replace(expected.find("FCPATH"), 6, c.expression);
        // A label_t of LABEL fills the label placeholder the patterns hold. The filetype is
        // streamed on failure to tell which case differs.
        EXPECT_EQ(ravk_generate_ravk_fc(
                      {{"fcpath", c.fcpath}, {"label_t", "LABEL"}, {"filetype", c.filetype}}),
                  expected)
            << c.filetype;
    }
}

} // namespace
