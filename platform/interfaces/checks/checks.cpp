// Input checks of the application's main window.
#include "interfaces.h"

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

// The backup path is optional: the empty text means none. Otherwise it must
// be an absolute path without a ".." segment and without NUL, line breaks or
// other control characters, so it can neither leave its place in a
// file-context line nor climb out of the directory it names. The category
// does not change the rule.
Value ravk_protect_dir_format_check(const std::string &path, const std::string & /*category*/) {
    if (path.empty())
        return true;
    if (path.front() != '/')
        return false;
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace interfaces
