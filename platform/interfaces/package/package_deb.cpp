// A .deb is an ar archive: "debian-binary" ("2.x"), then control.tar[.gz|
// .xz|.zst] and data.tar[.gz|.xz|.zst|.bz2|.lzma] (the compressions dpkg
// reads for each); members whose names start with "_" are extensions and
// are passed over. Both tar members are read as nested
// archives straight from the ar stream (MemberStream), the file data being
// skipped, never stored.
#include "package_deb.h"
#include "package_control.h"
#include "package_file.h"
#include "package_map.h"
#include "package_refusal.h"
#include "package_stream.h"
#include "package_tarentries.h"
#include "package_text.h"
#include "package_xzparallel.h"

#include <archive.h>
#include <archive_entry.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

namespace interfaces::detail {

namespace {

// The package file is read in blocks of 64 KiB: a larger block is a large
// allocation, which AddressSanitizer maps and unmaps for each package.
constexpr std::size_t kReadBlock = 64 * 1024;
// Caps of the control member: its file count and the control file's size.
constexpr std::size_t kMaxControlEntries = 1000;
constexpr la_int64_t kMaxControlBytes = 1 << 20;
constexpr la_int64_t kMaxDebianBinaryBytes = 64;

struct ArchiveFree {
    void operator()(archive *a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveFree>;

// libarchive turns names into text through the thread's locale; a UTF-8
// locale for the time of the reading gives the same UTF-8 names under
// LANG=C as under any UTF-8 locale. The locale is loaded once: loading and
// freeing it cost more than reading a small package.
class Utf8Locale {
public:
    Utf8Locale() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        if (utf8)
            previous_ = uselocale(utf8);
    }
    ~Utf8Locale() {
        if (previous_)
            uselocale(previous_);
    }
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;

private:
    locale_t previous_ = locale_t(0);
};

// The member's content, which must be at most `cap` bytes long.
std::string readSmall(archive *a, archive_entry *entry, la_int64_t cap) {
    const la_int64_t size = archive_entry_size(entry);
    if (size < 0 || size > cap)
        throw PackageRefused("it is larger than " + std::to_string(cap) + " bytes");
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t have = 0;
    while (have < data.size()) {
        const la_ssize_t n = archive_read_data(a, data.data() + have, data.size() - have);
        if (n <= 0)
            throw PackageRefused("it is cut short: " + tarFailure(a));
        have += static_cast<std::size_t>(n);
    }
    return data;
}

// A reader of the tar archive inside the current member of `outer`.
class NestedTar {
public:
    NestedTar(archive *outer, Compression compression, la_int64_t compressedBytes)
        : stream_(outer, compression,
                  static_cast<std::uint64_t>(std::max<la_int64_t>(compressedBytes, 0))),
          tar_(archive_read_new()), entries_(tar_.get(), stream_.headerCheck()) {
        if (!tar_ || archive_read_support_format_tar(tar_.get()) != ARCHIVE_OK ||
            stream_.openOn(tar_.get()) != ARCHIVE_OK)
            throw PackageRefused(tar_ ? tarFailure(tar_.get()) : "no tar reader");
    }

