// The entries of a package's data tar, as the package map takes them.
#pragma once

#include "package_map.h"

#include <string>

struct archive;

namespace interfaces::detail {

// Hands every entry header of the open tar reader `tar` to `builder`, in
// archive order, up to the clean end of the archive. Throws PackageRefused
// when an entry is refused or the archive is damaged (tarFailure). The
// entries' data is skipped, never read.
void readTarEntries(archive *tar, PackageMapBuilder &builder);

// The reason a libarchive reader `a` stopped: its error text, which a read
// callback of ours sets to the cause it found (package_stream.h).
std::string tarFailure(archive *a);

} // namespace interfaces::detail
