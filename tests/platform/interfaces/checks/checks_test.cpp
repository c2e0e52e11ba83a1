#include <interfaces.h>
#include <testsupport.h>

#include <gtest/gtest.h>

using interfaces::Value;

TEST(SoftnameCheck, AcceptsOnlyIdentifierCharacters) {
    const std::pair<std::string, bool> cases[] = {
        {"acme", true},
        {"Acme_Soft2", true},
        {"_", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"acme-soft", false},
        {"acme soft", false},
        {"acme/x", false},
        {"../x", false},
        {"厂商", false},
        {"acme.x", false},
        {"a\nb", false},
        {std::string("a\0b", 3), false},
    };
    for (const auto &[name, ok] : cases) {
        const Value r = interfaces::ravk_softname_check_format(name);
        ASSERT_TRUE(r.is_boolean());
        EXPECT_EQ(r.get<bool>(), ok) << name;
    }
}

TEST(ProtectDirCheck, AcceptsEmptyOrCleanAbsolutePaths) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"/opt/acme/backup/", true},
        {"/opt/acme/备份.tar", true},
        {"/opt/a..b/x", true},
        {"relative/path", false},
        {"/opt/../etc/shadow", false},
        {"/opt/acme/..", false},
        {"/opt/acme\n/x", false},
        {"/opt/acme\r", false},
        {std::string("/opt/a\0b", 8), false},
        {"/opt/a\tb", false},
    };
    for (const auto &[path, ok] : cases) {
        const Value r = interfaces::ravk_protect_dir_format_check(path, "办公软件");
        EXPECT_EQ(ravk::truthy(r), ok) << path;
    }
}

TEST(BoundFunctions, BehaveAsDocumented) {
    ravktest::ScratchDir dir;
    const std::string path = dir.str() + "/out.json";
    interfaces::ravk_generate_json_file(Value{{"b", 1}, {"a", "文件"}}, path);
    EXPECT_EQ(Value::parse(ravktest::readFile(path)).dump(), R"({"b":1,"a":"文件"})");
    EXPECT_THROW(interfaces::ravk_prevent_kill_token_rmfile("x"), std::runtime_error);
    EXPECT_FALSE(interfaces::ravk_system_version().empty());
}
