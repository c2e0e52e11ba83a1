// Reading a Debian binary package (.deb) into the package map.
#pragma once

#include <ravk/values.h>

#include <string>

namespace interfaces::detail {

// How the data member is read. Fastest: a data.tar.xz of several xz
// blocks in parallel (package_xzparallel.h), anything else sequentially.
// Sequential: always in one pass. ParallelOnly: refused where the parallel
// reading does not succeed, saying whether memory ran out; it lets both
// readings be compared.
enum class DebDataReading { Fastest, Sequential, ParallelOnly };

// The package map of the .deb at `path`; throws PackageRefused with the
// reason when the file is not a complete, well-formed Debian binary package
// (see package_map.h for the map and its limits).
ravk::Value readDebPackage(const std::string &path, DebDataReading how = DebDataReading::Fastest);

} // namespace interfaces::detail
