#include "buildrefusal.h"

#include "lists.h"
#include "tepieces.h"

#include <rulepatterns.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace generator {
namespace {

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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The path that a file-context line of this generator names, as the
// platform's check prints it: the literal expression between m4's quotes
// read back (a "\xNN" escape is that byte, a backslash takes the next
// character as it stands), a folder without the "/.*" of what lies below
// it, and control bytes shown as "\xNN".
std::string namedPath(const std::string &line) {
    const std::size_t open = line.find('`');
    const std::size_t close = open == std::string::npos ? open : line.find('\'', open + 1);
    if (close == std::string::npos)
        return {};
    std::string expression = line.substr(open + 1, close - open - 1);
    const bool folder = endsWith(expression, "/.*");
    if (folder)
        expression.resize(expression.size() - 3);
    std::string path;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        char c = expression[i];
        if (c == '\\' && i + 1 < expression.size()) {
            c = expression[++i];
            if (c == 'x' && i + 2 < expression.size() && hexValue(expression[i + 1]) >= 0 &&
                hexValue(expression[i + 2]) >= 0) {
                c = static_cast<char>(hexValue(expression[i + 1]) * 16 +
                                      hexValue(expression[i + 2]));
                i += 2;
            }
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            path += hex;
        } else {
            path += c;
        }
    }
    return folder && path.empty() ? "/" : path;
}

// The platform's check names each path it refuses on a line of its own:
// "<module>: <path> is <type> on the platform".
std::string takenPaths(const std::vector<std::string> &lines, const std::string &module,
                       const std::vector<std::pair<std::string, std::string>> &fcLines) {
    std::map<std::string, std::vector<std::string>> tickedFor;
    for (const auto &[fcLine, tickedPath] : fcLines)
        tickedFor[namedPath(fcLine)].push_back(tickedPath);
    const std::string head = module + ": ";
    const std::string tail = " on the platform";
    std::vector<std::string> named;
    for (const std::string &line : lines) {
        if (!startsWith(line, head) || !endsWith(line, tail))
            continue;
        const std::string body = line.substr(head.size(), line.size() - head.size() - tail.size());
        const std::size_t is = body.rfind(" is ");
        if (is == std::string::npos)
            continue;
        const std::string path = body.substr(0, is);
        const auto ticked = tickedFor.find(path);
        for (const std::string &t :
             ticked == tickedFor.end() ? std::vector<std::string>{path} : distinct(ticked->second))
            named.push_back(t + " is " + body.substr(is + 4));
    }
    if (named.empty())
        return {};
    return cause(distinct(named), "a ticked path that the platform types as its own",
                 "ticked paths that the platform types as its own");
}

// A ticked sensitive resource: its file as the catalogue names it, and the
// type and class its grant names.
struct Resource {
    std::string file;
    std::string type;
    std::string tclass;
};

// The class of a resource kind, as the grants write it: directories and
// files through rules of their own, the other kinds by the class table.
std::string classOf(const std::string &kind) {
    if (kind == "目录")
        return "dir";
    if (kind == "文件")
        return "file";
    const ravk::Value &classes = rulepatterns::te_rules_policy_class_dict;
    return classes.contains(kind) ? labelText(classes.at(kind)) : std::string();
}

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
         {takenPaths(lines, module, fcLines), forbiddenResources(lines, resources),
          missingTypes(lines, resources)})
        if (!c.empty())
            causes.push_back(c);
    return joined(causes, "; ");
}

} // namespace generator
