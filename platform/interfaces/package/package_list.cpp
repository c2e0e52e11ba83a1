// Reading a chosen package file into the package map.
#include "interfaces.h"
#include "package_deb.h"
#include "package_read.h"
#include "package_refusal.h"
#include "package_rpm.h"
#include "package_text.h"
#include "platform_record.h"

#include <exception>
#include <new>

namespace interfaces {

namespace detail {

ravk::Value readPackage(const std::string &kind, const std::string &path) {
    if (kind == "deb")
        return readDebPackage(path);
    if (kind == "rpm")
        return readRpmPackage(path);
    throw PackageRefused("the package kind " + quote(kind) + " is neither deb nor rpm");
}

} // namespace detail

// The package is outside input and is read in place: nothing is extracted
// or written, and no outside program runs. Any damage gives no result, as
// does a package too large for the readers' caps; running out of memory on
// the way counts as such damage, too, and so does any other fault of the
// reading (a thread that fails, say), which the caller is told as such and
// never meets as an exception. The reason goes to the log first, so the
// caller's own record of the missing map follows it.
std::optional<Value> ravk_get_software_list(const std::string &kind, const std::string &path) {
    std::string why;
    try {
        return detail::readPackage(kind, path);
    } catch (const detail::PackageRefused &refused) {
        why = refused.what();
    } catch (const std::bad_alloc &) {
        why = "reading it needs more memory than there is";
    } catch (const std::exception &fault) {
        why = std::string("its reading failed: ") + fault.what();
    }
    detail::errorRecord("package " + detail::quote(path) + " not read: " + why);
    return std::nullopt;
}

} // namespace interfaces
