#include "package_xzblocks.h"
#include "package_stream.h"

#include <lzma.h>
#include <unistd.h>

#include <algorithm>

namespace interfaces::detail {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// Index memory: about 16 bytes a block, so even a member of tiny blocks
// stays far below.
constexpr std::uint64_t kMaxIndexMemory = 64u << 20;

// Reads exactly `size` bytes at `at`; false on an error or a short file.
bool readAt(int fd, unsigned char *to, std::size_t size, std::uint64_t at) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, to, size, static_cast<off_t>(at));
        if (n <= 0)
            return false;
        to += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
    return true;
}

struct FiltersFree {
    lzma_filter *filters;
    ~FiltersFree() { lzma_filters_free(filters, nullptr); }
};

// The decoder of the block whose header starts at `at`, set up in `s`, with
// the header's sizes checked against the index; 0 on failure, otherwise
// the header's size.
std::uint32_t startBlock(lzma_stream &s, int fd, std::uint64_t at, const XzBlock &xb,
                         std::uint64_t memoryLimit, std::uint64_t *memory) {
    unsigned char header[LZMA_BLOCK_HEADER_SIZE_MAX];
    if (!readAt(fd, header, 1, at) || header[0] == 0)
        return 0;
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    lzma_block block{};
    block.version = 1;
    block.check = static_cast<lzma_check>(xb.check);
    block.filters = filters;
    block.header_size = lzma_block_header_size_decode(header[0]);
    if (block.header_size > xb.totalSize || !readAt(fd, header, block.header_size, at) ||
        lzma_block_header_decode(&block, nullptr, header) != LZMA_OK)
        return 0;
    const FiltersFree release{filters};
    *memory = lzma_raw_decoder_memusage(filters);
    if (*memory == UINT64_MAX || *memory > memoryLimit ||
        lzma_block_compressed_size(&block, xb.unpaddedSize) != LZMA_OK)
        return 0;
    if (block.uncompressed_size == LZMA_VLI_UNKNOWN)
        block.uncompressed_size = xb.uncompressedSize;
    if (block.uncompressed_size != xb.uncompressedSize || lzma_block_decoder(&s, &block) != LZMA_OK)
        return 0;
    return block.header_size;
}

} // namespace

std::optional<XzLayout> readXzLayout(int fd, std::uint64_t offset, std::uint64_t size) {
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_index *index = nullptr;
    std::optional<XzLayout> layout;
    auto buffer = std::make_unique<unsigned char[]>(kBufferBytes);
    if (lzma_file_info_decoder(&s, &index, kMaxIndexMemory, size) == LZMA_OK) {
        std::uint64_t pos = 0;
        lzma_ret rc = LZMA_OK;
        while (rc == LZMA_OK) {
            if (s.avail_in == 0 && pos < size) {
                const std::size_t n =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, size - pos));
                if (!readAt(fd, buffer.get(), n, offset + pos))
                    break;
                s.next_in = buffer.get();
                s.avail_in = n;
                pos += n;
            }
            rc = lzma_code(&s, pos == size ? LZMA_FINISH : LZMA_RUN);
            if (rc == LZMA_SEEK_NEEDED) {
                pos = s.seek_pos;
                s.avail_in = 0;
                rc = pos <= size ? LZMA_OK : LZMA_DATA_ERROR;
            }
        }
        if (rc == LZMA_STREAM_END && index) {
            layout.emplace();
            layout->uncompressedSize = lzma_index_uncompressed_size(index);
            lzma_index_iter it;
            lzma_index_iter_init(&it, index);
            while (!lzma_index_iter_next(&it, LZMA_INDEX_ITER_BLOCK))
                layout->blocks.push_back({it.block.compressed_file_offset, it.block.unpadded_size,
                                          it.block.total_size, it.block.uncompressed_file_offset,
                                          it.block.uncompressed_size,
                                          static_cast<int>(it.stream.flags->check)});
        }
    }
    lzma_end(&s);
    lzma_index_end(index, nullptr);
    if (layout && !layout->blocks.empty()) {
        lzma_stream probe = LZMA_STREAM_INIT;
        if (!startBlock(probe, fd, offset + layout->blocks[0].fileOffset, layout->blocks[0],
                        kMaxXzMemory, &layout->decoderMemory))
            layout.reset();
        lzma_end(&probe);
    }
    return layout;
}

struct XzBlockDecoder::State {
    lzma_stream s = LZMA_STREAM_INIT;
    unsigned char in[kBufferBytes];
    unsigned char out[kBufferBytes];
    ~State() { lzma_end(&s); }
};

XzBlockDecoder::XzBlockDecoder() : state_(std::make_unique<State>()) {}
XzBlockDecoder::~XzBlockDecoder() = default;

bool XzBlockDecoder::decode(int fd, std::uint64_t offset, const XzBlock &block,
                            std::uint64_t memoryLimit, XzSink &sink) {
    lzma_stream &s = state_->s;
    std::uint64_t memory = 0;
    const std::uint32_t headerSize =
        startBlock(s, fd, offset + block.fileOffset, block, memoryLimit, &memory);
    if (headerSize == 0)
        return false;
    std::uint64_t at = offset + block.fileOffset + headerSize;
    std::uint64_t inLeft = block.totalSize - headerSize;
    std::uint64_t produced = 0;
    s.avail_in = 0;
    for (;;) {
        if (s.avail_in == 0 && inLeft > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, inLeft));
            if (!readAt(fd, state_->in, n, at))
                return false;
            s.next_in = state_->in;
            s.avail_in = n;
            at += n;
            inLeft -= n;
        }
        s.next_out = state_->out;
        s.avail_out = kBufferBytes;
        const lzma_ret rc = lzma_code(&s, inLeft == 0 ? LZMA_FINISH : LZMA_RUN);
        const std::size_t n = kBufferBytes - s.avail_out;
        produced += n;
        if (n > 0 && !sink.take(state_->out, n))
            return false;
        if (rc == LZMA_STREAM_END)
            return inLeft == 0 && s.avail_in == 0 && produced == block.uncompressedSize;
        if (rc != LZMA_OK)
            return false;
    }
}

} // namespace interfaces::detail
