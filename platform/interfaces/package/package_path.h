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
// it). Unless the entry is a `folder`, also for a name that ends in "/" or
// "/.", or is ".": the name says folder and the header says otherwise, and
// readers disagree on what it is (dpkg installs a file "x" for "x/", tar
// readers take it for a folder and its data for the next headers, rpm
// lists a file "/usr/bin/" that it cannot install). And for a folder whose
// name ends in "/.": it names the folder above it again, which dpkg
// cannot create from it ("./opt/x/." fails unless /opt/x is there
// already, listed before or on the system). No packager writes these
// names; refusing them keeps one reading of every entry.
std::string absolutePackagePath(std::string_view raw, bool folder);

} // namespace interfaces::detail
