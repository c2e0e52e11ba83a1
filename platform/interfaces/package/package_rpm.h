// Reading an rpm package into the package map.
#pragma once

#include <ravk/values.h>

#include <optional>
#include <string>

namespace interfaces::detail {

// The package map of the binary .rpm at `path`, or no result when the file
// is not a complete, well-formed binary rpm package (see package_map.h for
// the map and its limits).
std::optional<ravk::Value> readRpmPackage(const std::string &path);

} // namespace interfaces::detail
