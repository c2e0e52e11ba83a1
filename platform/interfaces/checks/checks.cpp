// The vendor-name check of the application's main window.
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

} // namespace interfaces
