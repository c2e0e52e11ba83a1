// What a parallel reading of a tar stream keeps of it: the 512-byte records
// that may be entry headers, with what follows extension headers, the
// edges of every decoded block and the end of the stream. A tar reader can
// then walk the header chain over these kept bytes alone (KeptTarStream),
// skipping the file data it never needs.
#pragma once

#include "package_xzblocks.h"

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct archive;

namespace interfaces::detail {

struct KeptRange {
    std::uint64_t start; // offset in the decompressed stream
    std::string bytes;
};

// Collects the kept records of one block of the decompressed stream, fed
// in order. All blocks draw on one byte budget; once it is spent, take()
// refuses, so that a stream full of header look-alikes stays bounded.
class RecordKeeper : public XzSink {
public:
    RecordKeeper(std::uint64_t blockStart, std::uint64_t blockEnd, std::uint64_t streamEnd,
                 std::atomic<std::int64_t> &budget);

    bool take(const unsigned char *data, std::size_t size) override;
    std::vector<KeptRange> ranges() && { return std::move(ranges_); }

private:
    bool record(std::uint64_t start, const unsigned char *bytes, std::size_t size);

    std::uint64_t pos_;
    const std::uint64_t blockStart_, blockEnd_, streamEnd_;
    std::atomic<std::int64_t> &budget_;
    std::uint64_t keepUntil_ = 0;
    std::string partial_; // a record cut by the end of a decoded piece
    std::vector<KeptRange> ranges_;
};

// The decompressed stream as a tar reader sees it, served from the kept
// ranges (ascending, not overlapping). Skips move on without data; a read
// where nothing was kept fails, and so does the tar reading.
class KeptTarStream {
public:
    KeptTarStream(std::vector<KeptRange> ranges, std::uint64_t size)
        : ranges_(std::move(ranges)), size_(size) {}

    // Opens the reader `tar` on the stream.
    int openOn(archive *tar);

    ssize_t read(const void **data);
    std::int64_t skip(std::int64_t request);

private:
    std::vector<KeptRange> ranges_;
    std::uint64_t size_;
    std::uint64_t pos_ = 0;
};

} // namespace interfaces::detail
