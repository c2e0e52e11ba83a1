// Hand-over of the selections and the package descriptor after a build.
#include "interfaces.h"
#include "jsonfile.h"

#include <settings.h>

#include <filesystem>

namespace interfaces {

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
        std::filesystem::create_directories(file.parent_path());
    detail::writeJsonAtomically(file.string(), data);
}

} // namespace interfaces
