#include "package_blockstream.h"
#include "package_readcallback.h"
#include "package_stream.h"

#include <archive.h>

#include <algorithm>
#include <new>

namespace interfaces::detail {

namespace {

la_int64_t skipCallback(archive *, void *client, la_int64_t request) {
    return static_cast<BlockTarStream *>(client)->skip(request);
}

} // namespace

BlockTarStream::BlockTarStream(int fd, std::uint64_t offset, const XzLayout &layout,
                               std::vector<BlockOutput> outputs)
    : fd_(fd), offset_(offset), layout_(layout), outputs_(std::move(outputs)) {}

int BlockTarStream::openOn(archive *tar) {
    return archive_read_open2(tar, this, nullptr, readStreamCallback<BlockTarStream>, skipCallback,
                              nullptr);
}

bool BlockTarStream::fail(std::string why) {
    if (failure_.empty())
        failure_ = std::move(why);
    return false;
}

bool BlockTarStream::fail(XzBlockReader::Outcome outcome) {
    switch (outcome) {
    case XzBlockReader::Outcome::OverLimit:
        return fail(xzOverMemoryCap());
    case XzBlockReader::Outcome::OutOfMemory:
        outOfMemory_ = failure_.empty();
        return fail(xzOutOfMemory());
    default:
        return fail(xzDamaged());
    }
}

// Decodes block `i` on from where its decoding stopped until the output
// passes `until` or the block ends: `piece` and `size` then hold the last
// piece, which ends at the block's `decodedTo`.
bool BlockTarStream::decodeTo(std::size_t i, std::uint64_t until, const unsigned char *&piece,
                              std::size_t &size) {
    BlockOutput &out = outputs_[i];
    size = 0;
    if (!out.pending.empty()) {
        served_ = std::move(out.pending);
        out.pending.clear();
        piece = reinterpret_cast<const unsigned char *>(served_.data());
        size = served_.size();
        out.decodedTo += size;
    }
    while (!out.done && out.decodedTo <= until) {
        if (!out.reader) {
            // A spent decoder whose last piece no reader holds keeps its memory
            // for the next block.
            try {
                out.reader = spent_ ? std::move(spent_) : std::make_unique<XzBlockReader>();
            } catch (const std::bad_alloc &) {
                return fail(XzBlockReader::Outcome::OutOfMemory);
            }
            const auto opened = out.reader->open(fd_, offset_, layout_.blocks[i], kMaxXzMemory);
            if (opened != XzBlockReader::Outcome::Ready)
                return fail(opened);
        }
        const auto outcome = out.reader->next(piece, size);
        if (outcome != XzBlockReader::Outcome::Piece && outcome != XzBlockReader::Outcome::End)
            return fail(outcome);
        out.decodedTo += size;
        if (outcome == XzBlockReader::Outcome::End) {
            out.done = true;
            spent_ = std::move(out.reader);
        }
    }
    return true;
}

// Lets the header check see the piece at pos_ before the reader gets it.
ssize_t BlockTarStream::handOut(const void **data, const unsigned char *piece, std::size_t size) {
    if (!check_.take(pos_, piece, size)) {
        fail(check_.failure());
        return -1;
    }
    *data = piece;
    pos_ += size;
    return static_cast<ssize_t>(size);
}

ssize_t BlockTarStream::read(const void **data) {
    spent_.reset(); // the reader is done with the last piece it was given
    if (!failure_.empty())
        return -1;
    if (pos_ >= layout_.uncompressedSize)
        return 0;
    const auto &blocks = layout_.blocks;
    const auto after = std::upper_bound(
        blocks.begin(), blocks.end(), pos_,
        [](std::uint64_t at, const XzBlock &b) { return at < b.uncompressedOffset; });
    const std::size_t i = static_cast<std::size_t>(after - blocks.begin()) - 1;
    // The blocks the reader skipped past are decoded to their ends first,
    // in order, so that one decoder at most goes on at a time.
    if (!finishBefore(i))
        return -1;
    BlockOutput &out = outputs_[i];
    if (pos_ < out.decodedTo) {
        const auto range =
            std::upper_bound(out.kept.begin(), out.kept.end(), pos_,
                             [](std::uint64_t at, const KeptRange &r) { return at < r.start; });
        if (range != out.kept.begin() && pos_ < range[-1].start + range[-1].bytes.size()) {
            const KeptRange &r = range[-1];
            const std::uint64_t n =
                std::min<std::uint64_t>(r.start + r.bytes.size() - pos_, kMaxTarPiece);
            return handOut(
                data, reinterpret_cast<const unsigned char *>(r.bytes.data() + (pos_ - r.start)),
                static_cast<std::size_t>(n));
        }
        // Bytes the parallel decoding did not keep: the block is decoded
        // again from its start.
        out = BlockOutput{};
        out.decodedTo = blocks[i].uncompressedOffset;
    }
    const unsigned char *piece = nullptr;
    std::size_t size = 0;
    if (!decodeTo(i, pos_, piece, size))
        return -1;
    // A decoded piece (at most one output buffer of the decoder) goes out
    // whole, so that pos_ comes to decodedTo.
    return handOut(data, piece + (pos_ - (out.decodedTo - size)),
                   static_cast<std::size_t>(out.decodedTo - pos_));
}

std::int64_t BlockTarStream::skip(std::int64_t request) {
    const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(request),
                                                    layout_.uncompressedSize - pos_);
    pos_ += n;
    return static_cast<std::int64_t>(n);
}

bool BlockTarStream::finishBefore(std::size_t block) {
    const unsigned char *piece = nullptr;
    std::size_t size = 0;
    for (; finished_ < block; ++finished_)
        if (!decodeTo(finished_, UINT64_MAX, piece, size))
            return false;
    return true;
}

bool BlockTarStream::finish() {
    return finishBefore(outputs_.size());
}

} // namespace interfaces::detail
