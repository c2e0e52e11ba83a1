// Reading the entries of a data.tar.xz that multi-threaded xz wrote in
// several blocks: the blocks are decoded side by side, each keeping only
// the records that may be tar headers, and the tar reader then walks the
// header chain over the kept records. The entries, their order and every
// rule applied to them are those of the sequential reading; whenever the
// chain needs bytes that were not kept, or anything else is unusual, the
// answer is "not read" and the caller reads the member sequentially.
#pragma once

#include "package_map.h"

#include <cstdint>

namespace interfaces::detail {

// Feeds the entries of the xz member of `size` bytes at `offset` in `fd` to
// `builder`; true when they were all read and the whole member is sound.
// Throws PackageRefused where the member is unsound whatever the reading:
// its index states a bomb (package_stream.h), a block is damaged, or more
// than the tar tail follows the archive. False leaves `builder` in an
// unknown state and says nothing about the member: only the sequential
// reading can judge it. It is given before any block is decoded where the
// layout does not suit a parallel reading (one block, or blocks too small).
bool readXzTarInParallel(int fd, std::uint64_t offset, std::uint64_t size,
                         PackageMapBuilder &builder);

} // namespace interfaces::detail
