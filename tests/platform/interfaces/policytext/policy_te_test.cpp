// Type-enforcement pieces: which pattern each keyword set gives, and that
// nothing but SELinux names and permission sets can enter a rule.
#include <interfaces.h>

#include <gtest/gtest.h>

#include <stdexcept>

using interfaces::generate_ravk_te;
using interfaces::ravk_generate_inter_te;
using ravk::Value;

namespace {

// Pairs keyword arguments with the exact text the generator must return for them.
struct Piece {
    Value kwargs;
    std::string text;
};

// "tetype" picks the pattern: policy_type indents its line by four spaces and policy_type1 does
// not, and the note pattern wraps its label in a banner of '#' lines.
TEST(GenerateRavkTe, EachTetypeGivesItsPattern) {
    const Piece cases[] = {
        {{{"modulename", "ravk_abc_tool"}, {"tetype", "policy_module"}},
         "policy_module(ravk_abc_tool, 1.0.0)\n"},
        {{{"label", "ravk_softmanager_t"}, {"tetype", "policy_type"}},
         "    type ravk_softmanager_t;\n"},
        {{{"label", "ravk_abc_tool_t"}, {"tetype", "policy_type1"}}, "type ravk_abc_tool_t;\n"},
        {{{"label", "新标签声明"}, {"tetype", "policy_explanatory_note"}},
         "\n###################################\n#\n#   新标签声明\n#\n"},
        {{{"label", "a_t"},
          {"label_t", "etc_t"},
          {"tetype", "policy_allow_mgzy_dir"},
          {"limit", "{ read search }"}},
         "allow a_t etc_t:dir { read search };\n"},
        {{{"label", "a_t"},
          {"label_t", "shadow_t"},
          {"tetype", "policy_allow_mgzy_file"},
          {"limit", "{ read }"}},
         "allow a_t shadow_t:file { read };\n"},
        {{{"label", "a_t"}, {"label_t", "b_t"}, {"tetype", "policy_allow_file_all"}},
         "allow a_t b_t:file *;\n"},
        {{{"label", "a_t"}, {"label_t", "b_t"}, {"tetype", "policy_allow_dir_all"}},
         "allow a_t b_t:dir *;\n"},
        {{{"label", "a_t"}, {"label_t", "a_t"}, {"tetype", "policy_allow_process"}},
         "allow a_t a_t:process { sigkill signal };\n"},
        {{{"label", "a_t"},
          {"label_t", "tty_device_t"},
          {"tetype", "te_rules_policy_allow_class_file"},
          {"tclass", "chr_file"},
          {"limit", "{ write append }"}},
         "allow a_t tty_device_t:chr_file { write append };\n"},
        // A value holding a placeholder word is not filled again.
        {{{"label", "LABEL"}, {"tetype", "policy_type1"}}, "type LABEL;\n"},
    };
    // The dumped keywords name the failing case in the message.
    for (const Piece &c : cases)
        EXPECT_EQ(generate_ravk_te(c.kwargs), c.text) << c.kwargs.dump();
}

// A missing keyword gives ravk::KeyError, a non-string value gives ravk::TypeError, and an unknown
// tetype gives std::invalid_argument.
TEST(GenerateRavkTe, MissingOrWrongKeywordsFail) {
    // No tetype at all.
    EXPECT_THROW(generate_ravk_te({{"label", "a_t"}}), ravk::KeyError);
    // A pattern that needs a label is given none.
    EXPECT_THROW(generate_ravk_te({{"tetype", "policy_type1"}}), ravk::KeyError);
    // An allow pattern without its target label_t.
    EXPECT_THROW(
        generate_ravk_te(
            {{"label", "a_t"}, {"tetype", "policy_allow_mgzy_dir"}, {"limit", "{ read }"}}),
        ravk::KeyError);
    // The label is a number, not a string.
    EXPECT_THROW(generate_ravk_te({{"label", 5}, {"tetype", "policy_type1"}}), ravk::TypeError);
    EXPECT_THROW(generate_ravk_te({{"label", "a_t"}, {"tetype", "policy_nothing"}}),
                 std::invalid_argument);
}

// Type names and classes reach m4 and checkmodule: anything that could add
// a line, a rule or a macro call is refused.
TEST(GenerateRavkTe, RefusesWhatIsNoSelinuxName) {
    // Each entry breaks one rule of a name: empty, a line break adding a rule, a semicolon, an m4
    // macro call, a space, a leading digit, a hyphen, a dot, m4 quote characters, a carriage
    // return, and letters outside ASCII.
    const char *bad[] = {"",      "a_t\nallow x y:file *;",
                         "a_t;",  "esyscmd(id)",
                         "a b",   "1abc_t",
                         "a-b_t", "a.b_t",
                         "`a'",   "a_t\r",
                         "类型_t"};
    // Each bad name is tried in all three slots (label, label_t and tclass), so that every slot is
    // checked on its own.
    for (const char *name : bad) {
        EXPECT_THROW(generate_ravk_te({{"label", name}, {"tetype", "policy_type1"}}),
                     std::invalid_argument)
            << name;
        EXPECT_THROW(
            generate_ravk_te(
                {{"label", "a_t"}, {"label_t", name}, {"tetype", "policy_allow_file_all"}}),
            std::invalid_argument)
            << name;
        // The class slot, which only te_rules_policy_allow_class_file fills.
        EXPECT_THROW(generate_ravk_te({{"label", "a_t"},
                                       {"label_t", "b_t"},
                                       {"tclass", name},
                                       {"tetype", "te_rules_policy_allow_class_file"},
                                       {"limit", "{ read }"}}),
                     std::invalid_argument)
            << name;
    }
}

TEST(GenerateRavkTe, RefusesOddPermissionSetsAndNotes) {
    // Refused sets: empty text, braces holding nothing, a set that ends its rule and starts
    // another, a comma list without braces, and m4 quote characters.
    for (const char *limit : {"", "{ }", "{ read };\nallow a b:file *", "read,write", "`x'"})
        EXPECT_THROW(generate_ravk_te({{"label", "a_t"},
                                       {"label_t", "b_t"},
                                       {"limit", limit},
                                       {"tetype", "policy_allow_mgzy_file"}}),
                     std::invalid_argument)
            << limit;
    // A note's label may hold Chinese text, but not a line break that would put a rule outside the
    // banner's comment lines.
    EXPECT_THROW(generate_ravk_te(
                     {{"label", "note\nallow a b:file *;"}, {"tetype", "policy_explanatory_note"}}),
                 std::invalid_argument);
}

// Without "interface", a domain alone gives ravk_domain_type. The rpm, dpkg and pellora interfaces
// all become domtrans_pattern with a fixed source domain first, then filelabel, then domain, so
// the argument order differs from the ravk patterns.
TEST(GenerateInterTe, EachInterfaceGivesItsPattern) {
    const Piece cases[] = {
        {{{"domain", "x_exec_t"}, {"interface", "ravk_files_type"}}, "ravk_files_type(x_exec_t)\n"},
        {{{"domain", "x_t"}}, "ravk_domain_type(x_t)\n"},
        {{{"domain", "x_t"}, {"filelabel", "x_exec_t"}, {"interface", "init_system_domain"}},
         "init_system_domain(x_t, x_exec_t)\n"},
        {{{"domain", "x_t"}, {"filelabel", "x_exec_t"}, {"interface", "ravk_domtrans_pattern"}},
         "ravk_domtrans_pattern(x_t, x_exec_t)\n"},
        {{{"domain", "x_t"}, {"filelabel", "x_exec_t"}, {"interface", "rpm_domtrans_pattern"}},
         "domtrans_pattern(rpm_script_t, x_exec_t, x_t)\n"},
        {{{"domain", "x_t"}, {"filelabel", "x_exec_t"}, {"interface", "dpkg_domtrans_pattern"}},
         "domtrans_pattern(dpkg_script_t, x_exec_t, x_t)\n"},
        {{{"domain", "x_t"}, {"filelabel", "x_exec_t"}, {"interface", "pellora_domtrans_pattern"}},
         "domtrans_pattern(ravk_softmanager_t, x_exec_t, x_t)\n"},
    };
    for (const Piece &c : cases)
        EXPECT_EQ(ravk_generate_inter_te(c.kwargs), c.text) << c.kwargs.dump();
}

// A missing domain or filelabel gives ravk::KeyError. An unknown interface, or a value that could
// close the macro call or add an argument, gives std::invalid_argument.
TEST(GenerateInterTe, MissingUnknownOrHostileKeywordsFail) {
    EXPECT_THROW(ravk_generate_inter_te({{"interface", "ravk_files_type"}}), ravk::KeyError);
    EXPECT_THROW(ravk_generate_inter_te({{"domain", "x_t"}, {"interface", "init_system_domain"}}),
                 ravk::KeyError);
    EXPECT_THROW(ravk_generate_inter_te({{"domain", "x_t"}, {"interface", "unconfined_domain"}}),
                 std::invalid_argument);
    // The domain tries to end the macro call, add a rule and hide the rest of the line with dnl.
    EXPECT_THROW(ravk_generate_inter_te({{"domain", "x_t)\nallow x_t self:file *;dnl"}}),
                 std::invalid_argument);
    // A comma in filelabel would pass the macro one more argument.
    EXPECT_THROW(
        ravk_generate_inter_te(
            {{"domain", "x_t"}, {"filelabel", "f_t, g_t"}, {"interface", "ravk_domtrans_pattern"}}),
        std::invalid_argument);
}

} // namespace
