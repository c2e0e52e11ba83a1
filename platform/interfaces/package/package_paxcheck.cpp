#include "package_paxcheck.h"
#include "package_paxnumbers.h"
#include "package_tarheader.h"

#include <algorithm>
#include <cstring>

namespace interfaces::detail {

namespace {

constexpr std::uint64_t kRecord = 512;
// The reader refuses an extension header whose body is larger.
constexpr std::uint64_t kMaxExtensionBody = 1 << 20;

std::uint64_t paddedToRecords(std::uint64_t size) {
    return (size + kRecord - 1) / kRecord * kRecord;
}

} // namespace

bool PaxHeaderCheck::fail(std::string why) {
    if (failure_.empty())
        failure_ = std::move(why);
    walking_ = false;
    return false;
}

bool PaxHeaderCheck::take(std::uint64_t at, const unsigned char *data, std::size_t size) {
    if (!failure_.empty())
        return false;
    if (at != tailEnd_) {
        // The reader skipped what lies between: entry data, never headers.
        if (at < tailEnd_ || (walking_ && walkAt_ < at))
            return fail("the tar headers at byte " + std::to_string(walkAt_) +
                        " were passed over unchecked");
        tailStart_ = tailEnd_ = at;
    }
    if (!tail_)
        tail_.make();
    const std::size_t from = static_cast<std::size_t>(at % kPaxCheckTail);
    const std::size_t first = std::min(size, kPaxCheckTail - from);
    std::memcpy(tail_.get() + from, data, first);
    std::memcpy(tail_.get(), data + first, size - first);
    tailEnd_ = at + size;
    tailStart_ = std::max(tailStart_, tailEnd_ - std::min<std::uint64_t>(tailEnd_, kPaxCheckTail));
    return !walking_ || walk(data, size);
}

bool PaxHeaderCheck::headersAt(std::uint64_t at) {
    if (!failure_.empty())
        return false;
    if (at > tailEnd_) // the reader skipped to there
        tailStart_ = tailEnd_ = at;
    if (at < tailStart_)
        return fail("the tar headers at byte " + std::to_string(at) +
                    " are no longer at hand to be checked");
    walking_ = true;
    part_ = Part::Header;
    walkAt_ = at;
    need_ = kRecord;
    unit_.clear();
    paxSize_.reset();
    entryType_ = -1;
    paxHeader_.clear();
    // The bytes the reader holds already, in at most two pieces of the tail.
    while (walking_ && walkAt_ < tailEnd_) {
        const std::size_t from = static_cast<std::size_t>(walkAt_ % kPaxCheckTail);
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(tailEnd_ - walkAt_, kPaxCheckTail - from));
        if (!walk(tail_.get() + from, n))
            return false;
    }
    return true;
}

// Refuses the pax header that the walk met: in front of the entry whose own
// header is `record`, or, where the walk does not come to one, by its own
// header record.
bool PaxHeaderCheck::refusePaxBefore(const unsigned char *record) {
    const auto *pax = reinterpret_cast<const unsigned char *>(paxHeader_.data());
    return fail(paxHeaderRefusal(pax, record));
}

// Takes the bytes at walkAt_ into the part the walk is at.
bool PaxHeaderCheck::walk(const unsigned char *data, std::size_t size) {
    while (walking_ && (size > 0 || need_ == 0)) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, need_));
        if (part_ != Part::Pass)
            unit_.append(reinterpret_cast<const char *>(data), n);
        data += n;
        size -= n;
        walkAt_ += n;
        need_ -= n;
        if (need_ == 0 && !unitDone())
            return false;
    }
    return true;
}

// The part the walk was at is complete: on to the next one.
bool PaxHeaderCheck::unitDone() {
    switch (part_) {
    case Part::Header: {
        const auto *record = reinterpret_cast<const unsigned char *>(unit_.data());
        const unsigned char type = record[156];
        // The end of the archive ends the walk.
        if (std::all_of(record, record + kRecord, [](unsigned char c) { return c == 0; })) {
            if (!paxHeader_.empty())
                return refusePaxBefore(nullptr);
            unit_.clear();
            walking_ = false;
            return true;
        }
        if (refusePax_ && isPaxType(type)) {
            if (paxHeader_.empty())
                paxHeader_ = unit_;
            // On past its body to the entry it stands in front of, where its
            // fields, as an extended header's, tell where that is.
            std::string asExtended = unit_;
            asExtended[156] = 'x';
            if (!tarHeaderFault(reinterpret_cast<const unsigned char *>(asExtended.data()))
                     .empty() ||
                tarHeaderSize(record) > kMaxExtensionBody)
                return refusePaxBefore(nullptr);
            part_ = Part::Pass;
            need_ = paddedToRecords(tarHeaderSize(record));
            unit_.clear();
            return true;
        }
        std::string fault = tarHeaderFault(record);
        if (!fault.empty())
            return paxHeader_.empty() ? fail(std::move(fault)) : refusePaxBefore(nullptr);
        const std::uint64_t size = tarHeaderSize(record);
        if (!isExtensionType(type)) { // the entry's own header ends the walk
            if (!paxHeader_.empty())
                return refusePaxBefore(record);
            if (paxSize_) {
                fault = paxSizeFault(record, *paxSize_);
                if (!fault.empty())
                    return fail(std::move(fault));
            }
            entryType_ = type;
            walking_ = false;
        } else if (size > kMaxExtensionBody) { // a body the reader refuses
            if (!paxHeader_.empty())
                return refusePaxBefore(nullptr);
            walking_ = false;
        } else if (type == 'x') {
            part_ = Part::PaxBody;
            need_ = size;
            padding_ = paddedToRecords(need_) - need_;
        } else {
            part_ = Part::Pass;
            need_ = paddedToRecords(size);
        }
        unit_.clear();
        return true;
    }
    case Part::PaxBody: {
        std::string fault = paxNumberFault(unit_, paxSize_);
        if (!fault.empty())
            return fail(std::move(fault));
        unit_.clear();
        part_ = Part::Pass;
        need_ = padding_;
        return true;
    }
    case Part::Pass:
        part_ = Part::Header;
        need_ = kRecord;
        return true;
    }
    return true;
}

} // namespace interfaces::detail
