// Hand-over after a build: the JSON file for the platform and the package.
#include <interfaces.h>
#include <testsupport.h>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;
using interfaces::ravk_encrypt_secp_package;
using interfaces::ravk_mgzylabel_add_make;
using ravk::Value;

namespace {

TEST(MgzylabelAddMake, WritesSelectionsThenDescriptor) {
    ravktest::TempSettings settings;
    const fs::path json = settings.dir().path() / "new" / "dir" / "mgzylabel.json";
    settings.set("JSONFILE", json.string());
    const Value mgzylabel = Value::parse(R"([{"文件": "shadow_t", "mgzy": "/etc/shadow"}, {}])");
    const Value descriptor = Value::parse(
        R"({"scontext": ["ravk_a_t"], "kcontext": "--", "secsoft_dir": ["--"],
            "protect_dir": ["--"], "version": "QOR1.0", "system": "Kestrune-服务器"})");
    ravk_mgzylabel_add_make(mgzylabel, descriptor);

    const Value written = Value::parse(ravktest::readFile(json));
    ASSERT_TRUE(written.is_object());
    EXPECT_EQ(written.begin().key(), "mgzylabel");
    EXPECT_EQ(written["mgzylabel"], mgzylabel);
    EXPECT_EQ(written["scontext_dict"], descriptor);
    EXPECT_EQ(written["scontext_dict"].begin().key(), "scontext");
}

TEST(MgzylabelAddMake, WrongTypesAreTypeErrorsAndWriteNothing) {
    ravktest::TempSettings settings;
    EXPECT_THROW(ravk_mgzylabel_add_make("not a list", Value::object()), ravk::TypeError);
    EXPECT_THROW(ravk_mgzylabel_add_make(Value::array(), Value::array()), ravk::TypeError);
    EXPECT_FALSE(fs::exists(settings["JSONFILE"]));
}

// Entries of a package archive: name to content.
std::map<std::string, std::string> readPackage(const fs::path &file) {
    std::map<std::string, std::string> entries;
    archive *a = archive_read_new();
    archive_read_support_filter_all(a);
    archive_read_support_format_all(a);
    if (archive_read_open_filename(a, file.c_str(), 16384) != ARCHIVE_OK) {
        archive_read_free(a);
        throw std::runtime_error("cannot open " + file.string());
    }
    archive_entry *e = nullptr;
    while (archive_read_next_header(a, &e) == ARCHIVE_OK) {
        std::string data(static_cast<std::size_t>(archive_entry_size(e)), '\0');
        archive_read_data(a, data.data(), data.size());
        entries[archive_entry_pathname_utf8(e)] = data;
    }
    archive_read_free(a);
    return entries;
}

// Package files written into /root by the tests, removed afterwards.
class SecpTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/root", W_OK) != 0)
            GTEST_SKIP() << "/root is not writable";
        name = "vendor_办公软件_tool-" + std::to_string(::getpid()) + "_1.0";
        work = settings["POLICYPATH"] + name + "/";
        fs::create_directories(work / "tmp");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove(package(), ec);
    }
    fs::path package() const { return "/root/" + name + ".secp"; }
    std::vector<std::string> tempPackages() const {
        std::vector<std::string> found;
        for (const auto &e : fs::directory_iterator("/root"))
            if (e.path().filename().string().rfind(".secp.", 0) == 0)
                found.push_back(e.path().string());
        return found;
    }
    ravktest::TempSettings settings;
    std::string name;
    fs::path work;
};

TEST_F(SecpTest, PacksSourcesModuleAndJsonOnly) {
    ravktest::writeFile(work / "ravk_x.te", "te");
    ravktest::writeFile(work / "ravk_x.fc", "fc");
    ravktest::writeFile(work / "ravk_x.pp", std::string("pp\0\x01", 4));
    ravktest::writeFile(work / "ravk_x.if", "## <summary>stub</summary>");
    ravktest::writeFile(work / "mgzylabel.json", "{}");
    ravktest::writeFile(work / "tmp" / "ravk_x.tmp", "scratch");
    ravktest::writeFile(work / "other.txt", "other");
    ravktest::writeFile(settings.dir().path() / "secret.te", "outside");
    fs::create_symlink(settings.dir().path() / "secret.te", work / "link.te");
    const auto before = tempPackages();

    ravk_encrypt_secp_package(name);

    const auto entries = readPackage(package());
    const std::map<std::string, std::string> expected = {
        {"mgzylabel.json", "{}"},
        {"ravk_x.fc", "fc"},
        {"ravk_x.pp", std::string("pp\0\x01", 4)},
        {"ravk_x.te", "te"},
    };
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(tempPackages(), before);
}

TEST_F(SecpTest, WithoutABuiltModuleTheEarlierPackageStays) {
    ravktest::writeFile(work / "ravk_x.te", "te");
    ravktest::writeFile(package(), "earlier");
    EXPECT_THROW(ravk_encrypt_secp_package(name), std::runtime_error);
    EXPECT_EQ(ravktest::readFile(package()), "earlier");
}

TEST_F(SecpTest, RefusesNamesThatLeaveTheirPlace) {
    ravktest::writeFile(work / "ravk_x.pp", "pp");
    const std::string bad[] = {"",    ".",    "..",   "../x",
                               "a/b", "x\ny", "x\ry", std::string("x\0y", 3)};
    for (const std::string &n : bad)
        EXPECT_THROW(ravk_encrypt_secp_package(n), std::invalid_argument) << n;
    EXPECT_FALSE(fs::exists("/root/..secp"));
    EXPECT_FALSE(fs::exists("/root/.secp"));
}

} // namespace
