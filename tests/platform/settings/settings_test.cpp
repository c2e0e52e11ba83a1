/*
 * Tests that the defaults sit under the install folder, that a settings file overrides values and
 * is reread at each use, and that a missing name, a missing file or malformed JSON raises an error
 * instead of falling back to a default.
 */
#include <settings.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Settings, DefaultsKeepEverythingUnderTheInstallFolder) {
    // With the variable unset, values come from the defaults: all 11 names except ENCODING and
    // VERSION must start with /opt/Vantoril/.
    unsetenv(settings::kSettingsEnv);
    ASSERT_EQ(settings::names().size(), 11u);
    for (const auto &name : settings::names()) {
        const std::string v = settings::value(name);
        if (name == "ENCODING" || name == "VERSION")
            continue;
        EXPECT_EQ(v.rfind("/opt/Vantoril/", 0), 0u) << name << " = " << v;
    }
    EXPECT_EQ(settings::POLICYPATH().back(), '/');
}

TEST(Settings, FileOverridesEveryValueAndIsReadAtEachUse) {
    ravktest::TempSettings s;
    EXPECT_EQ(settings::VERSION(), "QOR-test");
    EXPECT_EQ(settings::POLICYPATH(), s["POLICYPATH"]);
    // Changing the file after a first read must show up at the next read, so values are not
    // cached.
    s.set("VERSION", "QOR9");
    EXPECT_EQ(settings::VERSION(), "QOR9");
}

TEST(Settings, NameMissingFromTheFileFailsInsteadOfDefaulting) {
    ravktest::TempSettings s;
    s.erase("JSONFILE");
    EXPECT_THROW(settings::JSONFILE(), ravk::KeyError);
    EXPECT_THROW(settings::value("NOSUCHNAME"), ravk::KeyError);
    EXPECT_EQ(settings::VERSION(), "QOR-test");
}

TEST(Settings, UnreadableOrMalformedFileFails) {
    ravktest::TempSettings s;
    setenv(settings::kSettingsEnv, (s.dir().str() + "/missing.json").c_str(), 1);
    // A file that does not exist and the unparseable "[1,2" must both raise runtime_error.
    EXPECT_THROW(settings::VERSION(), std::runtime_error);
    ravktest::writeFile(s.dir().path() / "bad.json", "[1,2");
    setenv(settings::kSettingsEnv, (s.dir().str() + "/bad.json").c_str(), 1);
    EXPECT_THROW(settings::VERSION(), std::runtime_error);
}
