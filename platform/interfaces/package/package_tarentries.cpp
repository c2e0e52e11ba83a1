#include "package_tarentries.h"
#include "package_paxcheck.h"
#include "package_refusal.h"

#include <archive.h>
#include <archive_entry.h>

namespace interfaces::detail {

namespace {

// A hard link is one more name of a regular file; its own header carries
// the file's permissions, so the target is never looked up.
EntryKind kindOf(archive_entry *entry) {
    if (archive_entry_hardlink(entry))
        return EntryKind::Regular;
    switch (archive_entry_filetype(entry)) {
    case AE_IFDIR:
        return EntryKind::Directory;
    case AE_IFREG:
        return EntryKind::Regular;
    default:
        return EntryKind::Other;
    }
}

} // namespace

int TarEntries::next(archive_entry **entry) {
    // Passing over the rest of the entry before brings the reader to where
    // the next headers begin; filter 0 counts what it took.
    if (inEntry_ && archive_read_data_skip(tar_) != ARCHIVE_OK)
        return ARCHIVE_FATAL;
    inEntry_ = false;
    if (!check_.headersAt(static_cast<std::uint64_t>(archive_filter_bytes(tar_, 0))))
        throw PackageRefused(check_.failure());
    const int rc = archive_read_next_header(tar_, entry);
    inEntry_ = rc == ARCHIVE_OK;
    return rc;
}

std::string tarFailure(archive *a) {
    const char *text = archive_error_string(a);
    return text && *text ? text : "the archive is damaged";
}

void readTarEntries(TarEntries &entries, PackageMapBuilder &builder) {
    archive_entry *entry = nullptr;
    int rc;
    while ((rc = entries.next(&entry)) == ARCHIVE_OK) {
        const char *path = archive_entry_pathname_utf8(entry);
        if (!path)
            throw PackageRefused("an entry's name is not UTF-8");
        builder.add(path, kindOf(entry), archive_entry_perm(entry));
    }
    if (rc != ARCHIVE_EOF)
        throw PackageRefused(tarFailure(entries.reader()));
}

} // namespace interfaces::detail
