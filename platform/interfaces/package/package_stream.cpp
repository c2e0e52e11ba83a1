/*
 * Decompresses one ar member while libarchive reads it. The constructor picks a Codec by
 * compression, and refill() pulls the member's raw blocks from the outer reader. read(), which the
 * inner reader calls through the callback openOn() registers, feeds those blocks to the codec and
 * hands on each decoded piece of at most kOutBytes. Every piece passes handOut(), which counts it
 * against the expansion cap and shows it to the header check before the reader sees it. The first
 * failure is kept and makes every later read return -1, and drain() reads what follows the tar
 * archive.
 */
#include "package_stream.h"
#include "package_inflate.h"
#include "package_readcallback.h"
#include "package_refusal.h"
#include "package_xzdecoder.h"

#include <archive.h>
#include <bzlib.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace interfaces::detail {

namespace {

// Each decoding step fills at most one piece for the reader.
constexpr std::size_t kOutBytes = kMaxTarPiece;
// The decode buffer is exactly one tar piece, so it must hold at least what the gzip inflater
// needs to write in one call; a smaller kMaxTarPiece stops the build here.
static_assert(kOutBytes >= GzipInflater::kMinOut);

// More asks for another call, with fresh input once the current block is used up.
enum class Step { More, End, Error };

} // namespace

// A decompressor: takes what it can of `in`, writes at most `outLen` bytes.
// End means the input so far forms a complete member (one stream and what
// may follow it, or gzip members); after Error, why() tells what is wrong
// with the data.
class MemberStream::Codec {
public:
    virtual ~Codec() = default;
    virtual Step decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                        unsigned char *out, std::size_t outLen, std::size_t &produced,
                        bool finish) = 0;
    const std::string &why() const { return why_; }

protected:
    // Stores the cause and returns Error, so that a codec can end with return error(...); why()
    // keeps the last cause given.
    Step error(std::string why) {
        why_ = std::move(why);
        return Step::Error;
    }

private:
    std::string why_;
};

namespace {

// gzip members, one after another, as the installer reads them.
class GzipCodec : public MemberStream::Codec {
public:
    Step decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                unsigned char *out, std::size_t outLen, std::size_t &produced,
                bool finish) override {
        // The inflater's results map one to one; only its Error falls through, to be prefixed with
        // the format.
        switch (inflater_.decode(in, inLen, consumed, out, outLen, produced, finish)) {
        case GzipInflater::Result::More:
            return Step::More;
        case GzipInflater::Result::End:
            return Step::End;
        case GzipInflater::Result::Error:
            break;
        }
        return error(std::string("the gzip data is damaged: ") + inflater_.why());
    }

private:
    GzipInflater inflater_;
};

std::string damaged(std::string_view format) {
    return "the " + std::string(format) + " data is damaged";
}

std::string overMemoryCap(std::string_view format) {
    return "the " + std::string(format) + " data needs more than " +
           std::to_string(kMaxXzMemory >> 20) + " MiB of memory to decode";
}

std::string outOfMemory(std::string_view format) {
    return "the " + std::string(format) + " decoder is out of memory";
}

// More after the first stream (or frame) of a member, which dpkg leaves.
std::string moreThanTheFirst(std::string_view format, std::string_view unit) {
    return "more data follows its first " + std::string(format) + " " + std::string(unit) +
           "; the installer reads only that " + std::string(unit);
}

// Maps a liblzma result to its refusal; every code not listed, the data errors among them, reads
// as damaged data.
std::string lzmaFailure(lzma_ret rc, std::string_view format) {
    switch (rc) {
    case LZMA_MEMLIMIT_ERROR:
        return overMemoryCap(format);
    case LZMA_FORMAT_ERROR:
        return "the member is no " + std::string(format) + " data";
    case LZMA_OPTIONS_ERROR:
        return "the " + std::string(format) + " data uses options that are not supported";
    case LZMA_BUF_ERROR:
        return "the " + std::string(format) + " data ends early";
    case LZMA_MEM_ERROR:
        return outOfMemory(format);
    default:
        return damaged(format);
    }
}

