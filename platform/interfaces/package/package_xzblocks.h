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
    std::uint64_t decoderMemory; // what the first block's decoder needs, as XzBlockReader sizes it
};

// The layout of the member of `size` bytes at `offset` in `fd`, or no
// result when it is not a complete, well-formed xz file of one stream
// (stream padding may follow it).
std::optional<XzLayout> readXzLayout(int fd, std::uint64_t offset, std::uint64_t size);

// Decodes blocks one at a time with small buffers, handing out the output
// piece by piece; the decoder's memory is reused from block to block.
class XzBlockReader {
public:
    XzBlockReader();
    ~XzBlockReader();
    XzBlockReader(const XzBlockReader &) = delete;
    XzBlockReader &operator=(const XzBlockReader &) = delete;

    // Ready: the block's output may be read. Piece: a piece of it, more to
    // come. End: its last piece (maybe empty); the block decoded
    // completely, its sizes match the index and its check holds. Damaged:
    // it does not, or cannot be read. OverLimit: the block's decoder would
    // need more than the memory limit, or its header asks for more than the
    // decoder cap (kMaxXzMemory) allows. Its decoder's dictionary is never
    // larger than the block's output.
    enum class Outcome { Ready, Piece, End, Damaged, OverLimit, OutOfMemory };

    // Starts on `block` of the member at `offset` in `fd`.
    Outcome open(int fd, std::uint64_t offset, const XzBlock &block, std::uint64_t memoryLimit);
    // The next piece in `data` and `size`, valid until the next call.
    Outcome next(const unsigned char *&data, std::size_t &size);

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace interfaces::detail
