// rpm builds the files of a package (librpm's file set, rpmfilesNew) from
// the compressed file list and the per-file data beside it; when any of it
// is missing or of another count, it builds none and lists no file. Where
// it builds none for a query (rpm -qlp; librpm 4.18, lib/rpmfi.c) is
// checked here against the header directly: the file list itself is
// checked as it is taken (package_rpm.cpp takeFiles, at least as strictly
// as librpm's indexSane), the per-file data by the table below, and a
// relocated package's original paths by requireOriginalPaths. librpm's
// own set would cost a third of the reading (27 M instructions for 20,000
// files, most of it interning every name in a string pool) and, with the
// inode numbers, a hash table of hard links that a crafted header makes
// quadratic. What librpm takes as found, never refusing the set for it
// (digests, signatures, link targets), is not checked.
#include "package_rpmfiles.h"
#include "package_refusal.h"
#include "package_rpmheader.h"

#include <rpm/rpmtag.h>

#include <cstdint>
#include <string>

namespace interfaces::detail {

namespace {

// Per-file data that rpm requires to be of the files' count when it reads
// a file list for a query (the modes are the reader's own, addFiles): the
// owners' and groups' names always, as a list of names, the others when
// present; numbers must take at least `width` bytes each, as librpm stores
// them.
struct PerFileTag {
    rpmTagVal tag;
    const char *name;
    const char *what;
    std::size_t width; // 0: names or texts
    bool required;
};
constexpr PerFileTag kPerFileTags[] = {
    {RPMTAG_FILEUSERNAME, "FILEUSERNAME", "owners", 0, true},
    {RPMTAG_FILEGROUPNAME, "FILEGROUPNAME", "groups", 0, true},
    {RPMTAG_FILESIZES, "FILESIZES", "sizes", 4, false},
    {RPMTAG_LONGFILESIZES, "LONGFILESIZES", "sizes", 8, false},
    {RPMTAG_FILESTATES, "FILESTATES", "states", 1, false},
    {RPMTAG_FILEFLAGS, "FILEFLAGS", "flags", 4, false},
    {RPMTAG_FILECAPS, "FILECAPS", "capabilities", 0, false},
    {RPMTAG_FILEMTIMES, "FILEMTIMES", "modification times", 4, false},
    {RPMTAG_FILERDEVS, "FILERDEVS", "device numbers", 2, false},
    {RPMTAG_FILEINODES, "FILEINODES", "inode numbers", 4, false},
};

[[noreturn]] void refuse(const std::string &what) {
    throw PackageRefused("the file list " + what + "; rpm reads no files from it");
}

void requirePerFileTag(Header h, const PerFileTag &tag, std::size_t files) {
    TagData data;
    const std::string forFiles =
        std::string(" (") + tag.name + ") for its " + std::to_string(files) + " files";
    if (!headerGet(h, tag.tag, data.td, HEADERGET_MINMEM)) {
        if (tag.required)
            refuse(std::string("names no ") + tag.what + forFiles);
        return;
    }
    const rpm_count_t count = rpmtdCount(data.td);
    if (count != files)
        refuse((tag.required ? "names " : "gives ") + std::to_string(count) + " " + tag.what +
               forFiles);
    if (tag.required && rpmtdType(data.td) != RPM_STRING_ARRAY_TYPE)
        refuse(std::string("gives its ") + tag.what + " (" + tag.name + ") as no list of names");
    if (rpmtdSize(data.td) < files * tag.width)
        refuse(std::string("gives its ") + tag.what + " (" + tag.name + ") in " +
               std::to_string(rpmtdSize(data.td)) + " bytes, fewer than its " +
               std::to_string(files) + " files need");
}

// A relocated package keeps its original paths (ORIGBASENAMES,
// ORIGDIRNAMES, ORIGDIRINDEXES) beside the file list. rpm builds no file
// set when they are there but do not fit together (librpm's indexSane:
// some directories, an index of 32 bits for each name, each naming one
// of the directories) or name another count of files. Tag data that
// headerGet does not give (a broken region) counts as none, as librpm
// reads it.
void requireOriginalPaths(Header h, std::size_t files) {
    TagData bases, dirs, indexes;
    if (!headerIsEntry(h, RPMTAG_ORIGBASENAMES) ||
        !headerGet(h, RPMTAG_ORIGBASENAMES, bases.td, HEADERGET_MINMEM))
        return;
    headerGet(h, RPMTAG_ORIGDIRNAMES, dirs.td, HEADERGET_MINMEM);
    headerGet(h, RPMTAG_ORIGDIRINDEXES, indexes.td, HEADERGET_MINMEM);
    const rpm_count_t count = rpmtdCount(bases.td), dirCount = rpmtdCount(dirs.td);
    bool fit = count > 0 && dirCount > 0 && rpmtdCount(indexes.td) == count &&
               rpmtdType(indexes.td) == RPM_INT32_TYPE;
    const auto *index = static_cast<const std::uint32_t *>(indexes.td->data);
    for (rpm_count_t i = 0; fit && i < count; ++i)
        fit = index[i] < dirCount;
    if (!fit)
        refuse("gives original paths (ORIGBASENAMES) whose directories do not fit them");
    if (count != files)
        refuse("gives " + std::to_string(count) + " original paths (ORIGBASENAMES) for its " +
               std::to_string(files) + " files");
}

} // namespace

void requireRpmReadsFiles(Header h, std::size_t files) {
    if (files == 0)
        return; // rpm requires nothing more of a package without files
    for (const PerFileTag &tag : kPerFileTags)
        requirePerFileTag(h, tag, files);
    requireOriginalPaths(h, files);
}

} // namespace interfaces::detail
