// What the tool knows of the file-system hierarchy: the places that belong
// to the system or to every package, never to one product. The package
// reader's installation directories and the backup-path check both judge
// paths by it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace interfaces::detail {

// Calls `step(name, end)` for each name of the absolute path `path` from the
// top ("/usr/lib": "usr" with end 4, then "lib" with end 8; `end` is where
// the directory reached ends in `path`) until `step` returns false.
template <typename Step> void forEachName(std::string_view path, Step step) {
    for (std::size_t start = 1; start < path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (!step(path.substr(start, end - start), end))
            return;
        start = end + 1;
    }
}

// A walk down the hierarchy from "/", one directory at a time, that tells
// what each directory on the way is. Each step costs in proportion to the
// name it takes, however deep the walk already is: only the places whose
// path begins with the directory reached are kept open.
class PlaceWalk {
public:
    PlaceWalk(); // at "/"
    void enter(std::string_view name);
    // isStandardDirectory, isSharedTree and isNamespaceTree of the directory
    // reached.
    bool standard() const { return standard_; }
    bool platform() const { return platform_; } // isPlatformDirectory
    bool sharedTree() const { return shared_; }
    bool namespaceTree() const { return namespace_; }
    // A shared or namespace tree of the hierarchy lies below the directory
    // reached (/usr/share/cargo holds /usr/share/cargo/registry).
    bool holdsSharedTree() const { return holdsShared_; }

private:
    void settle();

    std::vector<std::size_t> open_; // indexes of the places still open
    std::size_t depth_ = 0;
    bool platform_ = false, standard_ = false, shared_ = false, namespace_ = false,
         holdsShared_ = false;
};

// A standard directory of the hierarchy (FHS 3.0 and systemd's
// file-hierarchy(7), with the usual Debian and rpm additions): "/", /usr,
// /usr/lib, /usr/share/doc, /etc, /etc/default, /var/lib, /opt, the mount
// points /media, /mnt, /cdrom ..., or a place that packages of many
// products fill side by side (/usr/include/<triplet>,
// /usr/lib/<triplet>/cmake, /usr/share/vim, /usr/share/bug ...). Only the
// directory itself is meant: what lies inside may be one product's. `dir`
// is absolute, normalised, without a final "/".
bool isStandardDirectory(std::string_view dir);

// A standard directory that a platform has by standard, before any package
// made it: those of FHS 3.0 and systemd's file-hierarchy(7) with the usual
// Debian and rpm additions, not the places that packages fill side by side
// (/usr/share/vim, /usr/lib/cmake). `dir` as for isStandardDirectory.
bool isPlatformDirectory(std::string_view dir);

// `dir` is one of the places where every package registers files with the
// system, the top of the kernel's or the running system's tree, or a root
// that the firmware, another package manager or a system tool owns (/efi,
// /snap, /nix, /.snapshots ...; exactly that directory).
bool isSharedTree(std::string_view dir);

// `dir` is the module tree of a language whose packages share one namespace
// (/usr/share/perl5, /usr/lib/<triplet>/perl5, /usr/share/php,
// /usr/share/maven-repo, /usr/lib/ruby/vendor_ruby, /usr/share/cargo/registry
// ...), a header tree (a folder named "include", wherever it stands:
// /usr/include, /usr/lib/llvm-16/include) or the network configuration tree
// (/etc/network), to which other packages add: the folders in it are
// namespaces, never one product's (exactly that directory).
bool isNamespaceTree(std::string_view dir);

// A directory whose subdirectories are each one product's: /opt and /srv.
bool isVendorTree(std::string_view dir);

} // namespace interfaces::detail
