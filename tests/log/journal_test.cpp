// Each scenario runs in a child process: a logger keeps the stream it opened
// for the rest of the process, so scenarios must not share one.
#include <journal.h>
#include <testsupport.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A failed check prints the condition and ends the child with code 1, which is what EXPECT_EXIT
// sees; _Exit skips atexit handlers and static destructors.
#define REQUIRE(cond)                                                                              \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "failed: %s (line %d)\n", #cond, __LINE__);                       \
            std::_Exit(1);                                                                         \
        }                                                                                          \
    } while (0)

std::vector<std::string> lines(const fs::path &p) {
    std::vector<std::string> out;
    // getline drops each newline, and a final newline adds no empty line.
    std::istringstream in(ravktest::readFile(p));
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

// Date and time as year/month/day hour:minute:second, then a space, at the start of every record.
const std::string kHead = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} )";

void firstCallCreatesDirectoryAndFile() {
    ravktest::TempSettings s;
    fs::create_directories("/opt/Vantoril");
    // The process id in the name keeps runs apart in the shared directory, where only
    // /opt/Vantoril exists beforehand, so journal must create log itself.
    const fs::path file = "/opt/Vantoril/log/journal-test-" + std::to_string(getpid()) + ".log";
    s.set("LOGFILE", file.string());
    REQUIRE(!fs::exists(file));
    journal::log("first record");
    REQUIRE(fs::is_directory("/opt/Vantoril/log"));
    const auto got = lines(file);
    fs::remove(file);
    REQUIRE(got.size() == 1);
    // Record layout: head, level, a number, source file name, function name with "()", line
    // number, then the text.
    REQUIRE(
        std::regex_match(got[0], std::regex(kHead + R"(DEBUG \d+ journal_test\.cpp )"
                                                    R"(firstCallCreatesDirectoryAndFile\(\):\d+ )"
                                                    R"(first record)")));
    std::_Exit(0);
}

void loggersWriteInCallOrderAndTextsStayUnchanged() {
    ravktest::TempSettings s;
    journal::log("progress");
    // The format characters stay literal: the text goes through no printf or brace formatting.
    journal::errorlog("fault %s %d {} %%");
    // An empty text still gets the full head, so the line ends with the space after the line
    // number.
    journal::log("");
    // The embedded newline is written as is, so "line two" stands bare on a fifth line from four
    // calls.
    journal::log("make output\nline two");
    const auto got = lines(s["LOGFILE"]);
    REQUIRE(got.size() == 5);
    const std::string where =
        R"( \d+ journal_test\.cpp loggersWriteInCallOrderAndTextsStayUnchanged\(\):\d+ )";
    REQUIRE(std::regex_match(got[0], std::regex(kHead + "DEBUG" + where + "progress")));
    REQUIRE(
        std::regex_match(got[1], std::regex(kHead + "ERROR" + where + R"(fault %s %d \{\} %%)")));
    REQUIRE(std::regex_match(got[2], std::regex(kHead + "DEBUG" + where)));
    REQUIRE(got[2].back() == ' ');
    REQUIRE(std::regex_match(got[3], std::regex(kHead + "DEBUG" + where + "make output")));
    REQUIRE(got[4] == "line two");
    std::_Exit(0);
}

void removedFileIsRecreatedButOpenStreamKeepsWriting() {
    ravktest::TempSettings s;
    const fs::path file = s["LOGFILE"];
    journal::log("before");
    // After the removal the second call makes a new, empty file, while "after" goes to the stream
    // opened before.
    fs::remove(file);
    journal::log("after");
    REQUIRE(fs::is_regular_file(file));
    REQUIRE(fs::file_size(file) == 0);
    std::_Exit(0);
}

