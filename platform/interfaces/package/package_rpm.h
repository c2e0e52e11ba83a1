// Reading an rpm package into the package map.
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// The package map of the binary .rpm at `path`; throws PackageRefused with
// the reason when the file is not a complete, well-formed binary rpm
// package (see package_map.h for the map and its limits).
ravk::Value readRpmPackage(const std::string &path);

} // namespace interfaces::detail
