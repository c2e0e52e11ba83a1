// The package's own installation directories (`softdir_t`).
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace interfaces::detail {

// The names a directory may carry to count as the package's own: the
// package name, the source package name and their stems.
struct PackageNames {
    std::string package;
    std::string source; // empty when the package does not name one
};

// Collects the installation directories of a package from its entries.
//
// Rule: each directory that is one of the package's entries or holds one is
// walked from the top down; the first directory on that walk that is the
// product's own is offered, and the walk stops there. A directory is the
// product's own when
//   - it sits directly in a vendor tree (/opt/<x>, /srv/<x>), or
//   - its name relates to the package (relatedName): /etc/<x>,
//     /var/lib/<x>, /var/log/<x>, /usr/lib/<x>, /usr/share/<x>,
//     /usr/libexec/<x>, /usr/share/doc/<x>, /usr/lib/<triplet>/cmake/<x> ...
// and it is neither a standard directory nor in a shared tree (fs_places.h).
// The walk passes standard directories and directories that are neither
// (/usr/share/vim, /usr/lib/<triplet>/cmake, /usr/share/bug); it ends without
// an offer at a shared tree (/usr/share/man, /usr/lib/systemd, /run ...) or
// at the directory's own end. So a directory that other software also fills
// is never offered on the strength of its place alone: only its name, or a
// vendor tree, makes it the product's.
//
// Each directory is offered once, in the order in which the package first
// names it. A package whose files all lie in standard places, shared trees
// or directories named after other software has none.
class SoftdirCollector {
public:
    // `path` is absolute and normalised; `isDirectory` tells whether the
    // entry itself is a directory.
    void note(const std::string &path, bool isDirectory);

    // The offers for a package with these names.
    std::vector<std::string> directories(const PackageNames &names) const;

private:
    // Directories that are entries or hold one, in first-seen order.
    std::vector<std::string> dirs_;
    std::unordered_set<std::string> seen_;
};

// Whether directory name `dirName` relates to the package. Names are
// compared without case and without the characters that are neither letters
// nor digits ("acme-guard", "Acme_Guard" and "acmeguard" are one name). The
// package's forms are its package name and source name and their stems: the
// name without the family words packaging conventions put before a product
// (python3-, ruby-, elpa-, r-cran- ...) and the part words after it (-dev,
// -common, -doc, -data ...), each also without a leading "lib" and without a
// trailing version (libacme2 gives acme). A family word is never a form of
// its own: /usr/lib/ruby, /usr/share/octave, /usr/share/python3 are the
// trees of a whole family of add-on packages, not of the package that is
// named like the family. The directory name relates when it, or it without
// a trailing version, or the words before its first separator or before its
// version (acme-2.0.dist-info, acme_int64), is one of these forms. The
// software name (the package name with "_" for other characters) is the
// package name under this comparison.
bool relatedName(std::string_view dirName, const PackageNames &names);

// The source package name in an rpm's SOURCERPM tag
// ("acme-guard-2.5.1-3.el8.src.rpm" gives "acme-guard"); empty when the tag
// has not that form.
std::string rpmSourceName(std::string_view sourceRpm);

} // namespace interfaces::detail