// One xz stream, then stream padding (zero bytes, four at a time), or one
// lzma stream, through the thread's kept decoder.
class LzmaCodec : public MemberStream::Codec {
public:
    // Both decoders refuse, rather than allocate, more than kMaxXzMemory, and the xz one is given
    // no flags. A decoder that fails to start only leaves ok_ false, and the first decode()
    // reports it.
    explicit LzmaCodec(Compression compression) : xz_(compression == Compression::Xz) {
        ok_ = (xz_ ? lzma_stream_decoder(&s_, kMaxXzMemory, 0)
                   : lzma_alone_decoder(&s_, kMaxXzMemory)) == LZMA_OK;
    }
    Step decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                unsigned char *out, std::size_t outLen, std::size_t &produced,
                bool finish) override {
        if (!ok_)
            return error("the " + std::string(format()) + " decoder cannot start");
        // Once the stream has ended, liblzma is not called again: what comes after is only checked
        // as padding.
        if (ended_)
            return afterStream(in, inLen, consumed, finish);
        s_.next_in = in;
        s_.avail_in = inLen;
        s_.next_out = out;
        s_.avail_out = outLen;
        // finish is set once the member's input has ended, so that with LZMA_FINISH liblzma knows
        // no more input follows.
        const lzma_ret rc = lzma_code(&s_, finish ? LZMA_FINISH : LZMA_RUN);
        // consumed and produced are what liblzma took from the counts it was given.
        consumed = inLen - s_.avail_in;
        produced = outLen - s_.avail_out;
        // ended_ routes every later call to afterStream().
        if (rc == LZMA_STREAM_END) {
            ended_ = true;
            return Step::End;
        }
        return rc == LZMA_OK ? Step::More : error(lzmaFailure(rc, format()));
    }

private:
    const char *format() const { return xz_ ? "xz" : "lzma"; }

    Step afterStream(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                     bool finish) {
        const auto nonZero = [](unsigned char c) { return c != 0; };
        // For xz every leading zero byte is padding and is taken; for lzma none is, so any byte
        // after the stream is refused. With 6 zeros so far padding_ is 6 and 6 % 4 is 2, so the
        // codec waits for more and fails if input ends there; two more zeros make 8 and End.
        consumed = xz_ ? static_cast<std::size_t>(std::find_if(in, in + inLen, nonZero) - in) : 0;
        padding_ += consumed;
        if (consumed < inLen)
            return error(moreThanTheFirst(format(), "stream"));
        if (padding_ % 4 == 0)
            return Step::End;
        return finish ? error(damaged(format())) : Step::More;
    }

    const bool xz_;
    XzDecoder decoder_;
    // Binds to the kept decoder's stream, so it must stay declared after decoder_: members are
    // initialized in declaration order.
    lzma_stream &s_ = decoder_.stream();
    bool ok_ = false;
    bool ended_ = false;
    // Zero bytes taken after the stream over all calls; a multiple of 4 is whole padding.
    std::uint64_t padding_ = 0;
};

class ZstdCodec : public MemberStream::Codec {
public:
    // With the window cap, a frame that asks for more than 2^kMaxZstdWindowLog fails in
    // ZSTD_decompressStream instead of allocating; a context that cannot be made or capped leaves
    // ok_ false.
    ZstdCodec() : d_(ZSTD_createDCtx()) {
        ok_ =
            d_ && !ZSTD_isError(ZSTD_DCtx_setParameter(d_, ZSTD_d_windowLogMax, kMaxZstdWindowLog));
    }
    ~ZstdCodec() override { ZSTD_freeDCtx(d_); }
    Step decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                unsigned char *out, std::size_t outLen, std::size_t &produced, bool) override {
        if (!ok_)
            return error("the zstd decoder cannot start");
        // After the first frame, an empty call confirms the end and any further byte is refused.
        if (ended_)
            return inLen == 0 ? Step::End : error(moreThanTheFirst("zstd", "frame"));
        // Runs on every call before decoding, so a first frame with a skippable magic number is
        // refused as soon as its fourth byte arrives.
        if (!magicTaken(in, inLen))
            return error("its first zstd frame is a skippable frame, which holds no data; the "
                         "installer reads only that frame");
        ZSTD_inBuffer ib{in, inLen, 0};
        ZSTD_outBuffer ob{out, outLen, 0};
        const std::size_t rc = ZSTD_decompressStream(d_, &ob, &ib);
        consumed = ib.pos;
        produced = ob.pos;
        if (ZSTD_isError(rc))
            return error(std::string("the zstd data cannot be decoded: ") + ZSTD_getErrorName(rc));
        // 0: a frame is complete and fully flushed.
        ended_ = rc == 0;
        return ended_ ? Step::End : Step::More;
    }

