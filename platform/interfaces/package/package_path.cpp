#include "package_path.h"
#include "package_refusal.h"
#include "package_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace interfaces::detail {

namespace {

[[noreturn]] void refuseEntry(std::string_view raw, const std::string &why) {
    throw PackageRefused("entry " + quote(raw) + " " + why);
}

// Why a name of `bytes` bytes, written with `suffix` bytes more, is too long
// for the system.
std::string nameTooLong(std::size_t bytes, std::size_t suffix) {
    const std::string limit = "the system's limit of " + std::to_string(kMaxSystemNameBytes);
    return std::to_string(bytes) + " bytes" +
           (suffix ? "; the installer writes it first under a name " + std::to_string(suffix) +
                         " bytes longer, beyond " + limit
                   : ", beyond " + limit);
}

// Refuses the entry at `path` (absolute, not "/") that `installer` cannot
// write: a folder above it or its own name too long, or its path. A folder
// above that the package lists is checked as its own entry; one it does
// not list must be on the system already.
void requireInstallable(std::string_view raw, const std::string &path, bool folder,
                        Installer installer) {
    const bool dpkg = installer == Installer::Dpkg;
    const std::size_t base = path.rfind('/') + 1;
    for (std::size_t start = 1; start < base;) {
        const std::size_t end = path.find('/', start);
        if (end - start > kMaxSystemNameBytes)
            refuseEntry(raw, "lies in a folder whose name takes " + nameTooLong(end - start, 0));
        start = end + 1;
    }
    const std::size_t suffix = folder && !dpkg ? 0 : kInstallSuffixBytes;
    if (path.size() - base + suffix > kMaxSystemNameBytes)
        refuseEntry(raw, "has a name of " + nameTooLong(path.size() - base, suffix));
    if (dpkg && path.size() + kInstallSuffixBytes > kMaxSystemPathBytes)
        refuseEntry(raw, "takes " + std::to_string(path.size()) +
                             " bytes as installed; dpkg writes it first under a path " +
                             std::to_string(kInstallSuffixBytes) +
                             " bytes longer, beyond the system's limit of " +
                             std::to_string(kMaxSystemPathBytes));
}

// Whether `raw` is its own absolute form, as an rpm's paths and most of a
// tar's (after "./") are: a "/" before each segment, and segments of
// printable ASCII that are neither empty, "." nor "..". Such a path holds
// no control character, is UTF-8 and leaves no folder, and one pass over
// it, eight bytes at a time, spares the general way its four. Gives the
// longest segment's length, or 0 where `raw` is not of that form.
std::size_t plainSegments(std::string_view raw) {
    if (raw.size() < 2 || raw[0] != '/')
        return 0;
    constexpr std::uint64_t ones = 0x0101010101010101u, high = ones * 0x80, low = ones * 0x7f;
    // 0x80 in each byte of `x` that is 0, exactly (no borrow between bytes)
    const auto zeroBytes = [&](std::uint64_t x) { return ~(((x & low) + low) | x) & high; };
    std::size_t start = 1, longest = 0;
    const auto segmentEnds = [&](std::size_t end) {
        const std::size_t length = end - start;
        const bool dots = length != 0 && raw[start] == '.' &&
                          (length == 1 || (length == 2 && raw[start + 1] == '.'));
        longest = std::max(longest, length);
        start = end + 1;
        return length != 0 && !dots;
    };
    for (std::size_t at = 0; at < raw.size(); at += 8) {
        std::uint64_t word = ones * 'a';
        if (raw.size() - at >= 8) // a fixed size: no call
            std::memcpy(&word, raw.data() + at, 8);
        else
            std::memcpy(&word, raw.data() + at, raw.size() - at);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)
            word = __builtin_bswap64(word);
        // a byte from 0x80, 0x7f, or below ' '
        if ((word & high) || zeroBytes(word ^ low) || ((word - ones * 0x20) & ~word & high))
            return 0;
        for (std::uint64_t slashes = zeroBytes(word ^ ones * '/'); slashes;
             slashes &= slashes - 1) {
            const std::size_t i = at + static_cast<std::size_t>(__builtin_ctzll(slashes)) / 8;
            if (i != 0 && !segmentEnds(i))
                return 0;
        }
    }
    return segmentEnds(raw.size()) ? longest : 0;
}

} // namespace

std::string absolutePackagePath(std::string_view raw, bool folder, Installer installer) {
    if (raw.size() > kMaxPackagePathBytes)
        refuseEntry(raw, "is longer than 4096 bytes");
    if (const std::size_t longest = plainSegments(raw)) {
        std::string out(raw);
        // well within the limits, the walk over the segments is spared
        if (longest + kInstallSuffixBytes > kMaxSystemNameBytes ||
            out.size() + kInstallSuffixBytes > kMaxSystemPathBytes)
            requireInstallable(raw, out, folder, installer);
        return out;
    }
    if (hasControl(raw))
        refuseEntry(raw, "holds a control character");
    if (!validUtf8(raw))
        refuseEntry(raw, "is not UTF-8");
    if (raw.empty())
        refuseEntry(raw, "has no name");
    if (const std::string_view base = raw.substr(raw.rfind('/') + 1);
        !folder && (base.empty() || base == "."))
        refuseEntry(raw, "is no folder, but its name ends as a folder's does ('/', '/.', or none)");
    if (raw != "." && raw.substr(raw.rfind('/') + 1) == ".")
        refuseEntry(raw, "ends in '/.', which names no folder of its own");
    std::string out;
    out.reserve(raw.size() + 1);
    std::size_t start = 0;
    while (start <= raw.size()) {
        std::size_t end = raw.find('/', start);
        if (end == std::string_view::npos)
            end = raw.size();
        const std::string_view segment = raw.substr(start, end - start);
        if (segment == "..")
            refuseEntry(raw, "leaves the package root");
        if (!segment.empty() && segment != ".") {
            out += '/';
            out += segment;
        }
        start = end + 1;
    }
    if (out.empty())
        out = "/";
    else
        requireInstallable(raw, out, folder, installer);
    return out;
}

void requireLinkTargetFits(std::string_view rawPath, std::string_view target) {
    if (target.size() > kMaxSystemPathBytes)
        refuseEntry(rawPath, "is a symbolic link to a target of " + std::to_string(target.size()) +
                                 " bytes, beyond the system's limit of " +
                                 std::to_string(kMaxSystemPathBytes) + ": dpkg cannot create it");
}

} // namespace interfaces::detail
