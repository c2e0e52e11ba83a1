// The policy's alias tables, read and applied as libselinux does: on tables
// of the test's own, every path is also looked up through libselinux, and
// the file-context line written in the form platformPath gives is the one
// libselinux matches.
#include "policy_aliases.h"

#include <testsupport.h>

#include <gtest/gtest.h>
#include <selinux/label.h>
#include <selinux/selinux.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using namespace std::string_literals;
using interfaces::detail::platformPath;
using interfaces::detail::readAliasTables;

namespace {

const std::string kOurs = "system_u:object_r:ours_t:s0";

// `path` as a file-context expression that matches exactly that path.
std::string literal(const std::string &path) {
    std::string out;
    for (char c : path) {
        if (std::string(".+*?()[]{}|^$\\").find(c) != std::string::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// The context libselinux gives `path` with the file contexts `fileContexts`
// and the alias tables beside them.
std::string lookup(const fs::path &fileContexts, const std::string &path) {
    const selinux_opt options[] = {{SELABEL_OPT_PATH, fileContexts.c_str()}};
    selabel_handle *handle = selabel_open(SELABEL_CTX_FILE, options, 1);
    if (!handle)
        return "(the file contexts cannot be opened)";
    char *context = nullptr;
    std::string found = "(no context)";
    if (selabel_lookup_raw(handle, &context, path.c_str(), 0) == 0)
        found = context;
    freecon(context);
    selabel_close(handle);
    return found;
}

// Each row: a path, and the path libselinux looks up for it with the tables
// below; every row is checked against libselinux itself as well.
TEST(PlatformPath, TablesAreReadAndAppliedAsLibselinuxDoes) {
    ravktest::ScratchDir dir;
    const fs::path fileContexts = dir.path() / "file_contexts";
    ravktest::writeFile(fileContexts.string() + ".subs_dist",
                        "# comment\n"
                        "   # indented comment\n"
                        "\n"
                        "/sbin /usr/sbin\n"
                        "/lonely\n"
                        "\t/opt/extra\t/srv/extra\tmore words\n"
                        "/ /mnt\n"
                        "/gone /\n"
                        "/slash/ /s\n"
                        "/dup /first\n"
                        "/dup /second\n"
                        // Pieces of 1022 bytes, each read as a line of its
                        // own: the first ends inside "/far".
                        "/pad" +
                            std::string(1015, ' ') + "/far /near\n" +
                            // A NUL byte ends a word; the second word is
                            // looked for past it.
                            "/nul\0 /null\n"s + "/cut /cu\0t\n"s);
    ravktest::writeFile(fileContexts.string() + ".subs", "/usr/local/sbin /sbin\n");
    const auto tables = readAliasTables(fileContexts.string());
    const struct {
        std::string path, lookedUp;
    } cases[] = {
        // An alias "/" is the root alone, not every path.
        {"/", "/mnt"},
        {"/usr/bin/acme", "/usr/bin/acme"},
        // Below a target "/" the rest keeps one "/".
        {"/gone", "/"},
        {"/gone/bar", "/bar"},
        {"/gone/bar/baz", "/bar/baz"},
        {"/gonex/bar", "/gonex/bar"},
        // A whole leading folder only; the local table first, then the
        // distribution's, each once.
        {"/sbin/acmed", "/usr/sbin/acmed"},
        {"/sbinx/acmed", "/sbinx/acmed"},
        {"/usr/local/sbin/acmed", "/usr/sbin/acmed"},
        // Comments, a line of one word, words beyond the second, an alias
        // with a final "/", the later of two lines.
        {"/lonely/x", "/lonely/x"},
        {"/opt/extra/x", "/srv/extra/x"},
        {"/slash/x", "/slash/x"},
        {"/dup/x", "/second/x"},
        {"/pad/x", "/fa/x"},
        {"/far/x", "/far/x"},
        {"/nul/x", "/null/x"},
        {"/cut/x", "/cu/x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const std::string ours = platformPath(tables, c.path);
        EXPECT_EQ(ours, c.lookedUp);
        ravktest::writeFile(fileContexts, "/.*\tsystem_u:object_r:other_t:s0\n" + literal(ours) +
                                              "\t" + kOurs + "\n");
        EXPECT_EQ(lookup(fileContexts, c.path), kOurs);
    }
}

// A last line of one word without a line feed: libselinux takes its second
// word from the bytes of earlier lines still in its buffer. Such a table is
// refused, as is a missing distribution table; the local one is optional.
TEST(PlatformPath, TablesLibselinuxReadsPastALineAreRefused) {
    ravktest::ScratchDir dir;
    const std::string fileContexts = (dir.path() / "file_contexts").string();
    EXPECT_THROW(readAliasTables(fileContexts), std::runtime_error);
    ravktest::writeFile(fileContexts + ".subs_dist", "/sbin /usr/sbin\n");
    EXPECT_EQ(platformPath(readAliasTables(fileContexts), "/sbin/x"), "/usr/sbin/x");
    for (const std::string table : {".subs_dist", ".subs"}) {
        SCOPED_TRACE(table);
        ravktest::writeFile(fileContexts + table, "/sbin /usr/sbin\n/bin");
        EXPECT_THROW(readAliasTables(fileContexts), std::runtime_error);
        ravktest::writeFile(fileContexts + table, "/sbin /usr/sbin\n/bin\n");
        EXPECT_NO_THROW(readAliasTables(fileContexts));
    }
}

} // namespace
