// Reading a Debian binary package (.deb) into the package map.
#pragma once

#include <ravk/values.h>

#include <optional>
#include <string>

namespace interfaces::detail {

// The package map of the .deb at `path`, or no result when the file is not
// a complete, well-formed Debian binary package (see package_map.h for the
// map and its limits).
std::optional<ravk::Value> readDebPackage(const std::string &path);

} // namespace interfaces::detail
