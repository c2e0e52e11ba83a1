#include "earlierpackage.h"

#include "generationlock.h"
#include "packageremoval.h"

#include <interfaces.h>
#include <journal.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace generator {
namespace {

const std::string kPackageDir = "/root/";
const std::string kPackageSuffix = ".secp";

} // namespace

std::string packagePath(const std::string &secpname) {
    return kPackageDir + secpname + kPackageSuffix;
}

std::string removePackage(const std::string &secpname) {
    // A name under which the platform writes no package names none.
    if (!interfaces::ravk_secp_package_name_ok(secpname))
        return {};
    const std::string path = packagePath(secpname);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // unlink: what stands there now goes, and never a folder or what a
    // link points to.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        return "cannot remove the earlier package " + path + ": " + std::strerror(errno);
    journal::log("removed the earlier package " + path);
    return {};
}

std::string withdrawPackage(const std::string &secpname) {
    // Nothing to lock either.
    if (!interfaces::ravk_secp_package_name_ok(secpname))
        return {};
    GenerationLock lock;
    const std::string why = lock.takePackage(packagePath(secpname));
    if (lock.busy()) {
        journal::log("the package " + packagePath(secpname) +
                     " is being made by another generation: it stays");
        return {};
    }
    if (!why.empty())
        return "cannot remove the earlier package " + packagePath(secpname) + ": " + why;
    return removePackage(secpname);
}

} // namespace generator
