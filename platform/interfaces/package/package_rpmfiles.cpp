// rpm builds the files of a package (librpm's file set) from the compressed
// file list and the per-file data beside it; when any of it is missing or
// of another count, it builds none and lists no file. The table below names
// the tag for what rpm requires of the per-file data (librpm only prints
// its complaint on standard error); librpm's own file set judges the rest.
// That set is built without the inode numbers, whose count the table
// checks: with them librpm also looks for hard links in a hash table that a
// crafted header (distinct device and inode pairs of one hash) makes
// quadratic, 60 s for 250,000 files; without them the set of 250,000 files
// costs 0.05 s, and reading such a package 7% more instructions
// (bench/package).
// Nor does the set hold what librpm takes as found, never refusing the set
// for it (digests, signatures, link targets), and it reads the per-file
// numbers in place of copying them: it says whether rpm reads the files as
// the query's set does, at half its memory (10 MB less for 200,000 files).
#include "package_rpmfiles.h"
#include "package_refusal.h"
#include "package_rpmheader.h"

#include <rpm/rpmfiles.h>
#include <rpm/rpmtag.h>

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

} // namespace

void requireRpmReadsFiles(Header h, std::size_t files) {
    if (files > 0)
        for (const PerFileTag &tag : kPerFileTags)
            requirePerFileTag(h, tag, files);
    headerConvert(h, HEADERCONV_COMPRESSFILELIST);
    rpmfiles set = rpmfilesNew(nullptr, h, RPMTAG_BASENAMES,
                               RPMFI_FLAGS_QUERY | RPMFI_NOFILEINODES | RPMFI_NOFILEDIGESTS |
                                   RPMFI_NOFILESIGNATURES | RPMFI_NOVERITYSIGNATURES |
                                   RPMFI_NOFILELINKTOS | RPMFI_KEEPHEADER);
    if (!set)
        refuse("of " + std::to_string(files) + " files makes no file set for librpm");
    const rpm_count_t read = rpmfilesFC(set);
    rpmfilesFree(set);
    if (read != files)
        throw PackageRefused("rpm reads " + std::to_string(read) + " files from the file list, " +
                             "not its " + std::to_string(files));
}

} // namespace interfaces::detail
