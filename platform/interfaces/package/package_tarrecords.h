// What a parallel reading of a tar stream keeps of it: the 512-byte records
// that may be entry headers, with what follows extension headers, the
// edges of every decoded block and the end of the stream. A tar reader can
// then walk the header chain over these kept bytes (BlockTarStream),
// skipping the file data it never needs.
#pragma once

#include "package_xzblocks.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace interfaces::detail {

struct KeptRange {
    std::uint64_t start; // offset in the decompressed stream
    std::string bytes;
};

// What decoding a block in parallel left of it: the kept records of its
// output before `decodedTo`. Where decoding paused there (the kept budget
// was spent), `pending` holds the output from there that nothing took yet
// and `reader` the decoder that goes on after it. A block not decoded has
// `decodedTo` at its start; `done` tells that the block decoded completely
// and its check held.
struct BlockOutput {
    std::vector<KeptRange> kept;
    std::uint64_t decodedTo = 0;
    std::string pending;
    std::unique_ptr<XzBlockReader> reader;
    bool done = false;
};

// Collects the kept records of one block of the decompressed stream, fed
// in order. All blocks draw on one byte budget; once it is spent, take()
// refuses, so that a stream full of header look-alikes stays bounded.
class RecordKeeper {
public:
    RecordKeeper(std::uint64_t blockStart, std::uint64_t blockEnd, std::uint64_t streamEnd,
                 std::atomic<std::int64_t> &budget);

    // False when the budget is spent: the record that did not fit and what
    // follows it go to the output's `pending`.
    bool take(const unsigned char *data, std::size_t size);
    // What the keeper holds, as the block's output so far.
    BlockOutput output() &&;

private:
    bool record(std::uint64_t start, const unsigned char *bytes, std::size_t size);

    std::uint64_t pos_;
    const std::uint64_t blockStart_, blockEnd_, streamEnd_;
    std::atomic<std::int64_t> &budget_;
    std::uint64_t keepUntil_ = 0;
    std::string partial_; // a record cut by the end of a decoded piece
    std::string pending_;
    std::vector<KeptRange> ranges_;
};

} // namespace interfaces::detail
