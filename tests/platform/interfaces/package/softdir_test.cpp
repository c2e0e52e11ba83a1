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

// The names a directory may carry: the binary package's own, its stem and,
// for a package named for its role in a product, the product's name; family
// words (python3, ruby, octave ...) and part words (dev, common, doc ...)
// relate nothing on their own, nor does the name of the source package that
// other binary packages share (openjpeg2, acme-agent), nor the first word
// after a family word.
TEST(InstallationDirectories, RelatedNames) {
    using interfaces::detail::relatedName;
    struct Case {
        const char *dir;
        const char *package;
        bool related;
    };
    const Case cases[] = {
        {"nginx", "nginx-common", true},
        {"acme-guard", "acme-guard", true},
        {"Acme_Guard", "acme-guard", true},
        {"fmt", "libfmt-dev", true},
        {"jinja2", "python3-jinja2", true},
        {"Jinja2-3.1.2.egg-info", "python3-jinja2", true},
        {"scotch-int64", "libscotch-dev", true},
        {"glib-2.0", "libglib2.0-0", true},
        {"markdown-mode-2.5", "elpa-markdown-mode", true},
        {"redis", "redis-server", true},
        {"kea", "kea-dhcp4-server", true},
        {"nvme", "nvme-cli", true},
        {"iscsi", "open-iscsi", true},
        {"github.com", "golang-github-acme-client", false},
        {"openjpeg-2.5", "libopenjp2-7-dev", false},
        {"acme-agent", "acme-agent-runit", false},
        {"acme", "acme-guard", false},
        {"python3", "python3-jinja2", false},
        {"python3", "python3", false},
        {"ruby", "libruby3.1", false},
        {"octave", "octave", false},
        {"cmake", "libfmt-dev", false},
        {"dev", "libfmt-dev", false},
        {"x86_64-linux-gnu", "libcurl4-openssl-dev", false},
        {"a", "a", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(relatedName(c.dir, c.package), c.related) << c.dir << " for " << c.package;
}
