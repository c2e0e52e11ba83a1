// Builds the package map (`packinfo`) from what a package reader finds.
#pragma once

#include "package_softdir.h"

#include <ravk/values.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace interfaces::detail {

// Most entries a package may list (files, directories and links together).
// Real packages stay far below: the largest Debian packages hold about
// 100,000 entries.
constexpr std::size_t kMaxPackageEntries = 250000;

enum class EntryKind { Directory, Regular, Other };

// What the map says about the package besides its entries.
struct PackageIdentity {
    std::string name;            // package name
    std::string packageVersion;  // version with Debian revision or rpm release
    std::string softwareVersion; // upstream version alone
    std::string summary;         // one-line description
    std::string source;          // source package name, empty when not stated
};

class PackageMapBuilder {
public:
    // Takes one entry in package order; `mode` holds its permission bits.
    // False when the package must not be read: a path that absolutePackagePath
    // refuses, or more than kMaxPackageEntries entries.
    bool add(std::string_view rawPath, EntryKind kind, unsigned mode);

    // The map, or no result when the name or a version is not acceptable
    // (acceptablePackageField).
    std::optional<ravk::Value> finish(const PackageIdentity &id);

private:
    std::size_t entries_ = 0;
    ravk::Value execFiles_ = ravk::Value::array();
    ravk::Value execNames_ = ravk::Value::array();
    ravk::Value allFiles_ = ravk::Value::array();
    ravk::Value noexecFiles_ = ravk::Value::array();
    SoftdirCollector softdirs_;
};

} // namespace interfaces::detail
