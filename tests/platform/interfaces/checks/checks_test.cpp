#include <interfaces.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <filesystem>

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

// The backup path names the product's own place, whatever the category: an
// allow list by principle, so system files deep inside every standard tree
// are refused, each with its reason in the log.
TEST(ProtectDirCheck, AcceptsOnlyAProductsOwnPlace) {
    ravktest::TempSettings settings;
    ravktest::writeFile(settings["MGZYFILE"], kCatalogue);
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        // Product places: vendor trees, a product's folder of backups, a
        // folder of a top folder outside the standard hierarchy.
        {"/opt/acme/backup/", true},
        {"/opt/acme/", true},
        {"/srv/acme backup/db.dump", true},
        {"/opt/acme/备份.tar", true},
        {"/opt/a..b/x", true},
        {"/var/opt/acme/data/", true},
        {"/var/backups/acme/", true},
        {"/var/backups/acme/db.tar", true},
        {"/data/acme/", true},
        {"/backup/acme/db.dump", true},
        // Directly in a parent, the product's folder with or without its
        // final "/" (a name alone does not tell a file from a folder); in
        // /var/backups, where the system keeps its own backup files, only a
        // folder written with it.
        {"/opt/acme", true},
        {"/srv/acme", true},
        {"/var/opt/acme", true},
        {"/data/acme", true},
        {"/opt/acme.db", true},
        {"/data/x.db", true},
        {"/var/backups/shadow.bak/", true},
        // Folders of a product's tree that the platform's policy types as it
        // types the system's (/opt/(.*/)?lib(/.*)? is lib_t), in either
        // form, as the policy build would refuse them; what lies in one gets
        // that folder's type like any newcomer there, as in the build.
        {"/opt/acme/lib/", false},
        {"/opt/acme/lib", false},
        {"/opt/acme/bin/", false},
        {"/opt/acme/bin", false},
        {"/opt/acme/sbin/", false},
        {"/opt/acme/libexec", false},
        {"/opt/acme/lib64/", false},
        {"/opt/acme/var/lib/", false},
        {"/opt/acme/lib/backup/", true},
        // Without its final "/" the path is labelled as a file too, which
        // the platform may type where it leaves a folder free.
        {"/opt/acme/x.cgi", false},
        {"/opt/acme/x.cgi/", true},
        {"/var/backups/acme", false},
        {"/var/backups/shadow.bak", false},
        {"/var/backups/dpkg.status.0", false},
        {"/data/", false},
        {"/data", false},
        {"/opt", false},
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
        // System files deep inside each standard tree.
        {"/", false},
        {"/opt/", false},
        {"/var/backups/", false},
        {"/etc/selinux/default/", false},
        {"/etc/shadow-", false},
        {"/etc/passwd-", false},
        {"/etc/sudoers.d/acme", false},
        {"/etc/pam.d/acme", false},
        {"/etc/cron.d/acme", false},
        {"/etc/ld.so.preload", false},
        {"/etc/acme/", false},
        {"/root/.ssh/", false},
        {"/home/alice/", false},
        {"/var/lib/dpkg/", false},
        {"/var/lib/rpm/", false},
        {"/var/log/audit/audit.log", false},
        {"/var/spool/cron/crontabs/root", false},
        {"/var/mail/root", false},
        {"/var/cache/acme/", false},
        {"/boot/grub/grub.cfg", false},
        {"/usr/bin/sudo", false},
        {"/usr/sbin/sshd", false},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", false},
        {"/usr/local/acme/", false},
        {"/usr/share/php/acme/", false},
        {"/tmp/acme/", false},
        {"/var/tmp/acme/", false},
        {"/mnt/acme/", false},
        {"/lost+found/acme/", false},
        {"/selinux/acme/", false},
        // The kernel's and the running system's trees.
        {"/proc/1/", false},
        {"/sys/kernel/x", false},
        {"/dev/shm/acme/", false},
        {"/run/acme/", false},
        // Sensitive resources of any platform, directories holding one, and
        // what lies inside one.
        {"/opt/shared-keys/", false},
        {"/opt/shared-keys/key.pem", false},
        {"/opt/shared-keys/key.pem/x", false},
        // The tool's own folders (its policy area, log and data).
        {"/opt/vantoril/", false},
        {"/opt/vantoril/policy/acme_x/", false},
        {"/opt/vantoril/log/vantoril.log", false},
        {"/opt/vantoril/data/", false},
        {"/opt/vantoril/other/", true},
    };
    settings.set("POLICYPATH", "/opt/vantoril/policy/");
    settings.set("LOGFILE", "/opt/vantoril/log/vantoril.log");
    settings.set("JSONFILE", "/opt/vantoril/data/mgzylabel.json");
    for (const char *category : {"办公软件", "安全软件", ""})
        for (const auto &[path, ok] : cases) {
            const Value r = interfaces::ravk_protect_dir_format_check(path, category);
            ASSERT_TRUE(r.is_boolean());
            EXPECT_EQ(r.get<bool>(), ok) << path << " / " << category;
        }
}

