// The package's own installation directories (`softdir_t`).
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace interfaces::detail {

// Collects the installation directories of a package from its entries.
//
// Rule: a directory D is an installation directory of the package when
//   1. D is a directory entry of the package or holds one of its entries
//      (for an .rpm, a directory that only holds the package's files counts
//      too, although the package may not own D itself);
//   2. D is not a standard directory (kStandardDirectories in the .cpp: the
//      file-system hierarchy's shared places such as /, /usr, /usr/bin,
//      /usr/lib, /usr/share, /usr/share/doc, /etc, /opt, /var, /var/lib);
//   3. the parent of D is a standard directory, so only the topmost
//      directory of a package's own tree is listed;
//   4. neither D nor a directory above it is a shared tree (kSharedTrees:
//      places where every package drops files and whose subdirectories are
//      shared too, such as /usr/share/man, /usr/share/locale,
//      /usr/share/icons, /usr/lib/systemd, /usr/lib/.build-id).
// Each directory is listed once, in the order in which the package first
// names it. A package whose files all lie in standard directories or
// shared trees (a lone /usr/bin/tool) has none.
class SoftdirCollector {
public:
    // `path` is absolute and normalised; `isDirectory` tells whether the
    // entry itself is a directory.
    void note(const std::string &path, bool isDirectory);
    const std::vector<std::string> &directories() const { return dirs_; }

private:
    std::optional<std::string> topmostOwn(const std::string &dir) const;

    std::vector<std::string> dirs_;
    std::unordered_set<std::string> listed_;
    // Answer of topmostOwn per directory: most entries share their folder.
    std::unordered_map<std::string, std::optional<std::string>> cache_;
};

} // namespace interfaces::detail
