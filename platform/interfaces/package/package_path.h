// The absolute form of a path found inside a package.
#pragma once

#include <string>
#include <string_view>

namespace interfaces::detail {

// Longest path accepted from a package, in bytes.
constexpr std::size_t kMaxPackagePathBytes = 4096;

// "./opt/x", "opt/x/" and "/opt//x" all give "/opt/x"; "." segments and
// empty segments drop out, and the package root gives "/". Throws
// PackageRefused for a path with a ".." segment, a control character (NUL
// and line breaks included), bytes that are not UTF-8, or more than
// kMaxPackagePathBytes bytes: such a path could name something outside the
// place it claims.
std::string absolutePackagePath(std::string_view raw);

} // namespace interfaces::detail
