// ravk-fccheck: refuses a module whose file contexts take a path that the
// platform's installed policy already gives to the system or to other
// software.
//
//   ravk-fccheck <platform file_contexts> <module> <module's file contexts>
//                <module's CIL form>
//
// Each path is judged by the platform's rule (platformlabels.h): free when
// the platform labels it as any newcomer of the same kind in the same folder
// or already with one of the module's own types (the module installed
// before). The module's own types are those the built module declares, read
// from its CIL form (/usr/libexec/selinux/hll/pp), never those its file
// contexts name: a line "/etc/decoy -- shadow_t" must not make /etc/shadow
// the module's. Each taken path is named on standard output ("<module>:
// /usr/bin/sudo is sudo_exec_t on the platform") and the status is 1. So is
// each path given a type the module does not declare ("<module>:
// /opt/acme/x would be init_exec_t, which the module does not declare"). A
// line that is not one literal path, or a folder followed by "/.*", as
// fcexpression.h reads it, is refused too: the generated modules write no
// other form. Status 2 when a file cannot be read.
#include "fcexpression.h"
#include "platformlabels.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fcexpression::shown;

struct Line {
    std::string expression;
    unsigned mode = 0; // 0: every kind of file
    std::string type;
};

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
        Line line{w.front(), 0, platformlabels::contextType(w.back())};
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
        lines.push_back(line);
    }
    return lines;
}

// The types that the built module declares: a top-level "(type X)" line
// each of its CIL form. The compiled module, not the .te text, in which
// macros declare types unseen and require blocks, comments and unused
// branches name types never declared. A type that the module only requires,
// or that only its file contexts name, is not declared; and a type declared
// elsewhere cannot be declared here too, since linking or installing the
// module beside its owner then fails.
std::set<std::string> declaredTypes(std::istream &cil) {
    static const std::string head = "(type ";
    std::set<std::string> types;
    for (std::string text; std::getline(cil, text);)
        if (text.size() > head.size() + 1 && text.compare(0, head.size(), head) == 0 &&
            text.back() == ')')
            types.insert(text.substr(head.size(), text.size() - head.size() - 1));
    return types;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 5) {
        std::cerr << "usage: ravk-fccheck <platform file_contexts> <module> <module file "
                     "contexts> <module CIL>\n";
        return 2;
    }
    const std::string module = argv[2];
    std::ifstream in(argv[3]);
    if (!in) {
        std::cerr << module << ": cannot read its file contexts " << argv[3] << "\n";
        return 2;
    }
    std::ifstream cil(argv[4]);
    if (!cil) {
        std::cerr << module << ": cannot read its CIL form " << argv[4] << "\n";
        return 2;
    }
    const std::set<std::string> own = declaredTypes(cil);
    std::string bad;
    const auto lines = readLines(in, bad);
    if (!lines) {
        std::cout << module << ": file-context line of an unknown form: " << shown(bad) << "\n";
        return 1;
    }

    std::optional<platformlabels::Labels> labels;
    try {
        labels.emplace(argv[1]);
    } catch (const std::runtime_error &) {
        std::cerr << module << ": cannot load the platform's file contexts " << argv[1] << "\n";
        return 2;
    }

    int status = 0;
    std::set<std::string> named, given; // a folder's two lines name it once
    for (const Line &line : *lines) {
        const auto literal = fcexpression::literalPath(line.expression);
        if (!literal || literal->path.front() != '/') {
            std::cout << module << ": " << shown(line.expression) << " is not one absolute path\n";
            status = 1;
            continue;
        }
        const std::string &path = literal->path;
        // A module hands out only its own types: a platform type on a path
        // of its own (init_exec_t on the product's binary) would give the
        // product another domain's rights.
        if (own.count(line.type) == 0 && given.insert(path + " " + line.type).second) {
            std::cout << module << ": " << shown(path) << " would be " << line.type
                      << ", which the module does not declare\n";
            status = 1;
        }
        // What lies below a folder is judged by the folder itself.
        if (const auto type = labels->takenBy(path, literal->folder ? S_IFDIR : line.mode, own)) {
            if (named.insert(path).second)
                std::cout << module << ": " << shown(path) << " is " << *type
                          << " on the platform\n";
            status = 1;
        }
    }
    return status;
}
