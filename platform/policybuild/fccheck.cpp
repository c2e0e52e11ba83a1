// ravk-fccheck: refuses a module whose file contexts take a path that the
// platform's installed policy already gives to the system or to other
// software.
//
//   ravk-fccheck <platform file_contexts> <module> <module's file contexts>
//
// A path is free when the platform labels it as it would label any newcomer
// of the same kind in the same folder (/usr/bin/acme is bin_t like every new
// file in /usr/bin) or already with one of the module's own types (the
// module installed before). Otherwise it has a type of its own
// (/usr/bin/sudo is sudo_exec_t): each such path is named on standard output
// ("<module>: /usr/bin/sudo is sudo_exec_t on the platform") and the status
// is 1. Paths are looked up through libselinux, as the platform labels
// files, its aliases applied. A line that is not one literal path, or a
// folder followed by "/.*", is refused too: the generated modules write no
// other form. Status 2 when a file cannot be read.
#include <selinux/label.h>
#include <selinux/selinux.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A name that no rule of the policy names: the stand-in for a newcomer.
constexpr const char *kNewcomer = "ravk-newcomer-entry";

struct Line {
    std::string expression;
    unsigned mode = 0; // 0: every kind of file
    std::string type;
};

// The type field of an SELinux context (user:role:type:level).
std::string typeOf(const std::string &context) {
    const auto role = context.find(':');
    const auto type = role == std::string::npos ? role : context.find(':', role + 1);
    if (type == std::string::npos)
        return context;
    return context.substr(type + 1, context.find(':', type + 1) - type - 1);
}

std::optional<unsigned> modeOf(const std::string &column) {
    static const std::pair<const char *, unsigned> kinds[] = {
        {"--", S_IFREG}, {"-d", S_IFDIR},  {"-l", S_IFLNK}, {"-c", S_IFCHR},
        {"-b", S_IFBLK}, {"-s", S_IFSOCK}, {"-p", S_IFIFO}};
    for (const auto &[name, mode] : kinds)
        if (column == name)
            return mode;
    return std::nullopt;
}

// The lines of a file-context file: expression, optional kind, context.
// Blank lines and comments are skipped; nothing when a line has another shape.
std::optional<std::vector<Line>> readLines(std::istream &in, std::string &bad) {
    std::vector<Line> lines;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;)
            w.push_back(word);
        if (w.empty() || w.front().front() == '#')
            continue;
        Line line{w.front(), 0, ""};
        if (w.size() == 3) {
            const auto mode = modeOf(w[1]);
            if (!mode) {
                bad = text;
                return std::nullopt;
            }
            line.mode = *mode;
        } else if (w.size() != 2) {
            bad = text;
            return std::nullopt;
        }
        line.type = typeOf(w.back());
        lines.push_back(line);
    }
    return lines;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path that a literal expression matches, with `folder` set when the
// expression is a folder's path followed by "/.*" (what lies below it);
// nothing when the expression matches more than one path otherwise.
std::optional<std::string> literalPath(const std::string &expression, bool &folder) {
    static const std::string meta = ".+*?()[]{}|^$\\";
    folder = false;
    std::string body = expression;
    if (body.size() >= 3 && body.compare(body.size() - 3, 3, "/.*") == 0) {
        folder = true;
        body.resize(body.size() - 3);
    }
    std::string path;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (c != '\\') {
            if (meta.find(c) != std::string::npos)
                return std::nullopt;
            path += c;
            continue;
        }
        if (i + 1 >= body.size())
            return std::nullopt;
        const char next = body[++i];
        if (next == 'x' && i + 2 < body.size() && hexDigit(body[i + 1]) >= 0 &&
            hexDigit(body[i + 2]) >= 0) {
            path += static_cast<char>(hexDigit(body[i + 1]) * 16 + hexDigit(body[i + 2]));
            i += 2;
        } else if (meta.find(next) != std::string::npos) {
            path += next;
        } else {
            return std::nullopt;
        }
    }
    if (folder && path.empty())
        path = "/";
    return path;
}

// `path` printable on one line: control bytes as \xNN.
std::string shown(const std::string &path) {
    std::string out;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string parentOf(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The type that the platform gives `path` of kind `mode`, "" when none.
std::string platformType(selabel_handle *labels, const std::string &path, unsigned mode) {
    char *context = nullptr;
    if (selabel_lookup(labels, &context, path.c_str(), static_cast<int>(mode)) != 0)
        return {};
    std::string type = typeOf(context);
    freecon(context);
    return type;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::cerr
            << "usage: ravk-fccheck <platform file_contexts> <module> <module file contexts>\n";
        return 2;
    }
    const std::string module = argv[2];
    std::ifstream in(argv[3]);
    if (!in) {
        std::cerr << module << ": cannot read its file contexts " << argv[3] << "\n";
        return 2;
    }
    std::string bad;
    const auto lines = readLines(in, bad);
    if (!lines) {
        std::cout << module << ": file-context line of an unknown form: " << shown(bad) << "\n";
        return 1;
    }

    const selinux_opt options[] = {{SELABEL_OPT_PATH, argv[1]}};
    selabel_handle *labels = selabel_open(SELABEL_CTX_FILE, options, 1);
    if (!labels) {
        std::cerr << module << ": cannot load the platform's file contexts " << argv[1] << "\n";
        return 2;
    }

    std::set<std::string> own;
    for (const Line &line : *lines)
        own.insert(line.type);

    int status = 0;
    std::set<std::string> named; // a folder's two lines name it once
    for (const Line &line : *lines) {
        bool below = false;
        const auto path = literalPath(line.expression, below);
        if (!path || path->front() != '/') {
            std::cout << module << ": " << shown(line.expression) << " is not one absolute path\n";
            status = 1;
            continue;
        }
        // What lies below a folder is judged by the folder itself.
        const unsigned mode = below ? S_IFDIR : line.mode;
        const std::string type = platformType(labels, *path, mode);
        const std::string parent = parentOf(*path);
        const std::string newcomer =
            platformType(labels, (parent == "/" ? "" : parent) + "/" + kNewcomer, mode);
        if (type != newcomer && own.count(type) == 0) {
            if (named.insert(*path).second)
                std::cout << module << ": " << shown(*path) << " is "
                          << (type.empty() ? "<<none>>" : type) << " on the platform\n";
            status = 1;
        }
    }
    selabel_close(labels);
    return status;
}
