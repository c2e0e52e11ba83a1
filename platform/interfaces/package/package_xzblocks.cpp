#include "package_xzblocks.h"
#include "package_stream.h"

#include <lzma.h>
#include <unistd.h>

#include <algorithm>

namespace interfaces::detail {

namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// Index memory: about 16 bytes a block, so room for some 200,000 blocks,
// far more than splitting a member pays for; a member of more is read
// sequentially without its index being held.
constexpr std::uint64_t kMaxIndexMemory = 4u << 20;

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

// A block header as liblzma decodes it: the lzma_block and the filter chain
// it names. A block decoder keeps a pointer to the lzma_block until its
// block ends: it reads the check type and writes the sizes and the stored
// check into it. So an object lives as long as the decoder that uses it,
// never moves, and frees the filter options only when the next header
// replaces them or the object goes.
class XzBlockHeader {
public:
    XzBlockHeader() {
        filters_[0].id = LZMA_VLI_UNKNOWN;
        filters_[0].options = nullptr;
    }
    ~XzBlockHeader() { lzma_filters_free(filters_, nullptr); }
    XzBlockHeader(const XzBlockHeader &) = delete;
    XzBlockHeader &operator=(const XzBlockHeader &) = delete;

    // Decodes the header of `xb`, whose first byte is at `at`, and checks its
    // sizes against the index; the header's size, or 0 when it is damaged.
    std::uint32_t read(int fd, std::uint64_t at, const XzBlock &xb);

