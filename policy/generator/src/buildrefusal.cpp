#include "buildrefusal.h"

#include "lists.h"
#include "tepieces.h"

#include <fcexpression.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace generator {
namespace {

// What the platform's makefile says when the label check cannot run, set
// where the makefile's text is (platform/policybuild/CMakeLists.txt).
const std::string kUnchecked = RAVK_UNCHECKED_PATHS;

bool startsWith(const std::string &s, const std::string &head) {
    return s.compare(0, head.size(), head) == 0;
}

bool endsWith(const std::string &s, const std::string &tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::string> linesOf(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string> &items, const std::string &separator) {
    std::string out;
    for (const std::string &item : items)
        out += (out.empty() ? "" : separator) + item;
    return out;
}

// One cause: what is named, and what the user can do about it.
std::string cause(const std::vector<std::string> &named, const std::string &one,
                  const std::string &several) {
    const bool single = named.size() == 1;
    return (single ? one : several) + ": " + joined(named, ", ") + "; untick " +
           (single ? "it" : "them") + " to let the module build";
}

// The path that a file-context line of this generator names, as the
// platform's check prints it: the expression between m4's quotes read as
// the check reads it. Empty for a line that names no one path.
std::string namedPath(const std::string &line) {
    const std::size_t open = line.find('`');
    const std::size_t close = open == std::string::npos ? open : line.find('\'', open + 1);
    if (close == std::string::npos)
        return {};
    const auto literal = fcexpression::literalPath(line.substr(open + 1, close - open - 1));
    return literal ? fcexpression::shown(literal->path) : std::string();
}

// The platform's check names each path it refuses on a line of its own,
// "<module>: <path><says>", in the form the platform looks it up; each is
// named as the user ticked it, with what the check says of it.
std::string refusedPaths(const std::vector<std::string> &lines, const std::string &module,
                         const std::vector<std::pair<std::string, std::string>> &fcLines,
                         const std::string &separator, const std::string &tail,
                         const std::string &one, const std::string &several) {
    std::map<std::string, std::vector<std::string>> tickedFor;
    for (const auto &[fcLine, tickedPath] : fcLines)
        tickedFor[namedPath(fcLine)].push_back(tickedPath);
    const std::string head = module + ": ";
    std::vector<std::string> named;
    for (const std::string &line : lines) {
        if (!startsWith(line, head) || !endsWith(line, tail))
            continue;
        const std::string body = line.substr(head.size(), line.size() - head.size() - tail.size());
        const std::size_t at = body.rfind(separator);
        if (at == std::string::npos)
            continue;
        const std::string path = body.substr(0, at);
        const auto ticked = tickedFor.find(path);
        for (const std::string &t :
             ticked == tickedFor.end() ? std::vector<std::string>{path} : distinct(ticked->second))
            named.push_back(t + separator + body.substr(at + separator.size()));
    }
    return named.empty() ? std::string() : cause(distinct(named), one, several);
}

// "<module>: <path> is <type> on the platform": a path the platform
// already gives a type of its own.
std::string takenPaths(const std::vector<std::string> &lines, const std::string &module,
                       const std::vector<std::pair<std::string, std::string>> &fcLines) {
    return refusedPaths(lines, module, fcLines, " is ", " on the platform",
                        "a ticked path that the platform types as its own",
                        "ticked paths that the platform types as its own");
}

// "<module>: <path> would be <type>, which the module does not declare": a
// path the module would give another's type.
std::string foreignTypes(const std::vector<std::string> &lines, const std::string &module,
                         const std::vector<std::pair<std::string, std::string>> &fcLines) {
    return refusedPaths(lines, module, fcLines, " would be ", ", which the module does not declare",
                        "a ticked path that the module would give a type it does not declare",
                        "ticked paths that the module would give types it does not declare");
}

// The check could not run (the module's file contexts or the platform's
// could not be read): the record must not suggest the paths were free.
std::string uncheckedPaths(const std::vector<std::string> &lines, const std::string &module) {
    const std::string said = module + ": " + kUnchecked;
    for (const std::string &line : lines)
        if (line == said)
            return "the ticked paths could not be checked against the platform's file contexts "
                   "(make's output above says why)";
    return {};
}

// A ticked sensitive resource: its file as the catalogue names it, and the
// type and class its grant names.
struct Resource {
    std::string file;
    std::string type;
    std::string tclass;
};

std::vector<Resource> tickedResources(const ravk::Value &mgzylabel) {
    std::vector<Resource> out;
    if (!mgzylabel.is_array())
        return out;
    for (const ravk::Value &entry : mgzylabel) {
        if (!entry.is_object())
            continue;
        const auto file = entry.find("mgzy");
        for (const auto &[kind, value] : entry.items())
            if (isRequireKind(kind))
                out.push_back({file == entry.end() ? std::string() : labelText(*file),
                               labelText(value), classOf(kind)});
    }
    return out;
}

// Permissions of one type and class that the build found forbidden.
struct Forbidden {
    std::string type;
    std::string tclass;
    std::vector<std::string> permissions;
};

// The policy's neverallow rules name each rule they refuse: "... violated
// by allow <domain> <type>:<class> { <permission> ... };".
std::vector<Forbidden> forbiddenGrants(const std::vector<std::string> &lines) {
    const std::string marker = "violated by allow ";
    std::vector<Forbidden> out;
    for (const std::string &line : lines) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + marker.size()));
        std::string domain, target, word;
        words >> domain >> target;
        const std::size_t colon = target.find(':');
        if (colon == std::string::npos || !(words >> word) || word != "{")
            continue;
        Forbidden f{target.substr(0, colon), target.substr(colon + 1), {}};
        while (words >> word && word.front() != '}')
            f.permissions.push_back(word);
        out.push_back(f);
    }
    return out;
}

