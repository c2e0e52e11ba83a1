// Reading a package file into the package map, refusals included.
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// The package map of the package at `path` ("deb" or "rpm" in `kind`);
// throws PackageRefused (package_refusal.h) with the reason when the file
// cannot be read as such a package.
ravk::Value readPackage(const std::string &kind, const std::string &path);

} // namespace interfaces::detail
