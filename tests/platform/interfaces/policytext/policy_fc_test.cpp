// File-context lines: the path becomes an m4-quoted regular expression that
// matches exactly that path, on one line.
#include <interfaces.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <stdexcept>

using interfaces::ravk_fc_file_repeat_check;
using interfaces::ravk_generate_ravk_fc;
using ravk::Value;

namespace {

std::string fc(const std::string &path, const std::string &filetype) {
    return ravk_generate_ravk_fc({{"fcpath", path}, {"label_t", "x_t"}, {"filetype", filetype}});
}

TEST(GenerateRavkFc, FileTypeChoosesTheColumn) {
    EXPECT_EQ(fc("/opt/p/a", "file"), "`/opt/p/a'\t\t--\tgen_context(system_u:object_r:x_t,s0)\n");
    EXPECT_EQ(fc("/opt/p", "dir"), "`/opt/p'\t\t-d\tgen_context(system_u:object_r:x_t,s0)\n");
    EXPECT_EQ(fc("/opt/p(/.*)?", "file1"),
              "`/opt/p/.*'\t\t\tgen_context(system_u:object_r:x_t,s0)\n");
}

TEST(GenerateRavkFc, PathsBecomeLiteralExpressions) {
    struct Case {
        std::string path, filetype, expression;
    };
    const Case cases[] = {
        {"/opt/a.b+c*d?", "file", "/opt/a\\.b\\+c\\*d\\?"},
        {"/opt/(x)[y]{z}|^$\\", "file", "/opt/\\(x\\)\\[y\\]\\{z\\}\\|\\^\\$\\\\"},
        {"/opt/my app/bin", "file", "/opt/my\\x20app/bin"},
        {"/opt/a\tb\x01\x7f", "file", "/opt/a\\x09b\\x01\\x7f"},
        {"/opt/a\nb\rc", "file", "/opt/a\\x0ab\\x0dc"},
        {"/opt/#x/`q'/", "dir", "/opt/\\x23x/\\x60q\\x27"},
        {"/opt/dnl/divert/include/index", "file", "/opt/dnl/divert/include/index"},
        {"/opt/中文", "file", "/opt/\\xe4\\xb8\\xad\\xe6\\x96\\x87"},
        // The suffix names a folder only on "file1".
        {"/opt/my dir.d(/.*)?", "file1", "/opt/my\\x20dir\\.d/.*"},
        {"/opt/odd(/.*)?", "file", "/opt/odd\\(/\\.\\*\\)\\?"},
        // A folder's lines match the folder (-d) and what lies below it,
        // never a file of its name; written with or without its final "/",
        // it is the same folder. Every path takes the form the platform
        // looks it up in: under an alias of the platform policy's table a
        // line would never match.
        {"/var/backups/x.bak/(/.*)?", "file1", "/var/backups/x\\.bak/.*"},
        {"/var/backups/x.bak/", "dir", "/var/backups/x\\.bak"},
        {"/data//", "dir", "/data"},
        {"/(/.*)?", "file1", "/.*"},
        {"/sbin/acmed", "file", "/usr/sbin/acmed"},
        {"/bin/acme", "file", "/usr/bin/acme"},
        {"/etc/init.d/acme", "file", "/etc/rc\\.d/init\\.d/acme"},
        {"/lib/acme(/.*)?", "file1", "/usr/lib/acme/.*"},
        {"/lib/acme/", "dir", "/usr/lib/acme"},
        {"/lib/systemd/system/acme.service", "file", "/usr/lib/systemd/system/acme\\.service"},
        {"/etc/systemd/system/acme.service", "file", "/usr/lib/systemd/system/acme\\.service"},
        {"/usr/local/lib/acme", "dir", "/usr/lib/acme"},
        {"/var/run/acme(/.*)?", "file1", "/run/acme/.*"},
        {"/lib", "dir", "/usr/lib"},
        // Only a whole leading folder is an alias.
        {"/libexec/acme", "file", "/libexec/acme"},
        {"/sbinx/acme", "file", "/sbinx/acme"},
        {"/opt/sbin/acme", "file", "/opt/sbin/acme"},
    };
    for (const Case &c : cases) {
        const std::string line = fc(c.path, c.filetype);
        EXPECT_EQ(line.substr(0, line.find('\t')), "`" + c.expression + "'") << c.path;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << c.path;
    }
}

TEST(GenerateRavkFc, MissingWrongOrHostileKeywordsFail) {
    EXPECT_THROW(ravk_generate_ravk_fc({{"fcpath", "/a"}, {"filetype", "file"}}), ravk::KeyError);
    EXPECT_THROW(ravk_generate_ravk_fc({{"label_t", "x_t"}, {"filetype", "file"}}), ravk::KeyError);
    EXPECT_THROW(ravk_generate_ravk_fc({{"fcpath", "/a"}, {"label_t", "x_t"}}), ravk::KeyError);
    EXPECT_THROW(ravk_generate_ravk_fc({{"fcpath", 1}, {"label_t", "x_t"}, {"filetype", "file"}}),
                 ravk::TypeError);
    EXPECT_THROW(fc("/a", "link"), std::invalid_argument);
    EXPECT_THROW(fc("", "file"), std::invalid_argument);
    EXPECT_THROW(fc("/opt/plain", "file1"), std::invalid_argument);
    EXPECT_THROW(fc("(/.*)?", "file1"), std::invalid_argument);
    EXPECT_THROW(ravk_generate_ravk_fc(
                     {{"fcpath", "/a"}, {"label_t", "x_t,s0)\n/b\t--\tx"}, {"filetype", "file"}}),
                 std::invalid_argument);
}

TEST(FcFileRepeatCheck, KeepsTheFirstOfEqualLines) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"a\nb\na\nc\nb\n", "a\nb\nc\n"}, {"a\nb\na", "a\nb\n"}, {"a\nb", "a\nb"}, {"", ""},
        {"a\na \n", "a\na \n"},
    };
    ravktest::ScratchDir dir;
    const auto file = dir.path() / "m.fc";
    for (const Case &c : cases) {
        ravktest::writeFile(file, c.before);
        ravk_fc_file_repeat_check(file.string());
        EXPECT_EQ(ravktest::readFile(file), c.after) << c.before;
    }
    EXPECT_THROW(ravk_fc_file_repeat_check((dir.path() / "none.fc").string()), std::runtime_error);
}

// The rewrite goes through a new file of an unpredictable name in the same
// folder: a link planted under any name there is never written through, and
// the rewritten file keeps its mode and leaves no temporary file behind.
TEST(FcFileRepeatCheck, RewriteNeverWritesThroughALink) {
    ravktest::ScratchDir dir;
    const auto file = dir.path() / "m.fc";
    const auto victim = dir.path() / "victim";
    ravktest::writeFile(victim, "keep");
    // The names a predictable writer would take.
    for (const std::string &name :
         {"m.fc.tmp." + std::to_string(getpid()), std::string("m.fc.tmp")})
        std::filesystem::create_symlink(victim, dir.path() / name);
    ravktest::writeFile(file, "a\na\n");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    ravk_fc_file_repeat_check(file.string());
    EXPECT_EQ(ravktest::readFile(file), "a\n");
    EXPECT_EQ(ravktest::readFile(victim), "keep");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 4u); // m.fc, victim and the two links
}

} // namespace