std::string forbiddenResources(const std::vector<std::string> &lines,
                               const std::vector<Resource> &resources) {
    const std::vector<Forbidden> forbidden = forbiddenGrants(lines);
    std::vector<std::string> named;
    std::vector<bool> told(forbidden.size(), false);
    for (const Resource &r : resources) {
        std::vector<std::string> permissions;
        for (std::size_t i = 0; i < forbidden.size(); ++i)
            if (forbidden[i].type == r.type && forbidden[i].tclass == r.tclass) {
                told[i] = true;
                permissions.insert(permissions.end(), forbidden[i].permissions.begin(),
                                   forbidden[i].permissions.end());
            }
        std::sort(permissions.begin(), permissions.end());
        permissions.erase(std::unique(permissions.begin(), permissions.end()), permissions.end());
        if (!permissions.empty())
            named.push_back(r.file + " (" + r.type + ") " + joined(permissions, " "));
    }
    // A refused rule that no ticked resource asked for is named as it stands.
    for (std::size_t i = 0; i < forbidden.size(); ++i)
        if (!told[i])
            named.push_back(forbidden[i].type + ":" + forbidden[i].tclass + " " +
                            joined(forbidden[i].permissions, " "));
    if (named.empty())
        return {};
    return cause(distinct(named),
                 "a ticked sensitive resource whose permission the platform forbids",
                 "ticked sensitive resources whose permissions the platform forbids");
}

// A module that requires a type the policy lacks does not link: "...'s
// global requirements were not met: type/attribute <type>".
std::string missingTypes(const std::vector<std::string> &lines,
                         const std::vector<Resource> &resources) {
    const std::string marker = "requirements were not met: type/attribute ";
    std::vector<std::string> named;
    for (const std::string &line : lines) {
        const std::size_t at = line.find(marker);
        if (at == std::string::npos)
            continue;
        std::istringstream words(line.substr(at + marker.size()));
        std::string type;
        words >> type;
        bool ticked = false;
        for (const Resource &r : resources)
            if (r.type == type) {
                named.push_back(r.file + " (" + type + ")");
                ticked = true;
            }
        if (!ticked)
            named.push_back(type);
    }
    if (named.empty())
        return {};
    return cause(distinct(named), "a ticked sensitive resource whose type the platform lacks",
                 "ticked sensitive resources whose types the platform lacks");
}

} // namespace

std::string refusalCause(const std::string &output, const std::string &module,
                         const std::vector<std::pair<std::string, std::string>> &fcLines,
                         const ravk::Value &mgzylabel) {
    const std::vector<std::string> lines = linesOf(output);
    const std::vector<Resource> resources = tickedResources(mgzylabel);
    std::vector<std::string> causes;
    for (const std::string &c :
         {takenPaths(lines, module, fcLines), foreignTypes(lines, module, fcLines),
          uncheckedPaths(lines, module), forbiddenResources(lines, resources),
          missingTypes(lines, resources)})
        if (!c.empty())
            causes.push_back(c);
    return joined(causes, "; ");
}

} // namespace generator
