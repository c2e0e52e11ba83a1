// Builds the package map (`packinfo`) from what a package reader finds.
#pragma once

#include "package_path.h"
#include "package_softdir.h"

#include <ravk/values.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace interfaces::detail {

// Most entries a package may list (files, directories and links together).
// Real packages stay far below: the largest Debian packages hold about
// 100,000 entries.
constexpr std::size_t kMaxPackageEntries = 250000;
// Most bytes the entries' paths may take together. The map holds each path
// up to three times (all files, executable or other files, base names),
// the installation directories' index and the listed paths once more each,
// and the application copies and logs it, so this bounds the memory of a
// reading: 250,000 paths of 4 KiB would need gigabytes; at this cap the
// worst package peaks near 390 MiB (bench/package). Real packages stay far below: about 4 MB for a
// 50,000-file SDK, about 10 MB for the largest Debian packages of some
// 100,000 files.
constexpr std::size_t kMaxPackagePathBytesTotal = 32u << 20;

enum class EntryKind { Directory, Regular, Other };

// What the map says about the package besides its entries.
struct PackageIdentity {
    std::string name;            // package name
    std::string packageVersion;  // version with Debian revision or rpm release
    std::string softwareVersion; // upstream version alone
    std::string summary;         // one-line description
    std::string source;          // source package name, "" when not stated
};

class PackageMapBuilder {
public:
    // `installer`: the one the package is meant for (absolutePackagePath).
    explicit PackageMapBuilder(Installer installer) : installer_(installer) {}

    // Takes one entry in package order; `mode` holds its permission bits.
    // Throws PackageRefused when the package must not be read: a path that
    // absolutePackagePath refuses, a path that an earlier entry named, in
    // any form (installers differ on which listing wins: dpkg installs the
    // last, rpm lists both), more than kMaxPackageEntries entries or more
    // than kMaxPackagePathBytesTotal bytes of paths.
    void add(std::string_view rawPath, EntryKind kind, unsigned mode);

    // Takes a hard link to `rawTarget`, a regular file listed before, as
    // add takes a regular file; the file it shares takes its mode, under
    // every name. Throws PackageRefused as add does, and when the target is
    // no regular file listed before (missing, the link itself, a folder, a
    // symbolic link), or names it otherwise than the package does after a
    // leading run of "/" and "./" ("opt//x" for "./opt/x", "./opt/x/"):
    // dpkg looks the target up by that name alone, and fails on it or
    // makes another kind of entry. Where both name the file in the same
    // other form, dpkg makes the link, and this refuses it: no packager
    // writes such names.
    void addHardLink(std::string_view rawPath, std::string_view rawTarget, unsigned mode);

    // Makes room for `count` entries when the package states how many it
    // holds, so that the listing is not moved as it grows.
    void expect(std::size_t count);

    // Called after the last entry: throws PackageRefused when an entry lies
    // under a path that the package lists as no folder (a symbolic or hard
    // link, a file, a device), in either order: neither dpkg nor rpm can
    // create it there (dpkg puts links in place at the end of the unpack,
    // rpm makes the folder the entry needs first and cannot put the link
    // there). For dpkg, also when the folder an entry lies in is neither
    // listed before it nor one that a platform has by standard
    // (isPlatformDirectory): dpkg fails on it unless the folder exists, and
    // a product's own folder does not exist on a fresh platform.
    void requireFoldersAbove() const;

    // The map; throws PackageRefused when the name or a version is not
    // acceptable (acceptablePackageField).
    ravk::Value finish(const PackageIdentity &id);

private:
    // One slot per listed path: the low bits of its hash and its place in
    // allFiles_ plus one (0: free). Nothing is allocated per path: a set of
    // the paths made reading an .rpm of 20,000 files a sixth slower.
    struct ListedSlot {
        std::uint32_t hash;
        std::uint32_t place;
    };

    // Whether `path` is listed already; if not, its slot is taken for the
    // place it is listed at next, the end of allFiles_.
    bool listedBefore(const std::string &path);
    // The place plus one of `path` in allFiles_, 0 when not listed; `hash`
    // is pathHash(path).
    std::size_t placeOf(std::string_view path, std::uint32_t hash) const;
    // The absolute form of an entry's path after the checks of add, "" for
    // the package root; its slot is taken.
    std::string takePath(std::string_view rawPath, bool folder);
    void resizeListed(std::size_t slots);
    // Refuses, for dpkg, the entry at `index` of `path` when its folder, the
    // first `parentLength` bytes of the path, is not in place when dpkg
    // comes to it (requireFoldersAbove).
    void requireParentBefore(const std::string &path, std::size_t index, std::size_t parentLength,
                             std::uint32_t parentHash) const;

    Installer installer_;
    std::size_t entries_ = 0;
    std::size_t pathBytes_ = 0;
    std::vector<ListedSlot> listed_; // open addressing, a power of two
    ravk::Value allFiles_ = ravk::Value::array();
    // For each listed path, the file it names (an index into
    // groupExecutable_, shared by hard links), or kFolder or kNoFile when it
    // is no regular file; whether each file is executable is known only at
    // the end.
    static constexpr std::int32_t kFolder = -1, kNoFile = -2;
    std::vector<std::int32_t> fileGroup_;
    // For each listed path, whether the package names it plainly: after a
    // leading run of "/" and "./", as its absolute form without the "/".
    std::vector<bool> plainName_;
    std::vector<bool> groupExecutable_;
    SoftdirCollector softdirs_;
};

} // namespace interfaces::detail
