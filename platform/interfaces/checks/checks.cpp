// Input checks of the application's main window.
#include "interfaces.h"

#include "fs_places.h"
#include "sensitive_paths.h"

#include <string_view>

namespace interfaces {

// A vendor name becomes part of SELinux type names ("ravk_<vendor>_<soft>_t")
// and of file names, so it is accepted only when it is 1 to 64 characters
// from [A-Za-z0-9_] (no dots, blanks, slashes or non-ASCII letters).
Value ravk_softname_check_format(const std::string &name) {
    if (name.empty() || name.size() > 64)
        return false;
    for (unsigned char c : name) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

// The backup path is optional: the empty text means none. Otherwise the
// module labels what it names as the product's private data, so it must name
// a place of the product's own, whatever the category:
//   - an absolute path without NUL, line breaks or other control characters,
//     so it cannot leave its place in a file-context line;
//   - normalised: no ".", ".." or empty segment ("//"); only a final "/",
//     which marks a directory, is allowed. A path that is not normalised
//     would give file contexts that match nothing, or climb out of the
//     directory it names;
//   - neither a standard directory ("/", /usr, /etc, /var, /root ...), a
//     language's module tree (/usr/share/php, /usr/share/perl5 ...) nor a
//     shared place or anything inside one (/usr/share/man, /usr/lib/systemd,
//     /proc, /sys, /dev, /run ...), as the package reader judges them;
//   - neither a sensitive resource of the catalogue (MGZYFILE, every
//     platform's rows) nor a directory that holds one. When the catalogue
//     cannot be read, no path can be shown to be free of them, and every
//     path is refused.
Value ravk_protect_dir_format_check(const std::string &path, const std::string & /*category*/) {
    if (path.empty())
        return true;
    if (path.front() != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    const std::string named =
        path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    for (std::size_t start = 1; start <= named.size();) {
        std::size_t end = named.find('/', start);
        if (end == std::string::npos)
            end = named.size();
        const std::string_view segment(named.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        start = end + 1;
    }
    if (detail::isStandardDirectory(named) || detail::isNamespaceTree(named) ||
        detail::inSharedTree(named))
        return false;
    const auto resources = detail::sensitiveResourcePaths();
    if (!resources)
        return false;
    for (const std::string &resource : *resources)
        if (resource == named || resource.rfind(named + "/", 0) == 0)
            return false;
    return true;
}

} // namespace interfaces
