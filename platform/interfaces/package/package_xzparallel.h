// Reading the entries of a data.tar.xz that multi-threaded xz wrote in
// several blocks: the blocks are decoded side by side, each keeping only
// the records that may be tar headers, and the tar reader then walks the
// header chain over the kept records. The entries, their order and every
// rule applied to them are those of the sequential reading. Where the
// parallel decoding stops short (its kept budget is spent, or a block's
// decoder needs more memory than the first one's), the walk goes on in
// order from where each block's decoding stopped; where it needs bytes
// that were not kept, their block is decoded again. No block already
// decoded is decoded again otherwise.
#pragma once

#include "package_map.h"

#include <cstddef>
#include <cstdint>

namespace interfaces::detail {

// What the parallel reading came to: Unsuited is told before any block is
// decoded, where the layout does not suit it (one block, blocks too small,
// several xz streams); OutOfMemory where an allocation was refused (a
// decoder's, LZMA_MEM_ERROR, or any other, std::bad_alloc), which the
// machine's free memory decides, not the member. Any other fault of the
// reading is thrown as it is.
enum class ParallelXz { Read, Unsuited, OutOfMemory };

// Feeds the entries of the xz member of `size` bytes at `offset` in `fd` to
// `builder`; Read when they were all read and the whole member is sound.
// Throws PackageRefused where the member is unsound, with the cause the
// sequential reading gives. Otherwise `builder` is left in an unknown
// state, and nothing is said about the member: only the sequential
// reading can judge it.
ParallelXz readXzTarInParallel(int fd, std::uint64_t offset, std::uint64_t size,
                               PackageMapBuilder &builder);

#ifdef RAVK_XZ_WORKER_SEAM
// A test build lets the test, which defines it, inject a fault into the
// workers: a worker calls it as it starts on the block `block`.
void xzWorkerSeam(std::size_t block);
#endif

} // namespace interfaces::detail
