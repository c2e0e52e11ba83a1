// Scripted stand-ins for the platform calls and the generator's compile(),
// defined in the test program so that they take the place of the real ones
// for the application library.
#pragma once

#include <ravk/values.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fake {

// ravk_get_software_list: the answer for each call; every call is recorded.
extern std::function<std::optional<ravk::Value>(const std::string &, const std::string &)> reader;
extern std::vector<std::pair<std::string, std::string>> reads;

// ravk_softname_check_format and ravk_protect_dir_format_check.
extern std::function<ravk::Value(const std::string &)> softname;
extern std::function<ravk::Value(const std::string &, const std::string &)> protect;
extern std::vector<std::pair<std::string, std::string>> protectCalls;

// QorCompilePP::compile: what it was handed, and its answer (throws when empty).
extern std::optional<bool> compileAnswer;
extern std::vector<ravk::Value> softdicts;
extern std::vector<ravk::Value> mgzylabels;
extern std::vector<std::string> sysnames;

// Back to a reader without packages, accepting checks and a true compile.
void reset();

// A package map with the keys the application reads.
ravk::Value package(const ravk::Value &execs, const ravk::Value &dirs = ravk::Value::array());

} // namespace fake