private:
    // Notes the first frame's magic number as it comes in; false once it
    // is a skippable frame's.
    bool magicTaken(const unsigned char *in, std::size_t inLen) {
        // Bytes go in little-endian across calls: the member's i-th byte lands at bits 8*i. After
        // four, the magic is complete and no more bytes are taken; until then the answer is true.
        for (std::size_t i = 0; i < inLen && magicBytes_ < 4; ++i)
            magic_ |= static_cast<std::uint32_t>(in[i]) << 8 * magicBytes_++;
        // The mask clears the low bits in which the skippable magic numbers differ, so one
        // comparison matches all of them.
        return magicBytes_ < 4 ||
               (magic_ & ZSTD_MAGIC_SKIPPABLE_MASK) != ZSTD_MAGIC_SKIPPABLE_START;
    }

    ZSTD_DCtx *d_;
    bool ok_ = false;
    bool ended_ = false;
    std::uint32_t magic_ = 0;
    unsigned magicBytes_ = 0;
};

class Bzip2Codec : public MemberStream::Codec {
public:
    // Verbosity 0 and small mode off; s_ was zeroed first so that libbz2 uses its default
    // allocator.
    Bzip2Codec() { ok_ = BZ2_bzDecompressInit(&s_, 0, 0) == BZ_OK; }
    ~Bzip2Codec() override {
        if (ok_)
            BZ2_bzDecompressEnd(&s_);
    }
    Step decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                unsigned char *out, std::size_t outLen, std::size_t &produced, bool) override {
        if (!ok_)
            return error("the bzip2 decoder cannot start");
        if (ended_)
            return inLen == 0 ? Step::End : error(moreThanTheFirst("bzip2", "stream"));
        // libbz2 counts in unsigned int; the pieces are far smaller.
        s_.next_in = const_cast<char *>(reinterpret_cast<const char *>(in));
        // Input beyond UINT_MAX is not offered; since consumed counts only what was given, the
        // rest stays in inLeft_ for the next call.
        s_.avail_in = static_cast<unsigned>(std::min<std::size_t>(inLen, UINT_MAX));
        s_.next_out = reinterpret_cast<char *>(out);
        // Caps each piece at kPiece, below kOutBytes, for the cache reason given at kPiece.
        s_.avail_out = static_cast<unsigned>(std::min(outLen, kPiece));
        // libbz2 counts avail_in and avail_out down, so the amounts given are kept to work out
        // consumed and produced.
        const unsigned inGiven = s_.avail_in, outGiven = s_.avail_out;
        const int rc = BZ2_bzDecompress(&s_);
        consumed = inGiven - s_.avail_in;
        produced = outGiven - s_.avail_out;
        if (rc == BZ_STREAM_END) {
            ended_ = true;
            return Step::End;
        }
        if (rc == BZ_OK)
            return Step::More;
        // Every code other than a memory error, BZ_DATA_ERROR and BZ_DATA_ERROR_MAGIC among them,
        // reads as damaged data.
        return error(rc == BZ_MEM_ERROR ? outOfMemory("bzip2") : damaged("bzip2"));
    }

private:
    // libbz2 undoes its transform by a walk at random through a table of
    // 3.6 MB (bzip2 -9), so its speed rests on the second-level cache: a
    // piece this size stays in the first-level cache until the reader has
    // taken it, where one of kOutBytes, written and then copied by the
    // header check, pushes part of the table out.
    static constexpr std::size_t kPiece = 16 * 1024;

    // Zeroed so that bzalloc, bzfree and opaque are null, which makes libbz2 use its own
    // allocator.
    bz_stream s_{};
    bool ok_ = false;
    bool ended_ = false;
};

} // namespace