// The places of systemd's file hierarchy and the roots that the firmware,
// other package managers and system tools own are no vendor trees, however
// a folder in them is written; a top folder outside the hierarchy is one.
TEST(ProtectDirCheck, SystemTopsAreNoVendorTrees) {
    ravktest::TempSettings settings;
    ravktest::writeFile(settings["MGZYFILE"], kCatalogue);
    const std::pair<const char *, bool> tops[] = {
        {"/efi", false},        {"/boot", false},       {"/snap", false},    {"/nix", false},
        {"/gnu", false},        {"/.snapshots", false}, {"/swap", false},    {"/cdrom", false},
        {"/lost+found", false}, {"/selinux", false},    {"/media", false},   {"/mnt", false},
        {"/afs", false},        {"/net", false},        {"/sysroot", false}, {"/ostree", false},
        {"/bin", false},        {"/lib32", false},      {"/libx32", false},  {"/lib64", false},
        {"/usr", false},        {"/home", false},       {"/root", false},    {"/tmp", false},
        {"/run", false},        {"/proc", false},       {"/sys", false},     {"/dev", false},
        {"/timeshift", false},  {"/.zfs", false},       {"/misc", false},    {"/var", false},
        {"/data", true},        {"/backup", true},      {"/vendor", true},   {"/snapshots", true},
    };
    for (const auto &[top, vendor] : tops)
        for (const char *folder : {"/EFI/", "/EFI", "/store/x.db"})
            EXPECT_EQ(ravk::truthy(interfaces::ravk_protect_dir_format_check(
                          std::string(top) + folder, "办公软件")),
                      vendor)
                << top << folder;
}

// A refusal says why in the log; an accepted path leaves no record.
TEST(ProtectDirCheck, LogsTheReasonOfARefusal) {
    ravktest::TempSettings settings;
    ravktest::writeFile(settings["MGZYFILE"], kCatalogue);
    const std::pair<const char *, const char *> cases[] = {
        {"opt/acme/", "is not absolute"},
        {"/opt/acme/../x", "is not normalised"},
        {"/etc/shadow-", "is not inside a product's own folder"},
        {"/var/backups/shadow.bak", "names a file where the system keeps its own backup files"},
        {"/opt/shared-keys/",
         "is, holds or lies in the sensitive resource /opt/shared-keys/key.pem"},
        {"/opt/vantoril/policy/",
         "is, holds or lies in the tool's own folder /opt/vantoril/policy"},
        {"/opt/acme/lib/", "is lib_t on the platform"},
        {"/opt/acme/bin", "is bin_t on the platform"},
        {"/opt/acme/x.cgi", "is httpd_sys_script_exec_t on the platform"},
    };
    settings.set("POLICYPATH", "/opt/vantoril/policy/");
    for (const auto &[path, reason] : cases) {
        std::filesystem::remove(settings["LOGFILE"]);
        EXPECT_FALSE(ravk::truthy(interfaces::ravk_protect_dir_format_check(path, "办公软件")));
        const std::string log = ravktest::readFile(settings["LOGFILE"]);
        EXPECT_NE(log.find(" ERROR "), std::string::npos) << log;
        EXPECT_NE(log.find("the backup path \"" + std::string(path) + "\" " + reason),
                  std::string::npos)
            << log;
    }
    std::filesystem::remove(settings["LOGFILE"]);
    EXPECT_TRUE(ravk::truthy(interfaces::ravk_protect_dir_format_check("/opt/acme/", "办公软件")));
    EXPECT_FALSE(std::filesystem::exists(settings["LOGFILE"]));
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
