// The entries of a package's data tar, as the package map takes them.
#pragma once

#include "package_map.h"

#include <string>

struct archive;
struct archive_entry;

namespace interfaces::detail {

class PaxHeaderCheck;

// The entries of an open tar reader, one after the other. Before the
// reader takes the headers of an entry, `check` (the check of the stream
// the reader reads) learns where they begin.
class TarEntries {
public:
    TarEntries(archive *tar, PaxHeaderCheck &check) : tar_(tar), check_(check) {}

    // ARCHIVE_OK with the next entry, ARCHIVE_EOF after the last one, or
    // another code on any damage (failure()). Throws PackageRefused when
    // the header check refuses a header that the reader holds already.
    int next(archive_entry **entry);

    // What the entry (no hard link) is by its own tar header: a regular
    // file whose name ends in '/' stays one, where the reader types it as
    // a folder.
    EntryKind kindOf(archive_entry *entry) const;

    // Refuses every pax header from here on, as dpkg's unpacker does
    // (PaxHeaderCheck::refusePaxHeaders): for a data.tar.
    void refusePaxHeaders();

    // Why next() stopped, naming the entry it stopped in or after.
    std::string failure() const;

private:
    archive *tar_;
    PaxHeaderCheck &check_;
    bool inEntry_ = false;
    std::string name_; // of the last entry, as it stands in the archive
    std::string failure_;
};

// Hands every entry header of `entries`, a data.tar's, to `builder`, in
// archive order, up to the clean end of the archive. Throws PackageRefused
// when a pax header comes (as dpkg does), an entry is refused or the
// archive is damaged (TarEntries::failure). The entries' data is skipped,
// never read.
void readTarEntries(TarEntries &entries, PackageMapBuilder &builder);

// The reason a libarchive reader `a` stopped: its error text, which a read
// callback of ours sets to the cause it found (package_stream.h).
std::string tarFailure(archive *a);

} // namespace interfaces::detail
