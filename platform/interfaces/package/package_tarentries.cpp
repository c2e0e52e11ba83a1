/*
 * Walks the entries of a libarchive tar reader for the package map. next() skips the rest of the
 * current entry, tells the header check where the next headers begin, and only then reads the
 * header. It keeps the entry's name so that failure() can say where reading stopped.
 */
#include "package_tarentries.h"
#include "package_paxcheck.h"
#include "package_refusal.h"
#include "package_text.h"

#include <archive.h>
#include <archive_entry.h>

namespace interfaces::detail {

EntryKind TarEntries::kindOf(archive_entry *entry) const {
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        // When check_.entryType() is '0' or NUL, the regular-file flags, a folder to libarchive
        // stays Regular; links, devices and FIFOs are Other.
        return check_.entryType() == '0' || check_.entryType() == '\0' ? EntryKind::Regular
                                                                       : EntryKind::Directory;
    case AE_IFREG:
        return EntryKind::Regular;
    default:
        return EntryKind::Other;
    }
}

int TarEntries::next(archive_entry **entry) {
    // Passing over the rest of the entry before brings the reader to where
    // the next headers begin; filter 0 counts what it took.
    if (inEntry_ && archive_read_data_skip(tar_) != ARCHIVE_OK) {
        // Stored so that failure() reports this cause instead of libarchive's text.
        failure_ = "entry " + quote(name_) + ": its data runs past the end of the tar archive";
        return ARCHIVE_FATAL;
    }
    inEntry_ = false;
    // The offset is read before the header, so the check learns where the headers begin before the
    // reader takes them; its refusal throws instead of returning a code.
    if (!check_.headersAt(static_cast<std::uint64_t>(archive_filter_bytes(tar_, 0))))
        throw PackageRefused(check_.failure());
    const int rc = archive_read_next_header(tar_, entry);
    // Set only when a header was read, so data is skipped only then; on failure name_ keeps the
    // previous entry, which failure() names.
    inEntry_ = rc == ARCHIVE_OK;
    if (inEntry_) {
        const char *name = archive_entry_pathname(*entry);
        name_ = name ? name : "";
    }
    return rc;
}

std::string TarEntries::failure() const {
    if (!failure_.empty())
        return failure_;
    // libarchive's words for a cut or damaged header name no entry.
    const std::string text = tarFailure(tar_);
    const std::string next = name_.empty() ? "the first entry" : "the entry after " + quote(name_);
    // rfind at position 0 tests a prefix.
    if (text.rfind("Truncated tar archive", 0) == 0)
        return "the tar archive ends inside the header of " + next;
    if (text.rfind("Damaged tar archive", 0) == 0)
        return "the header of " + next + " is no tar header: its checksum does not match";
    return "the header of " + next + ": " + text;
}

std::string tarFailure(archive *a) {
    const char *text = archive_error_string(a);
    return text && *text ? text : "the archive is damaged";
}

void TarEntries::refusePaxHeaders() {
    check_.refusePaxHeaders();
}

// A hard link is one more name of a regular file listed before, whatever
// type libarchive gives it.
void readTarEntries(TarEntries &entries, PackageMapBuilder &builder) {
    entries.refusePaxHeaders();
    archive_entry *entry = nullptr;
    int rc;
    while ((rc = entries.next(&entry)) == ARCHIVE_OK) {
        const char *path = archive_entry_pathname_utf8(entry);
        if (!path)
            throw PackageRefused("an entry's name is not UTF-8");
        // Any entry with a hard-link target goes to addHardLink(), whatever its type; a symbolic
        // link's target is checked only when it has one.
        if (const char *target = archive_entry_hardlink_utf8(entry))
            builder.addHardLink(path, target, archive_entry_perm(entry));
        else {
            builder.add(path, entries.kindOf(entry), archive_entry_perm(entry));
            const char *linkTarget = archive_entry_symlink(entry);
            if (archive_entry_filetype(entry) == AE_IFLNK && linkTarget)
                requireLinkTargetFits(path, linkTarget);
        }
    }
    if (rc != ARCHIVE_EOF)
        throw PackageRefused(entries.failure());
    builder.requireFoldersAbove();
}

} // namespace interfaces::detail
