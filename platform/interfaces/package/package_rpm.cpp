// An rpm file is a 96-byte lead, the signature header (padded to 8 bytes),
// the main header and the compressed payload. Only the two headers are
// read, with pread() into memory and librpm's headerImport(), which checks
// their structure. No transaction set, configuration, keyring or rpm
// database is involved, so nothing is written, no macro file of the user
// changes the reading, and digests and signatures are never checked: a
// vendor's signed package reads without its key. The payload is never
// read; that the file holds all of it is checked against the size that
// the signature header records. The file list is read as rpm reads it or
// refused: package_rpmfiles.cpp refuses it where librpm builds no file set.
#include "package_rpm.h"
#include "package_file.h"
#include "package_map.h"
#include "package_refusal.h"
#include "package_rpmfiles.h"
#include "package_rpmheader.h"
#include "package_text.h"

#include <rpm/rpmfiles.h>
#include <rpm/rpmtag.h>

#include <arpa/inet.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace interfaces::detail {

namespace {

constexpr std::uint64_t kLeadBytes = 96;
constexpr std::uint64_t kIntroBytes = 16; // magic, reserved, entry count, data size
// Header caps: real signature headers take a few KiB and main headers a few
// MiB even for packages with tens of thousands of files; librpm itself
// allows 256 MiB.
constexpr std::uint64_t kMaxSignatureBytes = 1u << 20;
constexpr std::uint64_t kMaxHeaderBytes = 32u << 20;
constexpr std::uint32_t kMaxHeaderTags = 0xffff;

bool readAt(const PackageFile &file, std::uint64_t offset, void *buf, std::size_t size) {
    auto *p = static_cast<unsigned char *>(buf);
    while (size > 0) {
        const ssize_t n = ::pread(file.fd(), p, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The header at `offset`, called `what` in reasons; `end` receives the
// offset just after it.
HeaderPtr readHeader(const PackageFile &file, std::uint64_t offset, std::uint64_t cap,
                     const std::string &what, std::uint64_t &end) {
    static const unsigned char magic[] = {0x8e, 0xad, 0xe8, 0x01};
    unsigned char intro[kIntroBytes];
    if (!readAt(file, offset, intro, sizeof intro))
        throw PackageRefused("the file ends inside the rpm " + what);
    if (std::memcmp(intro, magic, 4) != 0)
        throw PackageRefused("the rpm " + what + " does not start with the header magic");
    std::uint32_t tags, dataBytes;
    std::memcpy(&tags, intro + 8, 4);
    std::memcpy(&dataBytes, intro + 12, 4);
    tags = ntohl(tags);
    dataBytes = ntohl(dataBytes);
    const std::uint64_t blobBytes = 8 + std::uint64_t{tags} * 16 + dataBytes;
    if (tags == 0 || tags > kMaxHeaderTags)
        throw PackageRefused("the rpm " + what + " states " + std::to_string(tags) + " tags");
    if (blobBytes > cap)
        throw PackageRefused("the rpm " + what + " is larger than " + std::to_string(cap >> 20) +
                             " MiB");
    // headerImport takes the entry count and data size, then the entries.
    // Without a copy: the header takes over the malloc'd blob on success.
    unsigned char *blob = static_cast<unsigned char *>(std::malloc(blobBytes));
    if (!blob)
        throw PackageRefused("no memory for the rpm " + what);
    std::memcpy(blob, intro + 8, 8);
    if (!readAt(file, offset + kIntroBytes, blob + 8, blobBytes - 8)) {
        std::free(blob);
        throw PackageRefused("the file ends inside the rpm " + what);
    }
    end = offset + kIntroBytes + blobBytes - 8;
    HeaderPtr header(headerImport(blob, static_cast<unsigned>(blobBytes), 0));
    if (!header) {
        std::free(blob);
        throw PackageRefused("librpm finds the rpm " + what + " malformed");
    }
    return header;
}

// A string tag of the main header, "" when absent.
std::string stringTag(Header h, rpmTagVal tag) {
    const char *s = headerGetString(h, tag);
    return s ? s : "";
}

// The name of the source package from the source rpm's file name
// (acme-1.0-1.el9.src.rpm gives acme); "" when it is not of that form.
std::string sourceName(const std::string &sourceRpm) {
    std::string name = sourceRpm;
    for (int i = 0; i < 2; ++i) {
        const std::size_t dash = name.rfind('-');
        if (dash == std::string::npos || dash == 0)
            return "";
        name.resize(dash);
    }
    return name;
}

EntryKind kindOf(std::uint16_t mode) {
    switch (mode & 0170000) {
    case 0040000:
        return EntryKind::Directory;
    case 0100000:
        return EntryKind::Regular;
    default:
        return EntryKind::Other;
    }
}

// Whether rpm installs the entry of directory `dir` and base name `base`
// (as rpm -qlp lists it, both joined) where it names it. rpm joins a file's directory and base name
// as they stand and installs the file at the base name, so an empty base name, "." or one holding
// '/' names the folder itself or a place in another folder: rpm lists "/usr/bin/" or "/usr/bin/."
// as a file, which cannot be installed over the folder. A folder so named is left to the rule
// shared with the .deb reader (absolutePackagePath), which refuses "/." at its end: rpm makes it
// the folder above again, a second name for one path. A relative path is listed as it stands, and a
// mode of no file type rpm creates is refused by rpm on installing.
void requireInstallable(std::string_view dir, std::string_view base, std::uint16_t mode) {
    const bool folder = kindOf(mode) == EntryKind::Directory;
    const std::string_view start = dir.empty() ? base : dir;
    const auto shown = [&] { return quote(std::string(dir).append(base)); };
    const char *why = start.empty() || start.front() != '/' ? "is not an absolute path"
                      : folder                              ? nullptr
                      : base.empty()                        ? "has no base name"
                      : base == "."                         ? "has the base name '.'"
                      : base.find('/') != base.npos         ? "has a base name holding '/'"
                                                            : nullptr;
    if (why)
        throw PackageRefused("entry " + shown() + " " + why);
    switch (mode & 0170000) {
    case 0010000:
    case 0020000:
    case 0040000:
    case 0060000:
    case 0100000:
    case 0120000:
    case 0140000:
        return;
    default:
        char octal[16];
        std::snprintf(octal, sizeof octal, "%06o", unsigned{mode});
        throw PackageRefused("entry " + shown() + " has mode " + octal +
                             ", of no file type that rpm creates");
    }
}

// The file list as taken from the main header, so that the header (most of
// it digests and other per-file data) is freed before the map is built:
// per entry its directory and mode, and its base name next in `bases`, each
// ended by a NUL; an entry of the old form holds its whole path as base
// name, in the directory "".
struct RpmFileList {
    struct Entry {
        std::uint32_t dir;
        std::uint16_t mode;
    };
    std::vector<std::string> dirs;
    std::string bases;
    std::vector<Entry> entries;

    void add(std::uint32_t dir, std::string_view base, std::uint16_t mode) {
        entries.push_back({dir, mode});
        bases.append(base).push_back('\0');
    }
};

// The package's entries from the old form of the file list, each path whole
// (rpm before 4.0 and some packaging tools write it), with the file modes.
void takeWholePaths(Header h, rpmtd paths, RpmFileList &list) {
    TagData modes;
    if (!headerGet(h, RPMTAG_FILEMODES, modes.td, HEADERGET_MINMEM))
        throw PackageRefused("the file list lacks the files' modes");
    const rpm_count_t count = rpmtdCount(paths);
    if (rpmtdType(paths) != RPM_STRING_ARRAY_TYPE || rpmtdType(modes.td) != RPM_INT16_TYPE ||
        rpmtdCount(modes.td) != count)
        throw PackageRefused("the file list's tags do not fit together");
    list.dirs.emplace_back();
    list.entries.reserve(count);
    for (rpm_count_t i = 0; i < count; ++i) {
        rpmtdSetIndex(paths, static_cast<int>(i));
        rpmtdSetIndex(modes.td, static_cast<int>(i));
        const char *path = rpmtdGetString(paths);
        const std::uint16_t *mode = rpmtdGetUint16(modes.td);
        if (!path || !mode)
            throw PackageRefused("the file list's tags do not fit together");
        const std::string_view whole(path);
        const std::size_t base = whole.rfind('/') + 1;
        requireInstallable(whole.substr(0, base), whole.substr(base), *mode);
        list.add(0, whole, *mode);
    }
}

// The package's entries from the compressed file list (directory names,
// base names with their directory index, file modes), or, as rpm reads a
// header without directory names, from its old form.
RpmFileList takeFiles(Header h) {
    RpmFileList list;
    TagData bases, dirs, indexes, modes, paths;
    if (!headerGet(h, RPMTAG_BASENAMES, bases.td, HEADERGET_MINMEM)) {
        if (!headerIsEntry(h, RPMTAG_DIRNAMES) &&
            headerGet(h, RPMTAG_OLDFILENAMES, paths.td, HEADERGET_MINMEM))
            takeWholePaths(h, paths.td, list);
        return list; // otherwise a package without files
    }
    if (!headerGet(h, RPMTAG_DIRNAMES, dirs.td, HEADERGET_MINMEM) ||
        !headerGet(h, RPMTAG_DIRINDEXES, indexes.td, HEADERGET_MINMEM) ||
        !headerGet(h, RPMTAG_FILEMODES, modes.td, HEADERGET_MINMEM))
        throw PackageRefused("the file list lacks directory names, indexes or modes");
    const rpm_count_t count = rpmtdCount(bases.td);
    if (rpmtdType(bases.td) != RPM_STRING_ARRAY_TYPE ||
        rpmtdType(dirs.td) != RPM_STRING_ARRAY_TYPE || rpmtdType(indexes.td) != RPM_INT32_TYPE ||
        rpmtdType(modes.td) != RPM_INT16_TYPE || rpmtdCount(indexes.td) != count ||
        rpmtdCount(modes.td) != count)
        throw PackageRefused("the file list's tags do not fit together");
    rpmtdInit(dirs.td);
    for (const char *d; (d = rpmtdNextString(dirs.td));)
        list.dirs.emplace_back(d);
    list.entries.reserve(count);
    // the types checked above: an array of names, 32-bit and 16-bit numbers
    const char *const *baseNames = static_cast<const char *const *>(bases.td->data);
    const auto *dirIndexes = static_cast<const std::uint32_t *>(indexes.td->data);
    const auto *fileModes = static_cast<const std::uint16_t *>(modes.td->data);
    for (rpm_count_t i = 0; i < count; ++i) {
        if (dirIndexes[i] >= list.dirs.size())
            throw PackageRefused("a file names a directory the file list lacks");
        requireInstallable(list.dirs[dirIndexes[i]], baseNames[i], fileModes[i]);
        list.add(dirIndexes[i], baseNames[i], fileModes[i]);
    }
    return list;
}

// The per-file numbers of `tag` as rpm -i reads them: the tag's data taken
// as 32-bit numbers, whatever type the header gives it; none where the tag
// is absent, or not of the files' count or too short (librpm then leaves
// it out, complaining on standard error).
const std::uint32_t *fileNumbers(Header h, rpmTagVal tag, std::size_t files, TagData &data) {
    if (!headerGet(h, tag, data.td, HEADERGET_MINMEM) || rpmtdCount(data.td) != files ||
        rpmtdSize(data.td) < files * 4)
        return nullptr;
    return static_cast<const std::uint32_t *>(data.td->data);
}

// A ghost (RPMFILE_GHOST) is never installed; `flags` may be none.
bool ghost(const std::uint32_t *flags, std::size_t i) {
    return flags && flags[i] & RPMFILE_GHOST;
}

// Regular files of one device and inode number (not 0), ghosts aside, are
// one file under several names: rpm sets each name's mode in header order,
// and the last one stays on all of them. rpmbuild numbers the inodes by
// the files' order, a name of a file seen before taking that file's
// number, so where the numbers only grow no two names share one and
// nothing is sorted.
void shareModesOfLinks(RpmFileList &list, const std::uint32_t *inodes, const std::uint32_t *devices,
                       const std::uint32_t *flags) {
    const std::uint32_t files = static_cast<std::uint32_t>(list.entries.size());
    const auto linkable = [&](std::uint32_t i) {
        return kindOf(list.entries[i].mode) == EntryKind::Regular && !ghost(flags, i) &&
               inodes[i] != 0;
    };
    const auto key = [&](std::uint32_t i) { return std::uint64_t{devices[i]} << 32 | inodes[i]; };
    std::uint64_t last = 0; // below every key, an inode not being 0
    bool growing = true;
    for (std::uint32_t i = 0; i < files && growing; ++i)
        if (linkable(i)) {
            growing = key(i) > last;
            last = key(i);
        }
    if (growing)
        return;
    std::vector<std::uint32_t> linked;
    for (std::uint32_t i = 0; i < files; ++i)
        if (linkable(i))
            linked.push_back(i);
    std::sort(linked.begin(), linked.end(), [&](std::uint32_t a, std::uint32_t b) {
        return key(a) != key(b) ? key(a) < key(b) : a < b;
    });
    for (auto first = linked.begin(); first != linked.end();) {
        const auto end = std::find_if(first, linked.end(),
                                      [&](std::uint32_t i) { return key(i) != key(*first); });
        const std::uint16_t perm = list.entries[*(end - 1)].mode & 07777;
        for (auto it = first; it != end; ++it)
            list.entries[*it].mode = (list.entries[*it].mode & ~07777) | perm;
        first = end;
    }
}

// What rpm -i leaves of the files' modes: a ghost is never executable, and
// names of one file share a mode.
void takeWhatRpmLeaves(Header h, RpmFileList &list) {
    const std::size_t files = list.entries.size();
    TagData flagData, inodeData, deviceData;
    const std::uint32_t *flags = fileNumbers(h, RPMTAG_FILEFLAGS, files, flagData);
    const std::uint32_t *inodes = fileNumbers(h, RPMTAG_FILEINODES, files, inodeData);
    const std::uint32_t *devices =
        inodes ? fileNumbers(h, RPMTAG_FILEDEVICES, files, deviceData) : nullptr;
    if (devices)
        shareModesOfLinks(list, inodes, devices, flags);
    for (std::size_t i = 0; i < files; ++i)
        if (ghost(flags, i))
            list.entries[i].mode &= ~0111;
}

// Takes the list, which is freed on return, before the map is finished: a
// list emptied by assignment would keep its names' bytes.
void addFiles(RpmFileList list, PackageMapBuilder &builder) {
    builder.expect(list.entries.size());
    std::string path;
    const char *base = list.bases.c_str();
    for (const RpmFileList::Entry &e : list.entries) {
        path.assign(list.dirs[e.dir]).append(base);
        base += std::strlen(base) + 1;
        builder.add(path, kindOf(e.mode), e.mode & 07777);
    }
    builder.requireFoldersAbove();
}

} // namespace

ravk::Value readRpmPackage(const std::string &path) {
    PackageFile file(path);
    unsigned char lead[kLeadBytes];
    static const unsigned char leadMagic[] = {0xed, 0xab, 0xee, 0xdb};
    // Lead: magic, format 3 or 4, type 0 (binary; 1 is a source package).
    if (!readAt(file, 0, lead, sizeof lead))
        throw PackageRefused("the file ends inside the rpm lead");
    if (std::memcmp(lead, leadMagic, 4) != 0)
        throw PackageRefused("it is no rpm package: the lead magic is missing");
    if (lead[4] != 3 && lead[4] != 4)
        throw PackageRefused("rpm format " + std::to_string(lead[4]) + " is not 3 or 4");
    if (lead[6] != 0 || lead[7] != 0)
        throw PackageRefused("it is a source rpm, not a binary package");
    std::uint64_t signatureEnd = 0, headerEnd = 0;
    const HeaderPtr signature =
        readHeader(file, kLeadBytes, kMaxSignatureBytes, "signature header", signatureEnd);
    const std::uint64_t headerStart = (signatureEnd + 7) / 8 * 8;
    HeaderPtr header = readHeader(file, headerStart, kMaxHeaderBytes, "header", headerEnd);
    // Header and payload size; without it, at least some payload must follow.
    // A recorded size must cover the header and some payload. Compared by
    // subtraction, since a hostile size may be near 2^64.
    std::uint64_t recorded = headerGetNumber(signature.get(), RPMSIGTAG_LONGSIZE);
    if (recorded == 0)
        recorded = headerGetNumber(signature.get(), RPMSIGTAG_SIZE);
    const std::uint64_t headerBytes = headerEnd - headerStart;
    if (recorded != 0 && recorded <= headerBytes)
        throw PackageRefused("the rpm signature header records " + std::to_string(recorded) +
                             " bytes of header and payload, no more than the header's " +
                             std::to_string(headerBytes));
    if (file.size() - headerStart < (recorded ? recorded : headerBytes + 1))
        throw PackageRefused("the file ends inside the rpm payload");

    // The header is freed before the map is built: at no time are both
    // held.
    PackageMapBuilder builder(Installer::Rpm);
    RpmFileList files = withinPart("file list", [&] {
        RpmFileList list = takeFiles(header.get());
        requireRpmReadsFiles(header.get(), list.entries.size());
        takeWhatRpmLeaves(header.get(), list);
        return list;
    });
    const std::string version = stringTag(header.get(), RPMTAG_VERSION);
    const std::string release = stringTag(header.get(), RPMTAG_RELEASE);
    PackageIdentity id{stringTag(header.get(), RPMTAG_NAME), version + "-" + release, version,
                       stringTag(header.get(), RPMTAG_SUMMARY),
                       sourceName(stringTag(header.get(), RPMTAG_SOURCERPM))};
    header.reset();
    withinPart("file list", [&] { addFiles(std::move(files), builder); });
    if (release.empty())
        throw PackageRefused("the rpm header states no release");
    return builder.finish(id);
}

} // namespace interfaces::detail
