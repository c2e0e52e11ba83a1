// The installation directories offered for real package layouts: each case
// of softdir-cases.json is a listing taken from a real package, built into a
// package at test time (softdir-cases.py), with the directories the reader
// must offer for it.
#include "package_softdir.h"

#include <interfaces.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <string>

using ravk::Value;

TEST(InstallationDirectories, RealLayoutsGiveTheStatedOffers) {
    const Value cases = Value::parse(ravktest::readFile(SOFTDIR_CASES));
    ASSERT_GE(cases.size(), 9u);
    for (const Value &c : cases) {
        const std::string format = c["format"];
        const std::string file = std::string(PACKAGE_FIXTURES) + "/softdir-" +
                                 c["package"].get<std::string>() + "." + format;
        SCOPED_TRACE(c["about"].get<std::string>());
        const auto map = interfaces::ravk_get_software_list(format, file);
        ASSERT_TRUE(map);
        EXPECT_EQ((*map)["softdir_t"], c["offers"]);
    }
}

// The names a directory may carry: the package's, its source package's, and
// their stems; family words (python3, ruby, octave ...) and part words (dev,
// common, doc ...) relate nothing on their own.
TEST(InstallationDirectories, RelatedNames) {
    using interfaces::detail::PackageNames;
    using interfaces::detail::relatedName;
    struct Case {
        const char *dir;
        PackageNames names;
        bool related;
    };
    const Case cases[] = {
        {"nginx", {"nginx-common", "nginx"}, true},
        {"acme-guard", {"acme-guard", ""}, true},
        {"Acme_Guard", {"acme-guard", ""}, true},
        {"fmt", {"libfmt-dev", "fmtlib"}, true},
        {"jinja2", {"python3-jinja2", "jinja2"}, true},
        {"Jinja2-3.1.2.egg-info", {"python3-jinja2", "jinja2"}, true},
        {"scotch-int64", {"libscotch-dev", "scotch"}, true},
        {"openjpeg-2.5", {"libopenjp2-7-dev", "openjpeg2"}, true},
        {"glib-2.0", {"libglib2.0-0", "glib2.0"}, true},
        {"attrs", {"python3-attr", "python-attrs"}, true},
        {"markdown-mode-2.5", {"elpa-markdown-mode", "markdown-mode"}, true},
        {"acme", {"acme-guard", ""}, false},
        {"python3", {"python3-jinja2", "jinja2"}, false},
        {"python3", {"python3", "python3-defaults"}, false},
        {"ruby", {"libruby3.1", "ruby3.1"}, false},
        {"octave", {"octave", "octave"}, false},
        {"cmake", {"libfmt-dev", "fmtlib"}, false},
        {"dev", {"libfmt-dev", "fmtlib"}, false},
        {"x86_64-linux-gnu", {"libcurl4-openssl-dev", "curl"}, false},
        {"a", {"a", ""}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relatedName(c.dir, c.names), c.related)
            << c.dir << " for " << c.names.package << " / " << c.names.source;
}

TEST(InstallationDirectories, SourceNameOfAnRpm) {
    using interfaces::detail::rpmSourceName;
    EXPECT_EQ(rpmSourceName("acme-guard-2.5.1-3.el8.src.rpm"), "acme-guard");
    EXPECT_EQ(rpmSourceName("acme-1.0-1.nosrc.rpm"), "acme");
    EXPECT_EQ(rpmSourceName("acme-1.0.src.rpm"), "");
    EXPECT_EQ(rpmSourceName("acme-1.0-1.rpm"), "");
    EXPECT_EQ(rpmSourceName(""), "");
}
