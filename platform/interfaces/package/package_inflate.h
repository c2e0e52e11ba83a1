// gzip members decoded by the reader itself. zlib copies a match byte by
// byte, so data that repeats a byte (a disk image's zeros) comes out at
// about 0.4 GB/s: a 4 GiB image took more than 10 s. This decoder fills
// such runs with memset and memcpy, and takes and refuses exactly what
// zlib's inflate takes and refuses with a gzip wrapper (the installer's
// reading), so that a package reads here as it installs there: the header
// (method 8, no reserved flag, the header CRC when flagged), each block
// (stored lengths, a complete Huffman code but where zlib lets a single
// code of one bit go, the repeat rules of the code lengths, an
// end-of-block code, no symbol or distance out of range, no distance
// before the member's start) and the trailer (CRC-32 and length). Its
// refusals use zlib's words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace interfaces::detail {

class GzipInflater {
public:
    enum class Result { More, End, Error };

    GzipInflater();
    ~GzipInflater();
    GzipInflater(const GzipInflater &) = delete;
    GzipInflater &operator=(const GzipInflater &) = delete;

    // Takes what it can of `in` (`consumed`) and writes at most `outLen`
    // bytes (`produced`; `outLen` is at least kMinOut). `finish`: no input
    // follows `in`. End: all input so far formed whole gzip members; More:
    // it needs more input or more room; a member that ends early gives More
    // with nothing taken and nothing written once `finish` is set.
    Result decode(const unsigned char *in, std::size_t inLen, std::size_t &consumed,
                  unsigned char *out, std::size_t outLen, std::size_t &produced, bool finish);

    // Why the data was refused, after Error.
    const char *why() const { return why_; }

    static constexpr std::size_t kMinOut = 1024;

private:
    struct State;
    std::unique_ptr<State> s_;
    const char *why_ = "";
};

} // namespace interfaces::detail
