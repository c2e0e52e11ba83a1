// Hand-over of the selections and the package descriptor after a build.
#include "interfaces.h"
#include "jsonfile.h"

#include <settings.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace interfaces {
namespace {

// Creates the missing levels of `folder` with mode 0755, like the tool's
// other folders, whatever the umask of the process that happens to create
// them. Folders that exist are left as they are.
void makeFolders(const std::filesystem::path &folder) {
    std::filesystem::path level;
    for (const auto &segment : folder) {
        level /= segment;
        if (::mkdir(level.c_str(), 0755) == 0) {
            if (::chmod(level.c_str(), 0755) != 0)
                throw std::system_error(errno, std::generic_category(),
                                        "cannot set the mode of " + level.string());
        } else if (errno != EEXIST) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot create " + level.string());
        }
    }
}

} // namespace

// JSONFILE holds one object: "mgzylabel" (the selection list as received),
// then "scontext_dict" (the package descriptor). A selection list that is no
// list, or a descriptor that is no map, is a ravk::TypeError and writes
// nothing.
void ravk_mgzylabel_add_make(const Value &mgzylabel, const Value &scontext_dict) {
    ravk::list(mgzylabel);
    if (!scontext_dict.is_object())
        throw ravk::TypeError("the package descriptor is no map");
    Value data = Value::object();
    data["mgzylabel"] = mgzylabel;
    data["scontext_dict"] = scontext_dict;

    const std::filesystem::path file = settings::JSONFILE();
    if (file.has_parent_path())
        makeFolders(file.parent_path());
    detail::writeJsonAtomically(file.string(), data);
}

} // namespace interfaces
