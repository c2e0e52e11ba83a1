// The entries of a package's data tar, as the package map takes them.
#pragma once

#include "package_map.h"

struct archive;

namespace interfaces::detail {

// Hands every entry header of the open tar reader `tar` to `builder`, in
// archive order; true when the archive ended cleanly after its last entry.
// The entries' data is skipped, never read.
bool readTarEntries(archive *tar, PackageMapBuilder &builder);

} // namespace interfaces::detail
