// The software name of a package, as its package map states it.
#include "interfaces.h"

namespace interfaces {

std::optional<std::string> ravk_get_software_name(const std::string &kind,
                                                  const std::string &path) {
    const std::optional<Value> packinfo = ravk_get_software_list(kind, path);
    if (!packinfo)
        return std::nullopt;
    return ravk::text(ravk::at(*packinfo, "software_ver").at(0));
}

} // namespace interfaces