// Matching is exact and case-sensitive, so ".GZ" gives nullopt; an empty suffix is a member stored
// as it is.
std::optional<Compression> compressionOfSuffix(std::string_view suffix) {
    if (suffix.empty())
        return Compression::None;
    if (suffix == ".gz")
        return Compression::Gzip;
    if (suffix == ".xz")
        return Compression::Xz;
    if (suffix == ".zst")
        return Compression::Zstd;
    if (suffix == ".bz2")
        return Compression::Bzip2;
    if (suffix == ".lzma")
        return Compression::Lzma;
    return std::nullopt;
}

namespace {

// "4.25 GiB": bytes in GiB, to two decimals, rounded down.
std::string gibibytes(std::uint64_t bytes) {
    // One hundredth is 1 GiB / 100 by integer division, 10737418 bytes. For 4.5 GiB there are 450
    // hundredths and part 50, whose trailing zero is dropped, giving "4.5 GiB"; part 5 gives
    // "4.05", and part 0 gives nothing after the point.
    const std::uint64_t hundredths = bytes / ((std::uint64_t{1} << 30) / 100);
    std::string text = std::to_string(hundredths / 100);
    if (const std::uint64_t part = hundredths % 100; part != 0)
        text += (part < 10 ? ".0" : ".") + std::to_string(part % 10 ? part : part / 10);
    return text + " GiB";
}

} // namespace

std::uint64_t maxInflatedBytes(Compression compression, std::uint64_t compressedBytes) {
    // The product saturates at UINT64_MAX instead of wrapping, so a huge size never yields a small
    // cap.
    const std::uint64_t byRatio = compressedBytes > UINT64_MAX / kMaxInflateRatio
                                      ? UINT64_MAX
                                      : compressedBytes * kMaxInflateRatio;
    // The larger wins. An xz member of 10 MiB gets its 5 GiB budget, since 100 times its size is
    // only 1000 MiB; one of 100 MiB gets 10000 MiB, about 9.77 GiB. An uncompressed member has a
    // budget of 0, so only the ratio bounds it.
    return std::max(decodingBudget(compression), byRatio);
}

// States the same cap that maxInflatedBytes() gives the stream, so the text matches what is
// enforced; None keeps the plain "a member".
std::string inflatedTooFar(Compression compression, std::uint64_t compressedBytes) {
    const char *member = "a member";
    switch (compression) {
    case Compression::Gzip:
        member = "a gzip member";
        break;
    case Compression::Xz:
        member = "an xz member";
        break;
    case Compression::Zstd:
        member = "a zstd member";
        break;
    case Compression::Bzip2:
        member = "a bzip2 member";
        break;
    case Compression::Lzma:
        member = "an lzma member";
        break;
    case Compression::None:
        break;
    }
    return "it expands to more than " + gibibytes(maxInflatedBytes(compression, compressedBytes)) +
           ", the most the reader decodes of " + member + " of its size";
}

// The codec's own wording for xz, so other readings of an xz member refuse alike.
std::string xzDamaged() {
    return damaged("xz");
}

std::string xzOverMemoryCap() {
    return overMemoryCap("xz");
}

std::string xzOutOfMemory() {
    return outOfMemory("xz");
}

// kMaxTarTail >> 20 is the cap in whole MiB: 1 for the 1 MiB cap.
std::string tarTailTooLong() {
    return "more than " + std::to_string(kMaxTarTail >> 20) +
           " MiB follow the end of the tar archive";
}

// maxProduced_ is fixed once from the compressed size. The output buffer is made only when a codec
// decodes into it, because an uncompressed member's pieces point into the outer reader's own
// blocks.
MemberStream::MemberStream(archive *outer, Compression compression, std::uint64_t compressedBytes)
    : outer_(outer), compression_(compression), compressedBytes_(compressedBytes),
      maxProduced_(maxInflatedBytes(compression, compressedBytes)) {
    switch (compression) {
    case Compression::None:
        break; // the member's own blocks are handed on as they are
    case Compression::Gzip:
        codec_ = std::make_unique<GzipCodec>();
        break;
    case Compression::Xz:
    case Compression::Lzma:
        codec_ = std::make_unique<LzmaCodec>(compression);
        break;
    case Compression::Zstd:
        codec_ = std::make_unique<ZstdCodec>();
        break;
    case Compression::Bzip2:
        codec_ = std::make_unique<Bzip2Codec>();
        break;
    }
    if (codec_)
        out_.make();
}

MemberStream::~MemberStream() = default;

