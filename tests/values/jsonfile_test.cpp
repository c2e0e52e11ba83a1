// The guarded JSON-file reader: what stands at a path from outside may be a
// link, a FIFO, a device, a folder or a huge file; each is refused with a
// cause that names the file, and none makes the reader wait or read without
// bound.
#include <ravk/jsonfile.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// One path of each kind the reader must refuse is made inside a scratch folder, plus two regular
// files whose content is what gets refused.
TEST(GuardedJsonFile, RefusesWhatIsNoSmallRegularJsonFile) {
    ravktest::ScratchDir dir;
    const fs::path secret = dir.path() / "secret.json";
    ravktest::writeFile(secret, R"({"secret": 1})");
    const fs::path link = dir.path() / "link.json";
    // The link points at a valid JSON file, so only the link itself can cause the refusal.
    fs::create_symlink(secret, link);
    const fs::path fifo = dir.path() / "fifo.json";
    // Opening a FIFO for reading blocks until a writer opens it, and none ever does here, so the
    // reader must refuse it without waiting.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = dir.path() / "huge.json";
    ravktest::writeFile(huge, "");
    // One byte over the cap; the size is set without writing any content, and the expected cause
    // names 16777216 bytes.
    fs::resize_file(huge, ravk::kMaxJsonFileBytes + 1);
    const fs::path broken = dir.path() / "broken.json";
    ravktest::writeFile(broken, "{ broken");
    const fs::path deep = dir.path() / "deep.json";
    // Valid JSON made of 100000 nested arrays, which must be refused for its depth rather than
    // read.
    ravktest::writeFile(deep, std::string(100000, '[') + std::string(100000, ']'));

    const std::pair<fs::path, const char *> cases[] = {
        {link, "is a symbolic link"},
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {dir.path(), "is not a regular file"},
        {huge, "is longer than 16777216 bytes"},
        {dir.path() / "absent.json", "No such file or directory"},
        {broken, "is no JSON"},
        {deep, "nested deeper than 64 levels"},
    };
    for (const auto &[path, cause] : cases) {
        try {
            ravk::readJsonFile(path.string());
            ADD_FAILURE() << path << " was read";
        } catch (const ravk::JsonFileError &e) {
            const std::string what = e.what();
            // rfind with start 0 can match only at position 0, so this checks that the message
            // begins with the path.
            EXPECT_EQ(what.rfind(path.string(), 0), 0u) << what;
            EXPECT_NE(what.find(cause), std::string::npos) << what;
        }
    }
}

TEST(GuardedJsonFile, ReadsAFileUpToTheCap) {
    ravktest::ScratchDir dir;
    const fs::path file = dir.path() / "fine.json";
    std::string text = R"({"Talvane": [[1, "/etc/文件"]]})";
    ravktest::writeFile(file, text);
    EXPECT_EQ(ravk::readJsonFile(file.string()),
              ravk::Value::parse(R"({"Talvane": [[1, "/etc/文件"]]})"));
    // The cap is inclusive: a cap equal to the file's byte length reads it, and one byte less
    // throws. The multi-byte characters make that byte length larger than the character count.
    EXPECT_EQ(ravk::readGuardedFile(file.string(), text.size()), text);
    EXPECT_THROW(ravk::readGuardedFile(file.string(), text.size() - 1), ravk::JsonFileError);
    ravktest::writeFile(file, "");
    // An empty file reads as an empty string under the default cap.
    EXPECT_EQ(ravk::readGuardedFile(file.string()), "");
}
