// The policy's alias tables, read and applied as libselinux's file-context
// labeling does (selabel_subs_init, selabel_sub).
#include "policy_aliases.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace interfaces::detail {
namespace {

// libselinux reads a table with fgets into a buffer of 1023 bytes: a line
// longer than 1022 bytes comes in pieces, each read as a line of its own.
constexpr std::size_t kPieceBytes = 1022;

// isspace in the C locale.
bool blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The alias of one piece of a table, if it holds one: blanks, a first word
// (a comment when it starts with "#"), blanks, a second word; whatever
// follows is ignored, and a piece without a second word holds no alias.
// Words end at a blank or a NUL byte, and the second is looked for past the
// byte that ends the first, a NUL among them. When the first word ends the
// piece, libselinux reads the second from whatever its buffer still holds of
// earlier lines: such a table is refused.
std::optional<std::pair<std::string, std::string>> aliasOf(const std::string &piece,
                                                           const std::string &file) {
    const auto at = [&piece](std::size_t i) { return i < piece.size() ? piece[i] : '\0'; };
    std::size_t i = 0;
    while (at(i) != '\0' && blank(at(i)))
        ++i;
    if (at(i) == '#')
        return std::nullopt;
    const std::size_t aliasStart = i;
    while (at(i) != '\0' && !blank(at(i)))
        ++i;
    if (i == aliasStart)
        return std::nullopt;
    std::string alias = piece.substr(aliasStart, i - aliasStart);
    if (i == piece.size())
        throw std::runtime_error("cannot read the alias table " + file +
                                 " as libselinux does: a line ends after the one word \"" + alias +
                                 "\" without a line feed, and libselinux reads on past its end");
    ++i;
    while (at(i) != '\0' && blank(at(i)))
        ++i;
    const std::size_t realStart = i;
    while (at(i) != '\0' && !blank(at(i)))
        ++i;
    if (i == realStart)
        return std::nullopt;
    return std::make_pair(std::move(alias), piece.substr(realStart, i - realStart));
}

// The alias table at `file`; nothing when the file cannot be opened.
std::optional<Aliases> readAliases(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Aliases aliases;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t feed = text.find('\n', start);
        const std::size_t end =
            std::min(start + kPieceBytes, feed == std::string::npos ? text.size() : feed + 1);
        if (auto alias = aliasOf(text.substr(start, end - start), file))
            aliases.push_back(std::move(*alias));
        start = end;
    }
    return Aliases(aliases.rbegin(), aliases.rend());
}

// `path` with the first alias of `aliases` that is `path` or names a parent
// of it replaced; `path` itself when none does. An alias "/" is therefore
// the root alone; below a target "/" the rest keeps one "/" (/foo/bar under
// "/foo /" is /bar).
std::string substitute(const Aliases &aliases, const std::string &path) {
    for (const auto &[alias, real] : aliases) {
        if (path.compare(0, alias.size(), alias) != 0)
            continue;
        if (path.size() == alias.size())
            return real;
        if (path[alias.size()] != '/')
            continue;
        return (real == "/" ? std::string() : real) + path.substr(alias.size());
    }
    return path;
}

} // namespace

AliasTables readAliasTables(const std::string &fileContexts) {
    // The local table is optional; the distribution's comes with every
    // policy, and without it no line could be written in the right form.
    auto distribution = readAliases(fileContexts + ".subs_dist");
    if (!distribution)
        throw std::runtime_error("cannot read the platform policy's alias table " + fileContexts +
                                 ".subs_dist");
    return AliasTables{readAliases(fileContexts + ".subs").value_or(Aliases{}),
                       std::move(*distribution)};
}

std::string platformPath(const AliasTables &tables, const std::string &path) {
    return substitute(tables.distribution, substitute(tables.local, path));
}

std::string platformPath(const std::string &path) {
    static const AliasTables platform = readAliasTables(RAVK_PLATFORM_FILE_CONTEXTS);
    return platformPath(platform, path);
}

} // namespace interfaces::detail
