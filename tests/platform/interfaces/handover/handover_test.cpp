// Hand-over after a build: the JSON file for the platform and the package.
#include <interfaces.h>
#include <testsupport.h>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// A signal at a known point: while armed, the fsync of a file whose path
// starts with `syncPrefix` first reports that path on `syncReport` and then
// sends `syncSignal` to the whole process.
namespace {
int syncSignal = 0;
int syncReport = -1;
std::string syncPrefix;
} // namespace

// Exported, so that the platform library binds to it (the build hides names
// by default).
extern "C" [[gnu::visibility("default")]] int fsync(int fd) {
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    if (syncSignal != 0) {
        char link[4096];
        const ssize_t n =
            readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link - 1);
        const std::string path(link, n > 0 ? static_cast<std::size_t>(n) : 0);
        if (path.rfind(syncPrefix, 0) == 0) {
            (void)!write(syncReport, path.data(), path.size());
            kill(getpid(), syncSignal);
        }
    }
    return real(fd);
}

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

// A signal that ends the tool while it writes the package in /root or the
// hand-over file leaves no temporary file there: it takes effect once the
// file is whole in place. The signal goes to the process while a second
// thread runs (Qt runs a few), which the system may pick to take it.
TEST_F(SecpTest, EndingSignalLeavesNoTemporaryFile) {
    ravktest::writeFile(work / "ravk_x.pp", "pp");
    ravktest::writeFile(work / "mgzylabel.json", "{}");
    const fs::path json = settings["JSONFILE"];
    struct Row {
        const char *what;
        std::string tempPrefix;
        std::function<void()> write;
        std::function<bool()> whole;
    };
    const auto packageWhole = [&] {
        return fs::exists(package()) && readPackage(package()).count("ravk_x.pp") == 1;
    };
    const Row rows[] = {
        {"package", "/root/.secp.", [&] { ravk_encrypt_secp_package(name); }, packageWhole},
        // The writing thread is gone when the signal is passed on late.
        {"package by a thread that ends", "/root/.secp.",
         [&] { std::thread([&] { ravk_encrypt_secp_package(name); }).join(); }, packageWhole},
        {"hand-over file", (json.parent_path() / ".ravk-").string(),
         [] { ravk_mgzylabel_add_make(Value::array(), Value::object()); },
         [&] {
             return Value::parse(ravktest::readFile(json), nullptr, false)
                 .contains("scontext_dict");
         }},
    };
    for (const Row &row : rows) {
        for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(row.what) + ", " + strsignal(sig));
            fs::remove(package());
            fs::remove(json);
            int report[2];
            ASSERT_EQ(pipe(report), 0);
            const pid_t child = fork();
            if (child == 0) {
                close(report[0]);
                ravktest::startSignalTaker();
                signal(sig, SIG_DFL);
                syncReport = report[1];
                syncPrefix = row.tempPrefix;
                syncSignal = sig;
                try {
                    row.write();
                } catch (...) {
                    std::_Exit(2);
                }
                // The other thread may have taken the signal and not yet run
                // its handler: an exit now would overtake it. A signal that
                // is lost shows as a normal exit.
                sleep(5);
                std::_Exit(0);
            }
            close(report[1]);
            std::string temp;
            char buf[512];
            for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;)
                temp.append(buf, static_cast<std::size_t>(n));
            close(report[0]);
            int status = 0;
            waitpid(child, &status, 0);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
            ASSERT_FALSE(temp.empty()) << "no temporary file was synced";
            EXPECT_FALSE(fs::exists(fs::symlink_status(temp))) << temp;
            EXPECT_TRUE(row.whole());
        }
    }
}

TEST_F(SecpTest, WithoutABuiltModuleTheEarlierPackageStays) {
    ravktest::writeFile(work / "ravk_x.te", "te");
    ravktest::writeFile(package(), "earlier");
    EXPECT_THROW(ravk_encrypt_secp_package(name), std::runtime_error);
    EXPECT_EQ(ravktest::readFile(package()), "earlier");
}

TEST_F(SecpTest, RefusesNamesThatLeaveTheirPlace) {
    ravktest::writeFile(work / "ravk_x.pp", "pp");
    // A name whose package file name is one byte longer than the system allows.
    const std::string tooLong(NAME_MAX - 4, 'n');
    const std::string bad[] = {
        "", ".", "..", "../x", "a/b", "x\ny", "x\ry", std::string("x\0y", 3), tooLong};
    for (const std::string &n : bad)
        EXPECT_THROW(ravk_encrypt_secp_package(n), std::invalid_argument) << n;
    EXPECT_FALSE(fs::exists("/root/..secp"));
    EXPECT_FALSE(fs::exists("/root/.secp"));
}

} // namespace
