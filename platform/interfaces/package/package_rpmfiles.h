// Whether rpm itself reads the file list of an .rpm.
#pragma once

#include <rpm/header.h>

#include <cstddef>

namespace interfaces::detail {

// Throws PackageRefused unless rpm reads `files` files from the file list
// of the main header `h`, as many as this reader took from it: rpm lists no
// file at all (rpm -qlp: "(contains no files)") when the per-file data it
// needs is missing or of another count, so a package whose files rpm would
// never install must not offer them.
void requireRpmReadsFiles(Header h, std::size_t files);

} // namespace interfaces::detail
