// Reading a chosen package file into the package map.
#include "interfaces.h"
#include "package_deb.h"
#include "package_rpm.h"

#include <new>

namespace interfaces {

// The package is outside input and is read in place: nothing is extracted
// or written, and no outside program runs. Any damage gives no result, as
// does a package too large for the readers' caps; running out of memory on
// the way counts as such damage, too.
std::optional<Value> ravk_get_software_list(const std::string &kind, const std::string &path) {
    try {
        if (kind == "deb")
            return detail::readDebPackage(path);
        if (kind == "rpm")
            return detail::readRpmPackage(path);
    } catch (const std::bad_alloc &) {
    }
    return std::nullopt;
}

} // namespace interfaces