void logFileThatIsADirectoryFailsEveryCall() {
    ravktest::TempSettings s;
    const fs::path dir = s.dir().path() / "logdir";
    fs::create_directories(dir);
    s.set("LOGFILE", dir.string());
    // Both calls must throw, so a failed open is not kept as if it had succeeded; the directory is
    // left in place.
    for (int i = 0; i < 2; ++i) {
        bool failed = false;
        try {
            journal::errorlog("x");
        } catch (const std::runtime_error &) {
            failed = true;
        }
        REQUIRE(failed);
    }
    REQUIRE(fs::is_directory(dir));
    std::_Exit(0);
}

// A record that cannot be appended (the file may grow no further) is
// reported on standard error with the cause; the log keeps what it held.
void recordThatCannotBeWrittenIsReported() {
    ravktest::TempSettings s;
    const std::string held(64 * 1024, 'x');
    ravktest::writeFile(s["LOGFILE"], held);
    // The limit equals the held size, so any append exceeds it; the expected standard-error text
    // is matched where this scenario is run.
    ravktest::limitFileSize(held.size());
    journal::errorlog("lost record");
    // The failed record leaves no partial bytes in the file.
    REQUIRE(ravktest::readFile(s["LOGFILE"]) == held);
    std::_Exit(0);
}

// Six processes writing records far longer than a pipe or stdio buffer at
// once: every record stands whole on its own line.
void concurrentLargeRecordsStayWhole() {
    ravktest::TempSettings s;
    constexpr int kProcesses = 6;
    constexpr int kRecords = 20;
    // Each record is 256 KiB; six processes of 20 records give 120 lines.
    constexpr std::size_t kLength = 256 * 1024;
    for (int p = 0; p < kProcesses; ++p)
        if (fork() == 0) {
            const std::string text(kLength, static_cast<char>('a' + p));
            for (int i = 0; i < kRecords; ++i)
                journal::log(text);
            std::_Exit(0);
        }
    for (int p = 0; p < kProcesses; ++p) {
        int status = 0;
        // Waits for all six children, and each must exit with 0.
        REQUIRE(wait(&status) > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const auto got = lines(s["LOGFILE"]);
    REQUIRE(got.size() == kProcesses * kRecords);
    for (const std::string &line : got) {
        // A line longer than the text holds a head; its last kLength bytes must be one letter,
        // preceded by the space that ends the head, so no records mixed.
        REQUIRE(line.size() > kLength);
        const std::string text = line.substr(line.size() - kLength);
        REQUIRE(text.find_first_not_of(text.front()) == std::string::npos);
        REQUIRE(line[line.size() - kLength - 1] == ' ');
    }
    std::_Exit(0);
}

} // namespace

TEST(Journal, ConcurrentLargeRecordsStayWhole) {
    // Each scenario runs in a death-test child; the empty pattern accepts any standard-error
    // output.
    EXPECT_EXIT(concurrentLargeRecordsStayWhole(), ::testing::ExitedWithCode(0), "");
}

TEST(Journal, FirstCallCreatesDirectoryAndFile) {
    EXPECT_EXIT(firstCallCreatesDirectoryAndFile(), ::testing::ExitedWithCode(0), "");
}

TEST(Journal, LoggersWriteInCallOrderAndTextsStayUnchanged) {
    EXPECT_EXIT(loggersWriteInCallOrderAndTextsStayUnchanged(), ::testing::ExitedWithCode(0), "");
}

TEST(Journal, RemovedFileIsRecreatedButOpenStreamKeepsWriting) {
    EXPECT_EXIT(removedFileIsRecreatedButOpenStreamKeepsWriting(), ::testing::ExitedWithCode(0),
                "");
}

TEST(Journal, RecordThatCannotBeWrittenIsReported) {
    // Passes only if the child printed this message, with the level and the cause, on standard
    // error.
    EXPECT_EXIT(recordThatCannotBeWrittenIsReported(), ::testing::ExitedWithCode(0),
                "journal: cannot write a ERROR record: File too large");
}

TEST(Journal, LogFileThatIsADirectoryFailsEveryCall) {
    EXPECT_EXIT(logFileThatIsADirectoryFailsEveryCall(), ::testing::ExitedWithCode(0), "");
}