// There are no open or close callbacks: the inner reader only pulls through readStreamCallback,
// with this stream as client data, so the stream must outlive that reading.
int MemberStream::openOn(archive *inner) {
    return archive_read_open(inner, this, nullptr, readStreamCallback<MemberStream>, nullptr);
}

// Keeps only the first cause, so a later failure does not replace it; returns -1 so callers can
// return fail(...).
ssize_t MemberStream::fail(std::string why) {
    if (failure_.empty())
        failure_ = std::move(why);
    return -1;
}

// Next block of the member's raw bytes; false on a read error.
bool MemberStream::refill() {
    // Loops because a block of size 0 leaves nothing to decode, and does nothing while input is
    // left. At end of input, inputEnded_ is set and stays set.
    while (inLeft_ == 0 && !inputEnded_) {
        const void *block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int rc = archive_read_data_block(outer_, &block, &size, &offset);
        if (rc == ARCHIVE_EOF)
            inputEnded_ = true;
        else if (rc != ARCHIVE_OK)
            return false;
        in_ = static_cast<const unsigned char *>(block);
        inLeft_ = size;
    }
    return true;
}

// Counts the piece against the caps and lets the header check see it
// before the reader gets it.
ssize_t MemberStream::handOut(const void **data, const unsigned char *piece, std::size_t size) {
    // at is the piece's offset in the decoded data, taken before the count grows; the cap is
    // checked before the header check, so an oversized member fails on expansion first.
    const std::uint64_t at = produced_;
    if ((produced_ += size) > maxProduced_)
        return fail(inflatedTooFar(compression_, compressedBytes_));
    if (!check_.take(at, piece, size))
        return fail(check_.failure());
    *data = piece;
    return static_cast<ssize_t>(size);
}

ssize_t MemberStream::read(const void **data) {
    // A failure is sticky: each read after it returns -1 without touching input.
    if (!failure_.empty())
        return -1;
    if (!refill())
        return fail(cutShort());
    if (!codec_) {
        // Without a codec, the raw block is handed on in slices of at most kMaxTarPiece; at end of
        // input n is 0 and handOut() returns 0, the end.
        const std::size_t n = std::min(inLeft_, kMaxTarPiece);
        in_ += n;
        inLeft_ -= n;
        return handOut(data, in_ - n, n);
    }
    for (;;) {
        std::size_t consumed = 0, produced = 0;
        const Step step =
            codec_->decode(in_, inLeft_, consumed, out_.get(), kOutBytes, produced, inputEnded_);
        in_ += consumed;
        inLeft_ -= consumed;
        if (step == Step::Error)
            return fail(codec_->why());
        // Output is handed on as soon as there is any, even with End; input after End is met by
        // the codec on the next call.
        if (produced > 0)
            return handOut(data, out_.get(), produced);
        if (inLeft_ == 0) {
            // With input used up and ended, only a codec that last reported End ends cleanly; More
            // here means the stream is cut.
            if (inputEnded_)
                return step == Step::End ? 0 : fail("the compressed data ends early");
            if (!refill())
                return fail(cutShort());
        } else if (consumed == 0) // no progress on data the decoder refuses to take
            return fail("the compressed data is damaged");
    }
}

std::string MemberStream::cutShort() const {
    const char *text = archive_error_string(outer_);
    // Appends the outer reader's error text when it has one.
    return std::string("the member is cut short") + (text ? ": " : "") + (text ? text : "");
}

void MemberStream::drain(std::uint64_t tarEnd) {
    const void *data = nullptr;
    ssize_t n = 1;
    // n starts at 1 so that, if no read happens, it is not taken for a failure. produced_ must
    // already be at least tarEnd, or the unsigned difference wraps and counts as an over-long
    // tail. The cap is tested before each read, so a last piece can carry the tail past it; the
    // test after the loop catches that. With tarEnd 10240, reading stops once more than 10240 +
    // 1048576 bytes are out.
    while (produced_ - tarEnd <= kMaxTarTail && (n = read(&data)) > 0) {
    }
    if (n < 0)
        throw PackageRefused(failure_);
    if (produced_ - tarEnd > kMaxTarTail)
        throw PackageRefused(tarTailTooLong());
}

} // namespace interfaces::detail