    // As TarEntries::next.
    int next(archive_entry **entry) { return entries_.next(entry); }
    archive *get() const { return tar_.get(); }
    // Why the reading stopped: the compressed stream's fault if it has one,
    // since the tar reader may have told its own consequence of it since.
    std::string failure() const {
        return stream_.failure().empty() ? entries_.failure() : stream_.failure();
    }
    void readEntries(PackageMapBuilder &builder) {
        try {
            readTarEntries(entries_, builder);
        } catch (const PackageRefused &) {
            if (!stream_.failure().empty())
                throw PackageRefused(stream_.failure());
            throw;
        }
    }
    // After the last entry: the compressed stream must end with the member,
    // soon after the archive (filter 0 counts what the tar reader took).
    void finish() {
        stream_.drain(static_cast<std::uint64_t>(archive_filter_bytes(tar_.get(), 0)));
    }

private:
    // The reader keeps a pointer to the stream and calls back into it until
    // it is freed, so it is declared after the stream and goes first.
    MemberStream stream_;
    Archive tar_;
    TarEntries entries_;
};

ControlFields readControl(NestedTar &tar) {
    std::optional<ControlFields> fields;
    archive_entry *entry = nullptr;
    int rc;
    for (std::size_t count = 0; (rc = tar.next(&entry)) == ARCHIVE_OK;) {
        if (++count > kMaxControlEntries)
            throw PackageRefused("more than 1000 entries");
        const char *name = archive_entry_pathname(entry);
        const std::string_view n = name ? name : "";
        if ((n == "./control" || n == "control") && archive_entry_filetype(entry) == AE_IFREG) {
            if (fields)
                throw PackageRefused("two control files");
            fields = withinPart("control file", [&] {
                return parseControl(readSmall(tar.get(), entry, kMaxControlBytes));
            });
        }
    }
    if (rc != ARCHIVE_EOF)
        throw PackageRefused(tar.failure());
    tar.finish();
    if (!fields)
        throw PackageRefused("no control file");
    return *fields;
}

// An ar header's size field: decimal, blank-padded to ten characters.
std::string sizeField(la_int64_t size) {
    std::string field = std::to_string(size);
    field.resize(std::max<std::size_t>(field.size(), 10), ' ');
    return field;
}

// Where the current member's data starts in the file: right after its
// 60-byte header at `headerAt`, which must state the member's name and
// size (a BSD long name would put the name into the data area).
std::optional<std::uint64_t> memberDataOffset(int fd, la_int64_t headerAt, std::string_view name,
                                              la_int64_t size) {
    char header[60];
    if (headerAt < 0 || ::pread(fd, header, sizeof header, headerAt) != sizeof header ||
        std::string_view(header + 58, 2) != "`\n" || name.size() > 16 ||
        std::string_view(header, name.size()) != name ||
        (name.size() < 16 && header[name.size()] != ' ' && header[name.size()] != '/') ||
        std::string_view(header + 48, 10) != sizeField(size))
        return std::nullopt;
    return static_cast<std::uint64_t>(headerAt) + sizeof header;
}

// "1:2.30-4" gives package version "2.30-4" and upstream version "2.30".
PackageIdentity identityOf(const ControlFields &control) {
    std::string version = control.version;
    const std::size_t colon = version.find(':');
    if (colon != std::string::npos) {
        if (colon == 0 || version.find_first_not_of("0123456789") != colon)
            throw PackageRefused("the version " + quote(control.version) +
                                 " has an epoch that is no number");
        version.erase(0, colon + 1);
    }
    const std::size_t dash = version.rfind('-');
    return PackageIdentity{
        control.package, version, dash == std::string::npos ? version : version.substr(0, dash),
        control.description, control.source.empty() ? control.package : control.source};
}

// Which tar member a member name stands for, with its compression: no
// result for another name; refused for a compression dpkg does not read
// there (bzip2 and lzma only for data.tar).
std::optional<Compression> memberCompression(std::string_view name, std::string_view stem) {
    if (name.substr(0, stem.size()) != stem)
        return std::nullopt;
    const auto compression = compressionOfSuffix(name.substr(stem.size()));
    if (!compression)
        throw PackageRefused("member " + quote(name) + " is not part of a Debian package");
    if (stem == "control.tar" &&
        (*compression == Compression::Bzip2 || *compression == Compression::Lzma))
        throw PackageRefused(std::string(name) +
                             ": dpkg does not read a control member of this compression");
    return compression;
}

// Reads the data member: a multi-block xz member in parallel where its
// layout suits that, otherwise in one sequential pass.
void readDataMember(int fd, archive *ar, std::string_view name, la_int64_t size,
                    Compression compression, DebDataReading how, PackageMapBuilder &builder) {
    ParallelXz parallel = ParallelXz::Unsuited;
    if (compression == Compression::Xz && how != DebDataReading::Sequential) {
        const auto offset = memberDataOffset(fd, archive_read_header_position(ar), name, size);
        if (offset)
            parallel = readXzTarInParallel(fd, *offset, static_cast<std::uint64_t>(size), builder);
        if (parallel == ParallelXz::Read)
            return;
        builder = PackageMapBuilder(Installer::Dpkg);
    }
    if (how == DebDataReading::ParallelOnly)
        throw PackageRefused(parallel == ParallelXz::OutOfMemory
                                 ? "the parallel reading ran out of memory"
                                 : "the member does not suit the parallel reading");
    NestedTar tar(ar, compression, size);
    tar.readEntries(builder);
    tar.finish();
}

} // namespace

ravk::Value readDebPackage(const std::string &path, DebDataReading how) {
    const Utf8Locale locale;
    PackageFile file(path);
    Archive ar(archive_read_new());
    if (!ar || archive_read_support_format_ar(ar.get()) != ARCHIVE_OK ||
        archive_read_open_fd(ar.get(), file.fd(), kReadBlock) != ARCHIVE_OK)
        throw PackageRefused("it is no ar archive: " +
                             (ar ? tarFailure(ar.get()) : std::string("no ar reader")));

    std::optional<ControlFields> control;
    PackageMapBuilder builder(Installer::Dpkg);
    bool haveData = false;
    archive_entry *member = nullptr;
    int rc;
    std::size_t index = 0;
    for (; (rc = archive_read_next_header(ar.get(), &member)) == ARCHIVE_OK; ++index) {
        const char *rawName = archive_entry_pathname(member);
        const std::string_view name = rawName ? rawName : "";
        if (index == 0) {
            if (name != "debian-binary")
                throw PackageRefused("the first member is " + quote(name) + ", not debian-binary");
            const std::string magic = withinPart("debian-binary", [&] {
                return readSmall(ar.get(), member, kMaxDebianBinaryBytes);
            });
            if (magic.rfind("2.", 0) != 0 || magic.back() != '\n')
                throw PackageRefused("debian-binary says " + quote(magic) + ", not format 2.x");
            continue;
        }
        if (!name.empty() && name.front() == '_')
            continue;
        if (const auto c = memberCompression(name, "control.tar")) {
            if (control || haveData)
                throw PackageRefused("a second control.tar member");
            control = withinPart(name, [&] {
                NestedTar tar(ar.get(), *c, archive_entry_size(member));
                return readControl(tar);
            });
        } else if (const auto d = memberCompression(name, "data.tar")) {
            if (!control)
                throw PackageRefused(std::string(name) + " comes before control.tar");
            if (haveData)
                throw PackageRefused("a second data.tar member");
            withinPart(name, [&] {
                readDataMember(file.fd(), ar.get(), name, archive_entry_size(member), *d, how,
                               builder);
            });
            haveData = true;
        } else
            throw PackageRefused("member " + quote(name) + " is not part of a Debian package");
    }
    if (rc != ARCHIVE_EOF)
        throw PackageRefused(
            (index == 0 ? "it is no Debian package: " : "the ar archive is damaged: ") +
            tarFailure(ar.get()));
    if (!haveData)
        throw PackageRefused(control ? "there is no data.tar member"
                                     : "there is no control.tar member");
    return builder.finish(identityOf(*control));
}

} // namespace interfaces::detail
