// A .deb is an ar archive: "debian-binary" ("2.x"), then control.tar[.gz|
// .xz|.zst] and data.tar[.gz|.xz|.zst]; members whose names start with "_"
// are extensions and are passed over. Both tar members are read as nested
// archives straight from the ar stream (MemberStream), the file data being
// skipped, never stored.
#include "package_deb.h"
#include "package_control.h"
#include "package_file.h"
#include "package_map.h"
#include "package_stream.h"
#include "package_tarentries.h"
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

constexpr std::size_t kReadBlock = 256 * 1024;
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
// LANG=C as under any UTF-8 locale.
class Utf8Locale {
public:
    Utf8Locale() : own_(newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0))) {
        if (own_)
            previous_ = uselocale(own_);
    }
    ~Utf8Locale() {
        if (own_) {
            uselocale(previous_);
            freelocale(own_);
        }
    }
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;

private:
    locale_t own_;
    locale_t previous_ = locale_t(0);
};

// The member's content when it is at most `cap` bytes long.
std::optional<std::string> readSmall(archive *a, archive_entry *entry, la_int64_t cap) {
    const la_int64_t size = archive_entry_size(entry);
    if (size < 0 || size > cap)
        return std::nullopt;
    std::string data(static_cast<std::size_t>(size), '\0');
    std::size_t have = 0;
    while (have < data.size()) {
        const la_ssize_t n = archive_read_data(a, data.data() + have, data.size() - have);
        if (n <= 0)
            return std::nullopt;
        have += static_cast<std::size_t>(n);
    }
    return data;
}

// A reader of the tar archive inside the current member of `outer`.
class NestedTar {
public:
    NestedTar(archive *outer, Compression compression)
        : stream_(outer, compression), tar_(archive_read_new()) {}

    bool open() {
        return tar_ && archive_read_support_format_tar(tar_.get()) == ARCHIVE_OK &&
               stream_.openOn(tar_.get()) == ARCHIVE_OK;
    }
    // ARCHIVE_OK with the next entry, ARCHIVE_EOF after the last one, or
    // another code on any damage.
    int next(archive_entry **entry) { return archive_read_next_header(tar_.get(), entry); }
    archive *get() const { return tar_.get(); }
    // After the last entry: the compressed stream must end with the member.
    bool finish() { return stream_.drain(); }

private:
    MemberStream stream_;
    Archive tar_;
};

std::optional<ControlFields> readControl(NestedTar &tar) {
    std::optional<ControlFields> fields;
    archive_entry *entry = nullptr;
    int rc;
    for (std::size_t count = 0; (rc = tar.next(&entry)) == ARCHIVE_OK;) {
        if (++count > kMaxControlEntries)
            return std::nullopt;
        const char *name = archive_entry_pathname(entry);
        const std::string_view n = name ? name : "";
        if ((n == "./control" || n == "control") && archive_entry_filetype(entry) == AE_IFREG) {
            if (fields)
                return std::nullopt;
            const auto text = readSmall(tar.get(), entry, kMaxControlBytes);
            if (!text || !(fields = parseControl(*text)))
                return std::nullopt;
        }
    }
    if (rc != ARCHIVE_EOF || !tar.finish())
        return std::nullopt;
    return fields;
}

bool readData(NestedTar &tar, PackageMapBuilder &builder) {
    return readTarEntries(tar.get(), builder) && tar.finish();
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
std::optional<PackageIdentity> identityOf(const ControlFields &control) {
    std::string version = control.version;
    const std::size_t colon = version.find(':');
    if (colon != std::string::npos) {
        if (colon == 0 || version.find_first_not_of("0123456789") != colon)
            return std::nullopt;
        version.erase(0, colon + 1);
    }
    const std::size_t dash = version.rfind('-');
    return PackageIdentity{control.package, version,
                           dash == std::string::npos ? version : version.substr(0, dash),
                           control.description, control.source};
}

// Which tar member a member name stands for, with its compression.
std::optional<Compression> memberCompression(std::string_view name, std::string_view stem) {
    if (name.substr(0, stem.size()) != stem)
        return std::nullopt;
    return compressionOfSuffix(name.substr(stem.size()));
}

// Reads the data member: a multi-block xz member in parallel where that
// succeeds, otherwise (and always for the final word on a damaged member)
// in one sequential pass.
bool readDataMember(int fd, archive *ar, std::string_view name, la_int64_t size,
                    Compression compression, DebDataReading how, PackageMapBuilder &builder) {
    if (compression == Compression::Xz && how != DebDataReading::Sequential) {
        const auto offset = memberDataOffset(fd, archive_read_header_position(ar), name, size);
        if (offset && readXzTarInParallel(fd, *offset, static_cast<std::uint64_t>(size), builder))
            return true;
        builder = PackageMapBuilder();
    }
    if (how == DebDataReading::ParallelOnly)
        return false;
    NestedTar tar(ar, compression);
    return tar.open() && readData(tar, builder);
}

} // namespace

std::optional<ravk::Value> readDebPackage(const std::string &path, DebDataReading how) {
    const Utf8Locale locale;
    PackageFile file(path);
    Archive ar(archive_read_new());
    if (!file.isOpen() || !ar || archive_read_support_format_ar(ar.get()) != ARCHIVE_OK ||
        archive_read_open_fd(ar.get(), file.fd(), kReadBlock) != ARCHIVE_OK)
        return std::nullopt;

    std::optional<ControlFields> control;
    PackageMapBuilder builder;
    bool haveData = false;
    archive_entry *member = nullptr;
    int rc;
    for (std::size_t index = 0; (rc = archive_read_next_header(ar.get(), &member)) == ARCHIVE_OK;
         ++index) {
        const char *rawName = archive_entry_pathname(member);
        const std::string_view name = rawName ? rawName : "";
        if (index == 0) {
            const auto magic = name == "debian-binary"
                                   ? readSmall(ar.get(), member, kMaxDebianBinaryBytes)
                                   : std::nullopt;
            if (!magic || magic->rfind("2.", 0) != 0 || magic->back() != '\n')
                return std::nullopt;
            continue;
        }
        if (!name.empty() && name.front() == '_')
            continue;
        if (const auto c = memberCompression(name, "control.tar"); c && !control && !haveData) {
            NestedTar tar(ar.get(), *c);
            if (!tar.open() || !(control = readControl(tar)))
                return std::nullopt;
        } else if (const auto d = memberCompression(name, "data.tar"); d && control && !haveData) {
            if (!readDataMember(file.fd(), ar.get(), name, archive_entry_size(member), *d, how,
                                builder))
                return std::nullopt;
            haveData = true;
        } else
            return std::nullopt;
    }
    if (rc != ARCHIVE_EOF || !haveData)
        return std::nullopt;
    const auto identity = identityOf(*control);
    return identity ? builder.finish(*identity) : std::nullopt;
}

} // namespace interfaces::detail
