#include "package_tarrecords.h"

#include <algorithm>
#include <optional>

namespace interfaces::detail {

namespace {

constexpr std::uint64_t kRecord = 512;
// Bytes kept after an extension header (long name, pax attributes, sparse
// map); longer extensions are not found in the kept bytes, and the reading
// falls back to the sequential one.
constexpr std::uint64_t kExtensionKeep = 64 * 1024;
// Every block keeps its first bytes, which hold the rest of an extension
// or record that the block before began, and the stream keeps its last
// bytes, where the end-of-archive records lie.
constexpr std::uint64_t kBlockLead = kRecord + kExtensionKeep;
constexpr std::uint64_t kStreamTail = 64 * 1024;

// An octal header field as tar writers fill it: leading blanks, digits,
// then a blank or NUL; no result for anything else.
std::optional<std::uint64_t> octalField(const unsigned char *field, std::size_t size) {
    std::size_t i = 0;
    while (i < size && field[i] == ' ')
        ++i;
    std::uint64_t value = 0;
    const std::size_t first = i;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i)
        value = value * 8 + (field[i] - '0');
    if (i == first || (i < size && field[i] != ' ' && field[i] != '\0') || value >> 60)
        return std::nullopt;
    return value;
}

// Whether the record's checksum field matches its bytes, summed either
// unsigned or signed, as tar readers accept both.
bool checksumHolds(const unsigned char *record) {
    const auto stated = octalField(record + 148, 8);
    if (!stated)
        return false;
    std::uint64_t unsignedSum = 0;
    std::int64_t signedSum = 0;
    for (std::size_t i = 0; i < kRecord; ++i) {
        const unsigned char c = (i >= 148 && i < 156) ? ' ' : record[i];
        unsignedSum += c;
        signedSum += static_cast<signed char>(c);
    }
    return *stated == unsignedSum || static_cast<std::int64_t>(*stated) == signedSum;
}

// How many bytes after a header record to keep: the body of an extension
// header, nothing after the header of an ordinary entry.
std::uint64_t followingKeep(const unsigned char *record) {
    const unsigned char type = record[156];
    if (type == '\0' || (type >= '0' && type <= '7'))
        return 0;
    const auto size = octalField(record + 124, 12);
    if (!size)
        return kExtensionKeep;
    return std::min(kExtensionKeep, std::max(kRecord, (*size + kRecord - 1) / kRecord * kRecord));
}

} // namespace

RecordKeeper::RecordKeeper(std::uint64_t blockStart, std::uint64_t blockEnd,
                           std::uint64_t streamEnd, std::atomic<std::int64_t> &budget)
    : pos_(blockStart), blockStart_(blockStart), blockEnd_(blockEnd), streamEnd_(streamEnd),
      budget_(budget) {}

bool RecordKeeper::take(const unsigned char *data, std::size_t size) {
    while (size > 0) {
        const std::uint64_t start = pos_ - partial_.size();
        const std::uint64_t end = std::min(blockEnd_, (start / kRecord + 1) * kRecord);
        const std::size_t missing = static_cast<std::size_t>(end - pos_);
        const std::size_t n = std::min(size, missing);
        bool ok = true;
        if (partial_.empty() && n == missing)
            ok = record(start, data, n);
        else {
            partial_.append(reinterpret_cast<const char *>(data), n);
            if (n == missing) {
                ok = record(start, reinterpret_cast<const unsigned char *>(partial_.data()),
                            partial_.size());
                if (ok)
                    partial_.clear();
            }
        }
        if (!ok) {
            // The record that did not fit starts in `partial_` when that
            // held its first part, otherwise at `data`.
            if (partial_.empty())
                pending_.assign(reinterpret_cast<const char *>(data), size);
            else
                pending_ =
                    std::move(partial_.append(reinterpret_cast<const char *>(data) + n, size - n));
            pos_ = start;
            return false;
        }
        data += n;
        size -= n;
        pos_ += n;
    }
    return true;
}

// `size` is 512 for a whole record, less for a piece at a block edge (its
// other part belongs to the neighbouring block, which keeps it).
bool RecordKeeper::record(std::uint64_t start, const unsigned char *bytes, std::size_t size) {
    bool keep = size < kRecord || start < blockStart_ + kBlockLead || start < keepUntil_ ||
                start + kStreamTail >= streamEnd_;
    if (size == kRecord && checksumHolds(bytes)) {
        keepUntil_ = std::max(keepUntil_, start + kRecord + followingKeep(bytes));
        keep = true;
    }
    if (!keep)
        return true;
    if (budget_.fetch_sub(static_cast<std::int64_t>(size)) < static_cast<std::int64_t>(size))
        return false;
    if (ranges_.empty() || ranges_.back().start + ranges_.back().bytes.size() != start)
        ranges_.push_back({start, {}});
    ranges_.back().bytes.append(reinterpret_cast<const char *>(bytes), size);
    return true;
}

BlockOutput RecordKeeper::output() && {
    return {std::move(ranges_), pos_, std::move(pending_), nullptr};
}

} // namespace interfaces::detail
