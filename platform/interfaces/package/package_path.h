// The absolute form of a path found inside a package.
#pragma once

#include <string>
#include <string_view>

namespace interfaces::detail {

// Longest path accepted from a package, in bytes.
constexpr std::size_t kMaxPackagePathBytes = 4096;

// "./opt/x", "opt/x/" and "/opt//x" all give "/opt/x"; "." segments and
// empty segments drop out, as the file system reads them, and the package
// root gives "/". Throws PackageRefused for a path with a ".." segment, a
// control character (NUL and line breaks included), bytes that are not
// UTF-8, or more than kMaxPackagePathBytes bytes: such a path could name
// something outside the place it claims; for an empty name (dpkg fails on
// it). Unless the entry is a `folder`,
// also for a name that ends in "/" or "/.", or is empty or ".": it names a
// folder, which no installer replaces with a file (dpkg fails on it, rpm
// lists a file "/usr/bin/" that cannot be installed); and for a folder
// whose name ends in "/." (dpkg fails on it).
std::string absolutePackagePath(std::string_view raw, bool folder);

} // namespace interfaces::detail