    lzma_block &block() { return block_; }
    // What a decoder of the filters as the header states them needs, which
    // the decoder cap judges, as it does in the reading in order.
    std::uint64_t statedMemory() const { return stated_; }
    // What this block's decoder needs: an LZMA2 dictionary that holds the
    // whole block is as good as a larger one, since no match reaches back
    // before the block's start.
    std::uint64_t decoderMemory() const { return memory_; }

private:
    lzma_filter filters_[LZMA_FILTERS_MAX + 1];
    lzma_block block_{};
    std::uint64_t stated_ = 0;
    std::uint64_t memory_ = 0;
};

std::uint32_t XzBlockHeader::read(int fd, std::uint64_t at, const XzBlock &xb) {
    lzma_filters_free(filters_, nullptr);
    unsigned char header[LZMA_BLOCK_HEADER_SIZE_MAX];
    if (!readAt(fd, header, 1, at) || header[0] == 0)
        return 0;
    block_ = lzma_block{};
    block_.version = 1;
    block_.check = static_cast<lzma_check>(xb.check);
    block_.filters = filters_;
    block_.header_size = lzma_block_header_size_decode(header[0]);
    if (block_.header_size > xb.totalSize || !readAt(fd, header, block_.header_size, at) ||
        lzma_block_header_decode(&block_, nullptr, header) != LZMA_OK)
        return 0;
    stated_ = lzma_raw_decoder_memusage(filters_);
    if (stated_ == UINT64_MAX || lzma_block_compressed_size(&block_, xb.unpaddedSize) != LZMA_OK)
        return 0;
    if (block_.uncompressed_size == LZMA_VLI_UNKNOWN)
        block_.uncompressed_size = xb.uncompressedSize;
    if (block_.uncompressed_size != xb.uncompressedSize)
        return 0;
    // The decoder fails a block whose output would outgrow the size above,
    // so the dictionary never wraps round and every match finds its bytes.
    for (lzma_filter *f = filters_; f->id != LZMA_VLI_UNKNOWN; ++f)
        if (f->id == LZMA_FILTER_LZMA2) {
            auto &lzma = *static_cast<lzma_options_lzma *>(f->options);
            lzma.dict_size = static_cast<std::uint32_t>(std::max<std::uint64_t>(
                LZMA_DICT_SIZE_MIN, std::min<std::uint64_t>(lzma.dict_size, xb.uncompressedSize)));
        }
    memory_ = lzma_raw_decoder_memusage(filters_);
    return block_.header_size;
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
        // Several streams go to the reading in order, which refuses them.
        if (rc == LZMA_STREAM_END && index && lzma_index_stream_count(index) == 1) {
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
        XzBlockHeader first;
        if (first.read(fd, offset + layout->blocks[0].fileOffset, layout->blocks[0]) == 0 ||
            first.statedMemory() > kMaxXzMemory)
            layout.reset();
        else
            layout->decoderMemory = first.decoderMemory();
    }
    return layout;
}

// The decoder ends before the header it points to is freed.
struct XzBlockReader::State {
    XzBlockHeader header;
    lzma_stream s = LZMA_STREAM_INIT;
    int fd = -1;
    std::uint64_t at = 0;     // of the next input byte in the file
    std::uint64_t inLeft = 0; // input bytes of the block not read yet
    std::uint64_t produced = 0;
    std::uint64_t size = 0; // the block's output as the index states it
    bool ended = false;
    unsigned char in[kBufferBytes];
    unsigned char out[kBufferBytes];
    ~State() { lzma_end(&s); }
};

XzBlockReader::XzBlockReader() : state_(std::make_unique<State>()) {}
XzBlockReader::~XzBlockReader() = default;

XzBlockReader::Outcome XzBlockReader::open(int fd, std::uint64_t offset, const XzBlock &block,
                                           std::uint64_t memoryLimit) {
    State &st = *state_;
    const std::uint32_t headerSize = st.header.read(fd, offset + block.fileOffset, block);
    if (headerSize == 0)
        return Outcome::Damaged;
    if (st.header.statedMemory() > kMaxXzMemory || st.header.decoderMemory() > memoryLimit)
        return Outcome::OverLimit;
    const lzma_ret start = lzma_block_decoder(&st.s, &st.header.block());
    if (start != LZMA_OK)
        return start == LZMA_MEM_ERROR ? Outcome::OutOfMemory : Outcome::Damaged;
    st.fd = fd;
    st.at = offset + block.fileOffset + headerSize;
    st.inLeft = block.totalSize - headerSize;
    st.produced = 0;
    st.size = block.uncompressedSize;
    st.ended = false;
    st.s.avail_in = 0;
    return Outcome::Ready;
}

// Fills the output buffer; the block's last bytes go out only once its
// check has held, so that no reader ever takes output of a damaged block
// for sound.
XzBlockReader::Outcome XzBlockReader::next(const unsigned char *&data, std::size_t &size) {
    State &st = *state_;
    lzma_stream &s = st.s;
    data = st.out;
    size = 0;
    if (st.ended)
        return Outcome::End;
    s.next_out = st.out;
    s.avail_out = kBufferBytes;
    for (;;) {
        if (s.avail_in == 0 && st.inLeft > 0) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, st.inLeft));
            if (!readAt(st.fd, st.in, n, st.at))
                return Outcome::Damaged;
            s.next_in = st.in;
            s.avail_in = n;
            st.at += n;
            st.inLeft -= n;
        }
        const lzma_ret rc = lzma_code(&s, st.inLeft == 0 ? LZMA_FINISH : LZMA_RUN);
        const std::uint64_t produced = st.produced + (kBufferBytes - s.avail_out);
        if (rc == LZMA_STREAM_END) {
            if (st.inLeft != 0 || s.avail_in != 0 || produced != st.size)
                return Outcome::Damaged;
            st.ended = true;
            break;
        }
        if (rc != LZMA_OK)
            return rc == LZMA_MEM_ERROR ? Outcome::OutOfMemory : Outcome::Damaged;
        if (s.avail_out == 0 && produced < st.size)
            break;
    }
    size = kBufferBytes - s.avail_out;
    st.produced += size;
    return st.ended ? Outcome::End : Outcome::Piece;
}

} // namespace interfaces::detail
