// The blocks of an xz member that lies in place in a package file, found
// through the streams' indexes, and the decoding of one block on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace interfaces::detail {

struct XzBlock {
    std::uint64_t fileOffset;         // of the block header, from the member start
    std::uint64_t unpaddedSize;       // as the index states it
    std::uint64_t totalSize;          // with padding and check
    std::uint64_t uncompressedOffset; // from the start of the decompressed data
    std::uint64_t uncompressedSize;
    int check; // the stream's integrity check (lzma_check)
};

struct XzLayout {
    std::vector<XzBlock> blocks;
    std::uint64_t uncompressedSize;
    std::uint64_t decoderMemory; // what the first block's decoder needs
};

// The layout of the member of `size` bytes at `offset` in `fd`, or no
// result when it is not a complete, well-formed xz file (one or more
// streams with stream padding, as a concatenated stream decoder accepts).
std::optional<XzLayout> readXzLayout(int fd, std::uint64_t offset, std::uint64_t size);

// Takes a block's decompressed data piece by piece; false stops decoding.
class XzSink {
public:
    virtual ~XzSink() = default;
    virtual bool take(const unsigned char *data, std::size_t size) = 0;
};

// Decodes blocks one at a time with small buffers; the decoder's memory is
// reused from block to block.
class XzBlockDecoder {
public:
    XzBlockDecoder();
    ~XzBlockDecoder();
    XzBlockDecoder(const XzBlockDecoder &) = delete;
    XzBlockDecoder &operator=(const XzBlockDecoder &) = delete;

    // Decoded: the block decoded completely, its sizes match the index and
    // its check holds. Damaged: it does not, or cannot be read. Declined:
    // the sink refused, or the block's decoder would need more than the
    // memory limit; that says nothing about the block.
    enum class Outcome { Decoded, Damaged, Declined };

    // Streams `block` of the member at `offset` into `sink`.
    Outcome decode(int fd, std::uint64_t offset, const XzBlock &block, std::uint64_t memoryLimit,
                   XzSink &sink);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace interfaces::detail
