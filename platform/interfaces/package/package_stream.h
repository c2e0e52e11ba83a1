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
// firmware) read. A member may expand as far as its decoder gets in about
// 7 s of CPU on the data it is slowest on for each byte out, zeros at the
// encoder's slowest setting (decodingBudget), and beyond that to
// kMaxInflateRatio times its compressed size, so that past the budget the
// work grows with the file: real data compresses 2 to 20 times (31 at most
// among 1,385 Debian packages). The budgets hold a 4 GiB image beside its
// package's other files in each compression dpkg-deb writes (xz, zstd,
// gzip), and an 8 GiB one in gzip and zstd.
//
// The rates: whole print_package_map processes reading a data.tar of a
// 1 GiB file of zeros (GNU tar of a sparse file through the compressor's
// tool, xz and lzma in one block), user and system CPU, 8 CPUs shared at a
// load of 11 to 13, a GiB: gzip -1 0.48 s and -9 0.41 s (package_inflate.h),
// zstd -3 0.21 s, -19 0.26 s and --ultra -22 0.72 s, xz -0 1.22 s and -9e
// 1.36 s, lzma -0 1.16 s and -9e 2.10 s, bzip2 -9 3.19 s and -1 3.35 s.
// The xz index, which ends every xz stream, tells the size before any
// decoding: only a lying index costs the budget.
// After the end of the tar archive at most kMaxTarTail bytes may follow
// (tar writers pad to their record size, 10 KiB by default).
//
// dpkg decodes only the first xz, bzip2 or lzma stream of a member and only
// its first zstd frame, and installs what that holds: a member with more
// after it (but xz stream padding) is refused, since it would install only
// in part. Several gzip members dpkg reads all, and so does the reader.
constexpr std::uint64_t decodingBudget(Compression compression) {
    constexpr std::uint64_t kQuarterGiB = std::uint64_t{1} << 28;
    switch (compression) {
    case Compression::Gzip:
        return 56 * kQuarterGiB;
    case Compression::Zstd:
        return 38 * kQuarterGiB;
    case Compression::Xz:
        return 20 * kQuarterGiB;
    case Compression::Lzma:
        return 13 * kQuarterGiB;
    case Compression::Bzip2:
        return 8 * kQuarterGiB;
    case Compression::None:
        break;
    }
    return 0; // nothing to decode: the member holds itself
}
constexpr std::uint64_t kMaxInflateRatio = 100;
constexpr std::uint64_t kMaxTarTail = 1u << 20;

// Most bytes a member of `compressedBytes` may expand to.
std::uint64_t maxInflatedBytes(Compression compression, std::uint64_t compressedBytes);

// The refusals of these caps, and of damaged xz data, shared by every
// reading of a member.
std::string inflatedTooFar(Compression compression, std::uint64_t compressedBytes);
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
    Compression compression_;
    std::uint64_t compressedBytes_;
    std::uint64_t maxProduced_;
    PaxHeaderCheck check_;
};

} // namespace interfaces::detail
