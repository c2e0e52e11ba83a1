// Shared setup of the generator tests: scratch settings, a small
// sensitive-resource catalogue, policy descriptions and the log records a
// test produced.
#pragma once

#include <testsupport.h>

#include <ravk/values.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace gentest {

// One log record: logger name and text.
struct Record {
    std::string logger;
    std::string text;
    bool operator==(const Record &o) const { return logger == o.logger && text == o.text; }
};

// A record as a failed comparison shows it.
inline void PrintTo(const Record &r, std::ostream *os) {
    *os << r.logger << " " << r.text;
}

// The log keeps its first stream for the life of the process, so every test
// of a program logs into one file that outlives the tests' scratch folders.
const std::string &processLog();

// A 20-key policy description with the given product name and lists.
ravk::Value description(const std::string &softname, const std::string &secpname);

// A selection entry as the application builds it from a catalogue row.
ravk::Value selection(const std::string &kind, const std::string &label, const std::string &file);

// The sensitive-resource catalogue used by the tests (every platform holds
// the same rows).
ravk::Value catalogue();

// A name unique to this test program, for files under /root.
std::string unique(const std::string &stem);

class GeneratorTest : public ::testing::Test {
protected:
    GeneratorTest();

    // The records written since the test started, or since mark().
    std::vector<Record> records() const;
    void mark();
    std::vector<std::string> texts() const;

    // The work directory of `secpname` under the scratch POLICYPATH.
    std::string workdir(const std::string &secpname) const;

    ravktest::TempSettings settings;

private:
    std::size_t logStart_;
};

} // namespace gentest
