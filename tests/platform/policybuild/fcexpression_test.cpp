// The one reading of a file-context expression, checked against libselinux:
// every path it reads is the one the platform's lookup matches.
#include <fcexpression.h>
#include <testsupport.h>

#include <gtest/gtest.h>
#include <policybuild.h>
#include <sys/stat.h>

#include <optional>
#include <string>

namespace {

// The type that file contexts holding only `expression` give `path`.
std::string lookedUp(const std::string &expression, const std::string &path) {
    ravktest::ScratchDir dir;
    const auto contexts = dir.path() / "file_contexts";
    ravktest::writeFile(contexts, expression + "\tsystem_u:object_r:x_t:s0\n");
    return policytest::contextType(contexts, path, S_IFREG);
}

TEST(FcExpression, ReadsALiteralAsTheRegularExpressionMatchesIt) {
    struct Row {
        const char *expression;
        std::optional<std::string> path; // nothing: no one literal path
        bool folder = false;
    };
    const Row rows[] = {
        {"/opt/a\\.b", "/opt/a.b"},
        {"/opt/a\\x20b\\x23", "/opt/a b#"},
        {"/opt/\\xe5\\xB7\\xa5", "/opt/\xe5\xb7\xa5"},
        {"/opt/a\\x9g", "/opt/a\tg"},
        {"/opt/a\\tb\\e", "/opt/a\tb\x1b"},
        // A backslash before a character that is no letter or digit takes
        // it as it stands, metacharacter or not.
        {"/opt/a\\-b\\/c\\~\\@d", "/opt/a-b/c~@d"},
        {"/opt/\\[x\\]\\(1\\)\\{2\\}\\|\\^\\$\\*\\+\\?\\\\", "/opt/[x](1){2}|^$*+?\\"},
        {"/opt/acme/.*", "/opt/acme", true},
        {"/.*", "/", true},
        {"/opt/acme", "/opt/acme"},
        // Classes, assertions, references and what PCRE2 refuses.
        {"/opt/a\\db", std::nullopt},
        {"/opt/a\\qb", std::nullopt},
        {"/opt/a\\1", std::nullopt},
        {"/opt/a\\x", std::nullopt},
        {"/opt/a\\x00", std::nullopt},
        {"/opt/a\\x{41}", std::nullopt},
        {"/opt/a\\", std::nullopt},
        {"/opt/a.b", std::nullopt},
        {"/opt/a(/.*)?", std::nullopt},
        // Every other metacharacter, unescaped (an open class alone too).
        {"/opt/a|b", std::nullopt},
        {"/opt/a[b", std::nullopt},
        {"/opt/a+", std::nullopt},
        {"/opt/^a", std::nullopt},
        {"/opt/a$", std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.expression);
        const auto literal = fcexpression::literalPath(r.expression);
        ASSERT_EQ(literal.has_value(), r.path.has_value());
        if (!literal)
            continue;
        EXPECT_EQ(literal->path, *r.path);
        EXPECT_EQ(literal->folder, r.folder);
        const std::string matched =
            r.folder ? literal->path + (r.path == "/" ? "x" : "/x") : literal->path;
        EXPECT_EQ(lookedUp(r.expression, matched), "x_t");
    }
}

TEST(FcExpression, ShowsControlBytesAsEscapes) {
    EXPECT_EQ(fcexpression::shown("/opt/a\tb\x7f\n c"), "/opt/a\\x09b\\x7f\\x0a c");
}

} // namespace
