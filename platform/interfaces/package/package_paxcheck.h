// The check of the tar headers in a tar stream that a libarchive reader
// takes from a stream of ours (MemberStream, BlockTarStream). libarchive
// reads the numbers of header records and of pax extended headers
// leniently ("0000755x" as 0755, "size=12abc" as 12), and only the reader
// knows where an entry's headers begin: so the stream hands the check every
// piece it gives the reader (take), and before the reader takes the headers
// of the next entry, TarEntries (package_tarentries.h) tells the check
// where they begin. From there the check walks the extension headers in
// front of the entry's own header (pax 'x', GNU long names 'L' and 'K') as
// the reader does, and refuses a header record that GNU tar and dpkg would
// read otherwise or not at all (tarHeaderFault), a pax header whose numbers
// are none (paxNumberFault) and a pax size on an entry that has no data
// (paxSizeFault). It keeps the type flag of the entry's own header: the
// reader types a regular file whose name ends in '/' as a folder. In a
// data.tar (refusePaxHeaders) it refuses every pax header, 'x' and 'g'
// alike, as dpkg's own unpacker does ("unsupported PAX tar header type"),
// naming the entry the first one stands in front of; dpkg extracts
// control.tar with tar, which reads them.
#pragma once

#include "package_keptbuffer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace interfaces::detail {

// Most bytes a stream hands the tar reader at a time. The reader holds at
// most one such piece beyond the header it has come to (besides the one
// record it may look ahead), so the check keeps the last kPaxCheckTail
// bytes handed out and finds the headers there.
constexpr std::size_t kMaxTarPiece = 256 * 1024;
constexpr std::size_t kPaxCheckTail = 4 * kMaxTarPiece;

class PaxHeaderCheck {
public:
    // The `size` bytes (at most kMaxTarPiece) at offset `at` of the stream,
    // given to the reader; after a gap, the reader skipped the bytes
    // before. False when a header among them is refused, or bytes of
    // headers were skipped; failure() then says why.
    bool take(std::uint64_t at, const unsigned char *data, std::size_t size);

    // The headers of the next entry begin at offset `at`, where the reader
    // stands; false as take() is.
    bool headersAt(std::uint64_t at);

    const std::string &failure() const { return failure_; }

    // From the next headers on, a pax header is refused (paxHeaderRefusal).
    void refusePaxHeaders() { refusePax_ = true; }

    // The type flag of the own header of the entry whose headers began at
    // the last headersAt(), -1 when the walk did not come to it.
    int entryType() const { return entryType_; }

private:
    bool walk(const unsigned char *data, std::size_t size);
    bool unitDone();
    bool fail(std::string why);
    bool refusePaxBefore(const unsigned char *record);

    // The last bytes handed out: offset p at tail_[p % kPaxCheckTail].
    KeptBuffer<kPaxCheckTail> tail_;
    std::uint64_t tailStart_ = 0, tailEnd_ = 0;

    // The walk over an entry's headers: the part it is at, the offset of
    // the next byte it takes and how many more bytes the part has. A header
    // record and a pax body are collected in `unit_`; other bodies and the
    // padding after a body are passed over.
    enum class Part { Header, PaxBody, Pass };
    bool walking_ = false;
    Part part_ = Part::Header;
    std::uint64_t walkAt_ = 0;
    std::uint64_t need_ = 0;
    std::uint64_t padding_ = 0;            // after the pax body being collected
    std::optional<std::uint64_t> paxSize_; // the size a pax header gave
    int entryType_ = -1;
    bool refusePax_ = false;
    // The header record of the first pax header of the entry being walked,
    // when pax headers are refused: the walk goes on to the entry's own
    // header to name it.
    std::string paxHeader_;
    std::string unit_;
    std::string failure_;
};

} // namespace interfaces::detail
