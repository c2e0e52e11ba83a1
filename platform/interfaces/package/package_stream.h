// One compressed member of an ar archive, decompressed while it is read, so
// that a .deb's control.tar.* and data.tar.* are read as nested archives
// without ever being held whole or written anywhere.
#pragma once

#include "package_paxcheck.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct archive;

namespace interfaces::detail {

enum class Compression { None, Gzip, Xz, Zstd, Bzip2, Lzma };

// The compression that a member name's suffix stands for ("", ".gz", ".xz",
// ".zst", ".bz2", ".lzma"), none for any other suffix.
std::optional<Compression> compressionOfSuffix(std::string_view suffix);

// Decoder memory caps: an xz or lzma stream whose decoder would need more
// than kMaxXzMemory (the dictionary, above all) and a zstd frame whose
// window is larger than 2^kMaxZstdWindowLog are refused instead of being
// allocated. Real packages stay far below: "xz -9" needs 65 MiB, "zstd -19"
// 8 MiB. A bzip2 decoder needs 4 MiB at most.
constexpr std::uint64_t kMaxXzMemory = 128u << 20;
constexpr int kMaxZstdWindowLog = 27;

// Expansion caps, so that the work of a reading stays bounded while the
// images vendors ship (disk images, pre-allocated databases, zero-padded
// firmware) read. A member may expand to kDecodingBudget, what a decoder
// gets through in a fixed time at its slowest on the data that expands
// most, and beyond that to kMaxInflateRatio times its compressed size, so
// that past the budget the work grows with the file: real data compresses
// 2 to 20 times (31 at most among 1,385 Debian packages). The budget holds
// a 4 GiB image beside its package's other files.
//
// The rates on zeros, each decoder's widest expansion: whole
// print_package_map processes reading a member of 1 GiB of zeros (GNU tar
// of a sparse file through the compressor's tool at its default level,
// gzip -9), user CPU, medians of 5, 8 CPUs shared at a load of 9 to 16:
// gzip 2.93 s a GiB (zlib's distance-1 copies wait on each byte written),
// xz 3.02 s, bzip2 3.04 s, lzma 1.09 s, zstd 0.20 s. The encoder's
// strongest setting decodes zeros more slowly: at a load of 68, 256 MiB of
// zeros through each tool's own decoder took xz -6 0.82 s and -9e 1.53 s,
// lzma -9e 1.38 s, bzip2 -9 0.86 s, gzip -9 1.39 s, zstd -3 0.09 s, -19
// 0.12 s and --ultra -22 1.21 s. So the slowest of each decoder lie within
// twice each other, and one budget serves all: 4.25 GiB costs about 13 s
// at the default levels and a load of 9 to 16, up to twice that at the
// strongest (the xz index, which ends every xz stream, tells the size
// before any decoding: only a lying index costs it). A 4 GiB image beside a script, as dpkg-deb
// builds it, is read in 11.5 s with gzip, 13.8 s with xz (in parallel) and 0.55 s with zstd: 0.74,
// 0.66 and 0.12 of dpkg-deb -c's CPU (user and system, medians of 3 alternating runs, load 16 to
// 21). Dense data decodes more slowly for each byte out, but comes out of a member at most
// kMaxInflateRatio times its size: 403 MiB of /usr/lib's files took gzip 1.9 s, xz 7.1 s, zstd 0.9
// s, lzma 6.9 s and bzip2 28 s, 0.42, 0.74, 0.42, 0.69 and 1.05 of dpkg-deb -c's (load 20 to 50;
// bzip2 1.01 in a pair at a load of 7 to 15, its reading all libbz2).
//
// After the end of the tar archive at most kMaxTarTail bytes may follow
// (tar writers pad to their record size, 10 KiB by default).
//
// dpkg decodes only the first xz, bzip2 or lzma stream of a member and only
// its first zstd frame, and installs what that holds: a member with more
// after it (but xz stream padding) is refused, since it would install only
// in part. Several gzip members dpkg reads all, and so does the reader.
constexpr std::uint64_t kDecodingBudget = std::uint64_t{17} << 28;
constexpr std::uint64_t kMaxInflateRatio = 100;
constexpr std::uint64_t kMaxTarTail = 1u << 20;

// Most bytes a member of `compressedBytes` may expand to.
std::uint64_t maxInflatedBytes(std::uint64_t compressedBytes);

// The refusals of these caps, and of damaged xz data, shared by every
// reading of a member.
std::string inflatedTooFar(std::uint64_t compressedBytes);
std::string tarTailTooLong();
std::string xzDamaged();
std::string xzOverMemoryCap();
std::string xzOutOfMemory();

class MemberStream {
public:
    // Reads the current member of `outer`, an ar archive positioned just
    // after the header of the member of `compressedBytes`.
    MemberStream(archive *outer, Compression compression, std::uint64_t compressedBytes);
    ~MemberStream();
    MemberStream(const MemberStream &) = delete;
    MemberStream &operator=(const MemberStream &) = delete;

    // Opens the reader `inner` on the decompressed data. When the stream
    // fails, the reader's error text (tarFailure) is the cause.
    int openOn(archive *inner);

    // The next piece of decompressed data in *data: its size, 0 once the
    // member ended with a complete compressed stream, -1 when the data is
    // corrupt or truncated or would need more memory or expand further than
    // the caps allow (failure() then tells which).
    ssize_t read(const void **data);
    const std::string &failure() const { return failure_; }

    // Sees every piece the reader is given (TarEntries).
    PaxHeaderCheck &headerCheck() { return check_; }

    // Reads up to the end of the member, whose tar archive ended after
    // `tarEnd` bytes; throws PackageRefused with the cause when it does not
    // end with a complete compressed stream or more than kMaxTarTail bytes
    // follow the archive.
    void drain(std::uint64_t tarEnd);

    class Codec;

private:
    bool refill();
    ssize_t handOut(const void **data, const unsigned char *piece, std::size_t size);
    ssize_t fail(std::string why);
    std::string cutShort() const;

    archive *outer_;
    std::unique_ptr<Codec> codec_;
    const unsigned char *in_ = nullptr;
    std::size_t inLeft_ = 0;
    bool inputEnded_ = false;
    std::string failure_;
    KeptBuffer<kMaxTarPiece> out_;
    std::uint64_t produced_ = 0;
    std::uint64_t compressedBytes_;
    std::uint64_t maxProduced_;
    PaxHeaderCheck check_;
};

} // namespace interfaces::detail
