#include "package_tarheader.h"
#include "package_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

namespace interfaces::detail {

namespace {

struct NumberField {
    const char *name;
    std::size_t at, width;
    std::uint64_t max;       // the largest value
    std::uint64_t negatives; // how many negative values it holds: 0 for none
};

constexpr std::uint64_t kInt64 = std::numeric_limits<std::int64_t>::max();
constexpr std::uint64_t kUint32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kInt32 = std::numeric_limits<std::int32_t>::max();

// GNU tar takes a mode of any value and keeps its permission bits, as
// libarchive does; dpkg does not check it. Device numbers are an int to GNU
// tar, and dpkg does not check them either.
constexpr NumberField kMode{"mode", 100, 8, std::numeric_limits<std::uint64_t>::max(), kInt64 + 1};
constexpr NumberField kUid{"uid", 108, 8, kUint32, 0};
constexpr NumberField kGid{"gid", 116, 8, kUint32, 0};
constexpr NumberField kSize{"size", 124, 12, kInt64, 0};
constexpr NumberField kMtime{"mtime", 136, 12, kInt64, kInt64 + 1};
constexpr NumberField kDevMajor{"devmajor", 329, 8, kInt32, kInt32 + 1};
constexpr NumberField kDevMinor{"devminor", 337, 8, kInt32, kInt32 + 1};
constexpr std::size_t kChecksumAt = 148, kChecksumWidth = 8;
constexpr std::size_t kTypeAt = 156;

enum class Reading { Sound, NoNumber, OutOfRange };

bool blankOrNul(unsigned char c) {
    return c == ' ' || c == '\0';
}

// An octal field as GNU tar and dpkg both read it: blanks, digits, then
// NULs and blanks to the end. dpkg takes no NUL before the digits and
// nothing after the NULs and blanks; GNU tar passes over one NUL in first
// place, then blanks, and finds no number when nothing else follows.
Reading octal(const unsigned char *field, std::size_t width, std::uint64_t *value) {
    std::size_t i = 0;
    while (i < width && field[i] == ' ')
        ++i;
    const std::size_t first = i;
    std::uint64_t v = 0; // at most 12 digits: no overflow
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i)
        v = v * 8 + (field[i] - '0');
    if (i == first && (i == width || field[i] != '\0'))
        return Reading::NoNumber;
    if (!std::all_of(field + i, field + width, blankOrNul))
        return Reading::NoNumber;
    if (i == 0 && std::all_of(field + 1, field + width, [](unsigned char c) { return c == ' '; }))
        return Reading::NoNumber;
    *value = v;
    return Reading::Sound;
}

// A base-256 field: 0x80, then a positive number; or 0xff, and the whole
// field a negative number in two's complement. GNU tar and dpkg take no
// other first byte with its high bit set, libarchive any.
Reading base256(const unsigned char *field, const NumberField &f, std::uint64_t *value) {
    const bool negative = field[0] == 0xff;
    if (field[0] != 0x80 && !negative)
        return Reading::NoNumber;
    // For a negative number -1 - value: its bytes complemented.
    std::uint64_t magnitude = 0;
    for (std::size_t i = 1; i < f.width; ++i) {
        if (magnitude > std::numeric_limits<std::uint64_t>::max() >> 8)
            return Reading::OutOfRange;
        magnitude = magnitude << 8 | static_cast<unsigned char>(negative ? ~field[i] : field[i]);
    }
    if (negative ? magnitude >= f.negatives : magnitude > f.max)
        return Reading::OutOfRange;
    *value = negative ? 0 : magnitude;
    return Reading::Sound;
}

// The field `f` of `record`; `value` receives a positive number, 0 for a
// negative one.
Reading readNumber(const unsigned char *record, const NumberField &f, std::uint64_t *value) {
    const unsigned char *field = record + f.at;
    return field[0] & 0x80 ? base256(field, f, value) : octal(field, f.width, value);
}

std::string text(const unsigned char *record, std::size_t at, std::size_t width) {
    const char *field = reinterpret_cast<const char *>(record + at);
    return std::string(field, strnlen(field, width));
}

// The entry's name as the header gives it, with a ustar header's prefix.
std::string entryName(const unsigned char *record) {
    std::string name = text(record, 0, 100);
    if (std::memcmp(record + 257, "ustar\0", 6) == 0 && record[345] != '\0')
        name = text(record, 345, 155) + "/" + name;
    return name;
}

std::string fieldText(const unsigned char *record, std::size_t at, std::size_t width) {
    return quote(std::string_view(reinterpret_cast<const char *>(record + at), width));
}

std::string numberFault(const unsigned char *record, const NumberField &f) {
    std::uint64_t value;
    const Reading reading = readNumber(record, f, &value);
    if (reading == Reading::Sound)
        return "";
    std::string why = "the tar header of " + quote(entryName(record)) + " gives " + f.name + " " +
                      fieldText(record, f.at, f.width);
    if (reading == Reading::NoNumber)
        return why + ", which is neither an octal nor a base-256 number";
    return why + ", a base-256 number outside " +
           (f.negatives ? "-" + std::to_string(f.negatives) : std::string("0")) + " to " +
           std::to_string(f.max);
}

// The type flags dpkg unpacks, and the extension headers the check walks
// in front of an entry (package_paxcheck.h): GNU long names and long link
// names, which dpkg reads, and pax extended headers, which tar reads.
constexpr std::string_view kEntryTypes("\0"
                                       "0123456",
                                       8);
constexpr std::string_view kExtensionTypes = "xLK";

const char *typeName(unsigned char type) {
    switch (type) {
    case '7':
        return " (a contiguous file)";
    case 'g':
        return " (a pax global header, which renames every later entry to tar)";
    case 'A':
    case 'X':
        return " (a Solaris extension)";
    case 'V':
        return " (a volume label)";
    case 'M':
        return " (the rest of a file from another volume)";
    case 'D':
        return " (a GNU dump folder)";
    case 'N':
        return " (an old GNU long name)";
    default:
        return "";
    }
}

// The entry kinds that one tar reader reads a size of data after and
// another not: GNU tar after a symbolic link, device or FIFO, libarchive
// and dpkg not; libarchive after a hard link in a pax archive, GNU tar
// and dpkg not.
const char *datalessKind(unsigned char type) {
    switch (type) {
    case '1':
        return "a hard link";
    case '2':
        return "a symbolic link";
    case '3':
        return "a character device";
    case '4':
        return "a block device";
    case '6':
        return "a FIFO";
    default:
        return nullptr;
    }
}

std::string typeFault(const unsigned char *record) {
    const unsigned char type = record[kTypeAt];
    if (kEntryTypes.find(static_cast<char>(type)) != std::string_view::npos ||
        isExtensionType(type))
        return "";
    return "the tar header of " + quote(entryName(record)) + " has type " +
           quote(std::string_view(reinterpret_cast<const char *>(record + kTypeAt), 1)) +
           typeName(type) + ", which dpkg does not unpack";
}

} // namespace

