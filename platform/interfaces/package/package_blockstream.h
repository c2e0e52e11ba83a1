// The decompressed xz member as a tar reader sees it after the blocks were
// decoded in parallel: served from the records kept of each block where
// they hold the bytes asked for, and otherwise from the block's decoder,
// which goes on where it paused or, for a block not decoded yet, starts.
// Blocks are finished in order, as a sequential reading would. Where the
// tar reader needs bytes of a decoded block that were not kept, that block
// alone is decoded again. Skips move on without data.
#pragma once

#include "package_paxcheck.h"
#include "package_tarrecords.h"
#include "package_xzblocks.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct archive;

namespace interfaces::detail {

class BlockTarStream {
public:
    // `outputs` holds one entry for each block of `layout`.
    BlockTarStream(int fd, std::uint64_t offset, const XzLayout &layout,
                   std::vector<BlockOutput> outputs);

    // Opens the reader `tar` on the stream. When the stream fails, the
    // reader's error text (tarFailure) is the cause, also in failure().
    int openOn(archive *tar);

    ssize_t read(const void **data);
    std::int64_t skip(std::int64_t request);
    const std::string &failure() const { return failure_; }
    // Whether the failure is a refused allocation, which says nothing about
    // the member.
    bool outOfMemory() const { return outOfMemory_; }

    // Sees every piece the reader is given (TarEntries).
    PaxHeaderCheck &headerCheck() { return check_; }

    // Decodes what no reading decoded yet, so that every block was decoded
    // and checked; false when one fails, failure() telling why.
    bool finish();

private:
    bool decodeTo(std::size_t block, std::uint64_t until, const unsigned char *&piece,
                  std::size_t &size);
    bool finishBefore(std::size_t block);
    ssize_t handOut(const void **data, const unsigned char *piece, std::size_t size);
    bool fail(std::string why);
    bool fail(XzBlockReader::Outcome outcome);

    const int fd_;
    const std::uint64_t offset_;
    const XzLayout &layout_;
    std::vector<BlockOutput> outputs_;
    std::uint64_t pos_ = 0;
    std::size_t finished_ = 0;             // the blocks before it decoded completely
    std::string served_;                   // a paused block's pending output, handed out last
    std::unique_ptr<XzBlockReader> spent_; // holds the last piece a decoder gave
    std::string failure_;
    bool outOfMemory_ = false;
    PaxHeaderCheck check_;
};

} // namespace interfaces::detail
