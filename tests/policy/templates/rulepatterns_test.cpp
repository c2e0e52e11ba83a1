/*
 * Pins the exact texts and tables of the policy templates. These cover the lines of a require
 * block, the dir relabel line derived from the file one, the class tables with their order, the
 * default policy entry, and the layout of the interface file. Each test compares a constant with a
 * literal, or with text built from another constant, so a changed space, newline or order fails.
 */
#include <rulepatterns.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace rulepatterns;

// Each case pairs the address of a constant with its text. The block opens with "require {\n" and
// closes with "} \n", which keeps a trailing space; the lines in between are indented four spaces.
TEST(RulePatterns, RequireBlockTextsAreExact) {
    const std::pair<const std::string *, const char *> cases[] = {
        {&te_rules_policy_require, "require {\n"},
        {&te_rules_policy_require_allfile, "    class file all_file_perms;\n"},
        {&te_rules_policy_require_alldir, "    class dir all_dir_perms;\n"},
        {&te_rules_policy_require_file_relabel,
         "    class file { ioctl read write create getattr setattr lock relabelfrom relabelto "
         "append unlink link rename execute swapon quotaon mounton };\n"},
        {&te_rules_policy_require_process, "    class process { sigkill signal sigstop };\n"},
        {&te_rules_policy_require_lnk_file,
         "    class lnk_file { append create rename setattr unlink write link };\n"},
        {&te_rules_policy_require_blk_file,
         "    class blk_file { create open setattr read write append rename link unlink ioctl "
         "lock };\n"},
        {&te_rules_policy_require_memprotect, "    class memprotect { mmap_zero };\n"},
        {&te_rules_policy_require_chr_file,
         "    class chr_file { create setattr write append rename link unlink };\n"},
        {&te_rules_policy_require2, "} \n"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(*value, expected);
}

// Builds the expected text from the file line. It drops the closing " };\n", appends add_name
// remove_name rmdir with a new closing, and replaces the 10 characters "class file" with "class
// dir".
TEST(RulePatterns, DirRelabelExtendsFileRelabel) {
    const std::string file = te_rules_policy_require_file_relabel;
    const std::string stem = file.substr(0, file.size() - std::string(" };\n").size());
    std::string expected = stem + " add_name remove_name rmdir };\n";
    expected.replace(expected.find("class file"), 10, "class dir");
    EXPECT_EQ(te_rules_policy_require_dir_relabel, expected);
}

// Comparing dump() output pins key order, so the dictionary must keep its insertion order. It
// holds four of the six class names, not the first two.
TEST(RulePatterns, TablesKeepTheirOrder) {
    EXPECT_EQ(TE_REQUIRE_CLASS_NAME,
              (std::vector<std::string>{"文件", "目录", "软链接文件", "块设备文件", "内存保护",
                                        "字符文件"}));
    EXPECT_EQ(te_rules_policy_class_dict.dump(),
              R"({"软链接文件":"lnk_file","块设备文件":"blk_file","内存保护":"memprotect",)"
              R"("字符文件":"chr_file"})");
    EXPECT_EQ(softmanager_t, std::vector<std::string>{"ravk_softmanager_t"});
    EXPECT_EQ(policyte.dump(), R"({"version":"1.0.0","type":"sysadm_t","scontext":"sysadm_t",)"
                               R"("tcontext":"var_log_t","class":"file",)"
                               R"("authority":"write open read"})");
}

// Three blocks of 17 lines give 51 lines. The check on the last character makes sure the text ends
// with a newline.
TEST(RulePatterns, InterfaceFileHasThreeBlocksOfSeventeenLines) {
    std::vector<std::string> lines;
    std::istringstream in(if_rules);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 51u);
    ASSERT_EQ(if_rules.back(), '\n');
    const char *names[] = {"ravk_manage_var_log", "ravk_manage_var_log_dir", "ravk_files_type"};
    for (int b = 0; b < 3; ++b) {
        const auto *block = &lines[b * 17];
        EXPECT_EQ(block[0], std::string(40, '#'));
        EXPECT_EQ(block[1], "## <summary>");
        EXPECT_EQ(block[8], "## </param>");
        EXPECT_EQ(block[9], "#");
        EXPECT_EQ(block[10], std::string("interface(`") + names[b] + "',`");
        EXPECT_EQ(block[11], "    gen_require(`");
        EXPECT_EQ(block[13], "    ')");
        EXPECT_EQ(block[14], "");
        EXPECT_EQ(block[16], "')");
    }
    EXPECT_EQ(lines[4], "## <param name=\"domain\">");
    EXPECT_EQ(lines[38], "## <param name=\"type\">");
    EXPECT_EQ(lines[49], "    typeattribute $1 ravk_file_type;");
}
