#include "package_tarentries.h"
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

std::string tarFailure(archive *a) {
    const char *text = archive_error_string(a);
    return text && *text ? text : "the archive is damaged";
}

void readTarEntries(archive *tar, PackageMapBuilder &builder) {
    archive_entry *entry = nullptr;
    int rc;
    while ((rc = archive_read_next_header(tar, &entry)) == ARCHIVE_OK) {
        const char *path = archive_entry_pathname_utf8(entry);
        if (!path)
            throw PackageRefused("an entry's name is not UTF-8");
        builder.add(path, kindOf(entry), archive_entry_perm(entry));
    }
    if (rc != ARCHIVE_EOF)
        throw PackageRefused(tarFailure(tar));
}

} // namespace interfaces::detail