std::string tarHeaderFault(const unsigned char *record) {
    std::uint64_t value;
    if (octal(record + kChecksumAt, kChecksumWidth, &value) != Reading::Sound)
        return "the tar header of " + quote(entryName(record)) + " gives checksum " +
               fieldText(record, kChecksumAt, kChecksumWidth) + ", which is not an octal number";
    const unsigned char type = record[kTypeAt];
    for (const NumberField &f : {kMode, kUid, kGid, kSize, kMtime})
        if (std::string fault = numberFault(record, f); !fault.empty())
            return fault;
    if (type == '3' || type == '4')
        for (const NumberField &f : {kDevMajor, kDevMinor})
            if (std::string fault = numberFault(record, f); !fault.empty())
                return fault;
    // libarchive reads the sparse map of a GNU header of any entry whose
    // map begins, GNU tar only that of a sparse file.
    const bool gnu = std::memcmp(record + 257, "ustar  \0", 8) == 0;
    if (type == 'S' || (gnu && record[386] != '\0' && !isExtensionType(type)))
        return "the tar header of " + quote(entryName(record)) +
               " describes an old GNU sparse file, which dpkg does not unpack";
    if (std::string fault = typeFault(record); !fault.empty())
        return fault;
    if (const char *kind = datalessKind(type); kind && tarHeaderSize(record) != 0)
        return "the tar header of " + quote(entryName(record)) + " gives " + kind + " a size of " +
               std::to_string(tarHeaderSize(record)) +
               " bytes, which one tar reader reads as its data and another as the next headers";
    return "";
}

std::string paxSizeFault(const unsigned char *record, std::uint64_t size) {
    const char *kind = datalessKind(record[kTypeAt]);
    if (!kind || size == 0)
        return "";
    return "a pax extended header gives " + quote(entryName(record)) + ", " + kind +
           ", a size of " + std::to_string(size) +
           " bytes, which one tar reader reads as its data and another as the next headers";
}

std::string paxHeaderRefusal(const unsigned char *pax, const unsigned char *entry) {
    const std::string header =
        "a pax header (tar type " +
        quote(std::string_view(reinterpret_cast<const char *>(pax) + kTypeAt, 1)) + ")";
    return (entry ? "entry " + quote(entryName(entry)) + " has " + header
                  : "the tar archive holds " + header + " named " + quote(entryName(pax))) +
           ", which dpkg does not unpack (\"unsupported PAX tar header type\"), so dpkg cannot "
           "install this package: rebuild it in the GNU tar format (tar --format=gnu) or with "
           "dpkg-deb --build";
}

bool isPaxType(unsigned char type) {
    return type == 'x' || type == 'g';
}

bool isExtensionType(unsigned char type) {
    return kExtensionTypes.find(static_cast<char>(type)) != std::string_view::npos;
}

std::uint64_t tarHeaderSize(const unsigned char *record) {
    std::uint64_t size = 0;
    readNumber(record, kSize, &size);
    return size;
}

} // namespace interfaces::detail
