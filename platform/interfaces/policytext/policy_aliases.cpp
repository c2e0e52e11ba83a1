// The platform policy's alias tables, read once per process.
#include "policy_aliases.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

namespace interfaces::detail {
namespace {

using Aliases = std::vector<std::pair<std::string, std::string>>;

// The alias table at `file`, in the order libselinux tries it: the last line
// first. Each line holds an alias and the folder it stands for; blank lines
// and "#" comments are skipped. Nothing when the file cannot be opened.
std::optional<Aliases> readAliases(const std::string &file) {
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    Aliases aliases;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string alias, real;
        if (!(words >> alias) || alias.front() == '#' || !(words >> real))
            continue;
        aliases.emplace_back(std::move(alias), std::move(real));
    }
    return Aliases(aliases.rbegin(), aliases.rend());
}

struct Tables {
    Aliases local, distribution;
};

const Tables &tables() {
    static const Tables loaded = [] {
        const std::string base = RAVK_PLATFORM_FILE_CONTEXTS;
        // The local table is optional; the distribution's comes with every
        // policy, and without it no line could be written in the right form.
        auto distribution = readAliases(base + ".subs_dist");
        if (!distribution)
            throw std::runtime_error("cannot read the platform policy's alias table " + base +
                                     ".subs_dist");
        return Tables{readAliases(base + ".subs").value_or(Aliases{}), std::move(*distribution)};
    }();
    return loaded;
}

// `path` with the first alias of `aliases` that names it or a parent of it
// replaced; `path` itself when none does.
std::string substitute(const Aliases &aliases, const std::string &path) {
    for (const auto &[alias, real] : aliases) {
        if (path.compare(0, alias.size(), alias) != 0)
            continue;
        if (path.size() != alias.size() && path[alias.size()] != '/')
            continue;
        // The root as an alias stands for every path below it.
        const std::size_t kept = alias == "/" ? 0 : alias.size();
        return real + path.substr(kept);
    }
    return path;
}

} // namespace

std::string platformPath(const std::string &path) {
    const Tables &t = tables();
    return substitute(t.distribution, substitute(t.local, path));
}

} // namespace interfaces::detail
