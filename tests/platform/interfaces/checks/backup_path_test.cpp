// The backup-path check against file contexts of the test's own: the last
// question, whether the platform leaves the path free, must fail closed.
#include <backup_path.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(BackupPathRefusal, IsNeverFreeWhenThePlatformsFileContextsCannotBeRead) {
    ravktest::TempSettings settings;
    ravktest::writeFile(settings["MGZYFILE"], R"({"Talvane": []})");
    const std::string contexts = settings.dir().str() + "/file_contexts";
    const std::string unreadable = "cannot be shown to be free on the platform: ";
    struct Row {
        const char *what;
        const char *contexts; // nullptr: no file
        const char *refusal;  // the start of the refusal, "" when free
    };
    const Row rows[] = {
        {"no file", nullptr, unreadable.c_str()},
        {"not file contexts", "/opt(/.*)? not a context\n", unreadable.c_str()},
        {"free", "/opt(/.*)?\tsystem_u:object_r:usr_t:s0\n", ""},
        {"taken",
         "/opt(/.*)?\tsystem_u:object_r:usr_t:s0\n"
         "/opt/acme/data\t-d\tsystem_u:object_r:var_lib_t:s0\n",
         "is var_lib_t on the platform"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        std::filesystem::remove(contexts);
        if (r.contexts)
            ravktest::writeFile(contexts, r.contexts);
        const std::string why = interfaces::detail::backupPathRefusal("/opt/acme/data/", contexts);
        EXPECT_EQ(why.rfind(r.refusal, 0), 0u) << why;
        EXPECT_EQ(why.empty(), !*r.refusal) << why;
    }
}

} // namespace
