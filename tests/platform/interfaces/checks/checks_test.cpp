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

namespace {

// A catalogue naming files, directories (with their final "/") and devices,
// as the shipped one does; only the paths matter to the check.
const char *kCatalogue = R"({
  "Talvane": [[1, "/etc/shadow", "文件", "读写", "shadow_t", "getattr"],
              [2, "/etc/selinux/", "目录", "读写", "selinux_config_t", "getattr"],
              [3, "/var/log/wtmp", "文件", "读写", "wtmp_t", "getattr"],
              ["bad row"], [4, 7, "文件", "读写", "etc_t", "getattr"]],
  "Pellora": [[1, "/opt/shared-keys/key.pem", "文件", "读写", "cert_t", "getattr"]]
})";

} // namespace

// The backup path names the product's own place, whatever the category.
TEST(ProtectDirCheck, AcceptsOnlyAProductsOwnPlace) {
    ravktest::TempSettings settings;
    ravktest::writeFile(settings["MGZYFILE"], kCatalogue);
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"/opt/acme/backup/", true},
        {"/var/backups/acme/", true},
        {"/srv/acme backup/db.dump", true},
        {"/opt/acme/备份.tar", true},
        {"/opt/a..b/x", true},
        {"/etc/acme/", true},
        {"/var/log/acme/", true}, // inside a sensitive directory is not the directory
        {"/etc/selinux/acme", true},
        // Not a clean absolute path.
        {"relative/path", false},
        {"/opt/../etc/shadow", false},
        {"/opt/acme/..", false},
        {"/opt/acme/./x", false},
        {"/opt/acme\n/x", false},
        {"/opt/acme\r", false},
        {std::string("/opt/a\0b", 8), false},
        {"/opt/a\tb", false},
        {"/srv/e//", false},
        {"//opt/acme/", false},
        {"/opt//acme/", false},
        // The standard hierarchy and shared places.
        {"/", false},
        {"/usr/", false},
        {"/etc/", false},
        {"/etc", false},
        {"/var/", false},
        {"/root/", false},
        {"/opt/", false},
        {"/usr/lib/x86_64-linux-gnu/", false},
        {"/usr/include/x86_64-linux-gnu/", false},
        {"/usr/lib/x86_64-linux-gnu/cmake/", false},
        {"/usr/share/vim", false},
        {"/usr/share/php/", false},
        {"/var/backups/", false},
        {"/usr/share/man/man1/", false},
        {"/usr/lib/systemd/system/acme.service", false},
        // The kernel's and the running system's trees, at any depth.
        {"/proc/1/", false},
        {"/sys/kernel/x", false},
        {"/dev/shm/acme/", false},
        {"/run/acme/", false},
        {"/var/run/acme.pid", false},
        // Sensitive resources of any platform, and directories holding one.
        {"/etc/shadow", false},
        {"/etc/selinux/", false},
        {"/etc/selinux", false},
        {"/opt/shared-keys/", false},
        {"/opt/shared-keys/key.pem", false},
    };
    for (const char *category : {"办公软件", "安全软件", ""})
        for (const auto &[path, ok] : cases) {
            const Value r = interfaces::ravk_protect_dir_format_check(path, category);
            ASSERT_TRUE(r.is_boolean());
            EXPECT_EQ(r.get<bool>(), ok) << path << " / " << category;
        }
}

// With the shipped catalogue, every resource it names is refused as a
// backup path, as a directory ("/etc/pam.d/") and as a file ("/etc/pam.d").
TEST(ProtectDirCheck, RefusesEveryResourceOfTheShippedCatalogue) {
    ravktest::TempSettings settings;
    settings.set("MGZYFILE", SHIPPED_CATALOGUE);
    const Value catalogue = Value::parse(ravktest::readFile(SHIPPED_CATALOGUE));
    std::size_t resources = 0;
    for (const Value &rows : catalogue)
        for (const Value &row : rows) {
            std::string path = row[1];
            if (path.back() == '/')
                path.pop_back();
            for (const std::string &form : {path, path + "/"})
                EXPECT_FALSE(
                    ravk::truthy(interfaces::ravk_protect_dir_format_check(form, "办公软件")))
                    << form;
            ++resources;
        }
    EXPECT_GT(resources, 100u);
    EXPECT_TRUE(
        ravk::truthy(interfaces::ravk_protect_dir_format_check("/opt/acme/backup/", "办公软件")));
}

// Without a readable catalogue no path can be shown to be free of sensitive
// resources: every backup path is refused, and "no backup path" still passes.
TEST(ProtectDirCheck, RefusesEveryPathWithoutACatalogue) {
    ravktest::TempSettings settings;
    const std::string catalogue = settings["MGZYFILE"];
    for (const char *content : {"", "{ broken", "[]", R"({"Talvane": 3})"}) {
        if (*content)
            ravktest::writeFile(catalogue, content);
        EXPECT_FALSE(ravk::truthy(
            interfaces::ravk_protect_dir_format_check("/opt/acme/backup/", "办公软件")))
            << content;
        EXPECT_TRUE(ravk::truthy(interfaces::ravk_protect_dir_format_check("", "办公软件")))
            << content;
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
