// File-context lines of a generated module and the tidy of the finished file.
#include "interfaces.h"
#include "jsonfile.h"
#include "policy_aliases.h"
#include "policy_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <unordered_set>

namespace interfaces {
namespace {

namespace pattern = detail::pattern;

// The suffix with which a "file1" entry names a folder and what lies below.
const std::string kBelow = "(/.*)?";

// A literal path as a file-context regular expression that the policy build
// leaves alone. Regular-expression metacharacters get a backslash. Blanks,
// control bytes (a line break among them), bytes beyond ASCII (libselinux
// refuses them in a file-context line; UTF-8 text becomes one escape per
// byte), "#", m4's quote characters and the double quote become \xNN
// escapes, which the expression reads as the same byte: a line stays one
// line, no quote or comment can end the m4 quoting that
// ravk_generate_ravk_fc puts around the path, and the installer, which
// carries each path as a double-quoted CIL string, can take it.
std::string literalExpression(const std::string &path) {
    static const std::string meta = ".+*?()[]{}|^$\\";
    std::string out;
    for (unsigned char c : path) {
        if (c <= 0x20 || c >= 0x7f || c == '#' || c == '`' || c == '\'' || c == '"') {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            if (meta.find(static_cast<char>(c)) != std::string::npos)
                out += '\\';
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A folder's path without its final "/" (the root stays "/"): written with
// or without it, the text names the same folder.
std::string folderPath(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

// Every path is written as the platform looks it up (its aliases replaced),
// else the line would never match. A folder's lines match the folder itself
// ("dir", type column -d) and what lies below it ("file1", "/.*"), never a
// file of the folder's name.
std::string ravk_generate_ravk_fc(const Value &kwargs) {
    const std::string &fcpath = detail::keyword(kwargs, "fcpath");
    const std::string &label = detail::identifier(kwargs, "label_t");
    const std::string &filetype = detail::keyword(kwargs, "filetype");
    if (fcpath.empty())
        throw std::invalid_argument("empty file-context path");
    const char *line = nullptr;
    std::string expression;
    if (filetype == "file") {
        line = pattern::fc_file_file_type;
        expression = literalExpression(detail::platformPath(fcpath));
    } else if (filetype == "dir") {
        line = pattern::fc_file_dir_type;
        expression = literalExpression(detail::platformPath(folderPath(fcpath)));
    } else if (filetype == "file1") {
        if (!endsWith(fcpath, kBelow) || fcpath.size() == kBelow.size())
            throw std::invalid_argument("a \"file1\" entry is a folder followed by " + kBelow);
        line = pattern::fc_file_and_dir_type;
        const std::string folder =
            detail::platformPath(folderPath(fcpath.substr(0, fcpath.size() - kBelow.size())));
        expression = (folder == "/" ? std::string() : literalExpression(folder)) + "/.*";
    } else {
        throw std::invalid_argument("unknown filetype \"" + filetype + "\"");
    }
    // m4 quotes: no word of the path (dnl, divert, include, ...) is a macro.
    return detail::fillPattern(line, {{"FCPATH", "`" + expression + "'"}, {"LABEL", label}});
}

void ravk_fc_file_repeat_check(const std::string &fcfile) {
    std::ifstream in(fcfile, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + fcfile + ": " + std::strerror(errno));
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();

    std::string kept;
    std::unordered_set<std::string> seen;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        end = end == std::string::npos ? content.size() : end + 1;
        std::string line = content.substr(start, end - start);
        start = end;
        const std::string key = endsWith(line, "\n") ? line.substr(0, line.size() - 1) : line;
        if (seen.insert(key).second)
            kept += line;
    }
    if (kept == content)
        return;

    detail::writeFileAtomically(fcfile, kept);
}

} // namespace interfaces
