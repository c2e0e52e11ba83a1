// Test workbooks written at test time by an independent writer: Debian's
// python3-openpyxl (see make_workbook.py for the layout format).
#pragma once

#include <ravk/values.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace xlsxtest {

inline void makeWorkbook(const ravk::Value &layout, const std::filesystem::path &out) {
    const std::string layoutFile = out.string() + ".json";
    std::ofstream(layoutFile) << layout.dump();
    const std::string script = RAVK_MAKE_WORKBOOK_PY;
    const std::string outFile = out.string();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/usr/bin/python3", "python3", script.c_str(), layoutFile.c_str(), outFile.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("make_workbook.py failed for " + outFile);
}

// `s` `n` times over.
inline std::string repeat(const std::string &s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// Attributes <name>0="u" .. <name><n-1>="u", or namespace declarations.
inline std::string attributes(const char *name, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += " " + std::string(name) + std::to_string(i) + "=\"u\"";
    return out;
}

// One sheet of rows.
inline ravk::Value oneSheet(const std::string &name, const ravk::Value &rows) {
    return {{"sheets", {{{"name", name}, {"rows", rows}}}}};
}

} // namespace xlsxtest
