#include "fs_places.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace interfaces::detail {

namespace {

// Shared places of the file-system hierarchy (FHS 3.0 and systemd's
// file-hierarchy(7), with the usual Debian and rpm additions), which a
// platform has by standard. "*" stands for the characters of one path
// segment (multiarch folders, run levels). The differential check reads
// this table to make these places in its private roots.
constexpr const char *kStandardDirectories[] = {
    "/",
    "/bin",
    "/boot",
    "/etc",
    "/home",
    "/lib",
    "/lib32",
    "/lib64",
    "/libx32",
    "/lib/*-linux-gnu*",
    "/media",
    "/mnt",
    // Mount points of other file systems: installation media, AFS, the
    // automounter's maps.
    "/cdrom",
    "/afs",
    "/net",
    "/misc",
    "/opt",
    "/root",
    "/sbin",
    "/srv",
    "/tmp",
    "/usr",
    "/usr/bin",
    "/usr/games",
    "/usr/include",
    "/usr/lib",
    "/usr/lib32",
    "/usr/lib64",
    "/usr/libx32",
    "/usr/libexec",
    "/usr/lib/*-linux-gnu*",
    "/usr/sbin",
    "/usr/share",
    "/usr/src",
    "/usr/local",
    "/usr/local/bin",
    "/usr/local/etc",
    "/usr/local/games",
    "/usr/local/include",
    "/usr/local/lib",
    "/usr/local/lib64",
    "/usr/local/libexec",
    "/usr/local/sbin",
    "/usr/local/share",
    "/usr/local/src",
    "/usr/share/doc",
    "/usr/share/factory",
    "/usr/share/factory/etc",
    "/usr/share/factory/var",
    "/usr/share/licenses",
    "/usr/share/fonts",
    "/usr/share/fonts/*",
    "/usr/share/java",
    "/usr/share/perl5",
    "/usr/lib/python3",
    "/usr/lib/python3/dist-packages",
    "/usr/lib/python3.*",
    "/usr/lib/python3.*/site-packages",
    "/usr/lib64/python3.*",
    "/usr/lib64/python3.*/site-packages",
    "/var",
    "/var/backups",
    "/var/cache",
    "/var/lib",
    "/var/local",
    "/var/log",
    "/var/mail",
    "/var/opt",
    "/var/spool",
    "/var/tmp",
    "/etc/opt",
    "/etc/default",
    "/etc/sysconfig",
    "/etc/init.d",
    "/etc/rc.d",
    "/etc/rc.d/init.d",
    "/etc/rc*.d",
    "/etc/rc.d/rc*.d",
    "/etc/profile.d",
    "/etc/cron.d",
    "/etc/cron.daily",
    "/etc/cron.hourly",
    "/etc/cron.weekly",
    "/etc/cron.monthly",
    "/etc/logrotate.d",
    "/etc/sudoers.d",
    "/etc/security",
    "/etc/pam.d",
    "/etc/ld.so.conf.d",
    "/etc/modprobe.d",
    "/etc/sysctl.d",
    "/etc/xdg",
    "/etc/xdg/autostart",
    "/etc/apt",
    "/etc/apt/sources.list.d",
    "/etc/apt/trusted.gpg.d",
    "/etc/yum.repos.d",
    "/etc/pki",
    "/etc/ssl",
    "/etc/ssl/certs",
};

// Places that packages of many products fill side by side, standard
// directories too, though a platform has them only once a package made
// them: build-system files, multiarch headers, editor and debugger add-ons,
// bug scripts.
constexpr const char *kFilledDirectories[] = {
    "/usr/include/*-linux-gnu*",
    "/usr/lib/cmake",
    "/usr/lib/*-linux-gnu*/cmake",
    "/usr/share/cmake",
    "/usr/share/aclocal",
    "/usr/share/bug",
    "/usr/share/vim",
    "/usr/share/vim/addons",
    "/usr/share/vim/registry",
    "/usr/share/emacs",
    "/usr/share/emacs/site-lisp",
    "/etc/emacs",
    "/etc/emacs/site-start.d",
    "/usr/share/gdb",
    "/usr/share/python3",
};

// Places where packages register files with the system (manual pages,
// translations, icons, desktop entries, service units, security profiles,
// completions, build-id links), the trees of the kernel and of the running
// system, the scheduler's jobs, which every cron and at keeps in one tree
// (/var/spool/cron/crontabs, /var/spool/cron/atjobs), and the roots that
// the firmware, other package managers and system tools own; nothing below
// them belongs to one package alone.
constexpr const char *kSharedTrees[] = {
    "/proc",
    "/sys",
    "/dev",
    "/run",
    "/var/run",
    "/var/lock",
    "/var/spool/cron",
    // The old SELinux file system's mount point and the file-system
    // checker's folder.
    "/selinux",
    "/lost+found",
    // The EFI system partition, where every boot loader and system installed
    // keeps its files.
    "/efi",
    "/boot/efi",
    // Snap, Flatpak, Nix, Guix and OSTree: their packages, their state and
    // the deployed system's root.
    "/snap",
    "/var/lib/snapd",
    "/var/lib/flatpak",
    "/nix",
    "/gnu",
    "/var/guix",
    "/ostree",
    "/sysroot",
    // Snapshots of snapper, Timeshift and ZFS, and the swap files' subvolume.
    "/.snapshots",
    "/timeshift",
    "/.zfs",
    "/swap",
    "/usr/share/man",
    "/usr/share/info",
    "/usr/share/locale",
    "/usr/share/icons",
    "/usr/share/pixmaps",
    "/usr/share/applications",
    "/usr/share/mime",
    "/usr/share/metainfo",
    "/usr/share/appdata",
    "/usr/share/menu",
    "/usr/share/doc-base",
    "/usr/share/lintian",
    "/usr/share/bash-completion",
    "/usr/share/zsh",
    "/usr/share/fish",
    "/usr/share/dbus-1",
    "/usr/share/polkit-1",
    "/usr/share/glib-2.0",
    "/usr/share/pkgconfig",
    "/usr/share/help",
    "/usr/lib/systemd",
    "/lib/systemd",
    "/etc/systemd",
    "/usr/lib/udev",
    "/lib/udev",
    "/etc/udev",
    "/usr/lib/tmpfiles.d",
    "/usr/lib/sysusers.d",
    "/usr/lib/sysctl.d",
    "/usr/lib/modules-load.d",
    "/usr/lib/modprobe.d",
    "/lib/modprobe.d",
    "/lib/modules",
    "/usr/lib/modules",
    "/usr/lib/debug",
    "/usr/lib/.build-id",
    "/usr/lib/pkgconfig",
    "/usr/lib/*-linux-gnu*/pkgconfig",
    "/usr/lib64/pkgconfig",
    "/etc/dbus-1",
    "/etc/polkit-1",
    "/etc/apparmor.d",
};

// The module trees of languages whose packages share one namespace: each
// folder in them is a namespace that packages of any product extend
// (/usr/share/perl5/Debian, /usr/share/php/Symfony ...), so its name says
// nothing about whose it is. So is the network configuration tree, whose
// hook folders every package extends (/etc/network/if-up.d). The header
// trees are namespaces too, wherever they stand (kHeaderTree).
constexpr const char *kNamespaceTrees[] = {
    "/usr/share/perl5",
    "/usr/lib/*-linux-gnu*/perl5",
    "/usr/share/php",
    "/usr/share/maven-repo",
    "/usr/lib/ruby/vendor_ruby",
    "/usr/share/rubygems-integration",
    "/usr/share/cargo/registry",
    "/etc/network",
};

// A folder of this name is a header tree wherever it stands (/usr/include,
// /usr/local/include, /usr/lib/llvm-16/include): a header folder in it
// (/usr/include/fmt, /usr/lib/llvm-16/include/clang) is where other packages
// add their headers to the library's, and a product's module has no need to
// label the headers it is built from.
constexpr std::string_view kHeaderTree = "include";

enum class Kind { Standard, Filled, Shared, Namespace };

// One place of the tables, split into the names of its path.
struct Place {
    std::vector<std::string_view> names;
    Kind kind;
};

template <std::size_t N>
void addPlaces(std::vector<Place> &places, const char *const (&patterns)[N], Kind kind) {
    for (std::string_view pattern : patterns) {
        Place place{{}, kind};
        forEachName(pattern, [&](std::string_view name, std::size_t) {
            place.names.push_back(name);
            return true;
        });
        places.push_back(std::move(place));
    }
}

const std::vector<Place> &places() {
    static const std::vector<Place> all = [] {
        std::vector<Place> v;
        addPlaces(v, kStandardDirectories, Kind::Standard);
        addPlaces(v, kFilledDirectories, Kind::Filled);
        addPlaces(v, kSharedTrees, Kind::Shared);
        addPlaces(v, kNamespaceTrees, Kind::Namespace);
        return v;
    }();
    return all;
}

// Whether `name` matches the pattern name `pattern`, in which "*" stands for
// any run of characters; as with fnmatch's FNM_PERIOD, a "*" at the start
// never matches a leading ".". Bytes are compared as they are, so the cost
// stays in proportion to the name whatever the locale.
bool matchesName(std::string_view pattern, std::string_view name) {
    if (!pattern.empty() && pattern[0] == '*' && !name.empty() && name[0] == '.')
        return false;
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else
            return false;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

PlaceWalk walkTo(std::string_view dir) {
    PlaceWalk walk;
    forEachName(dir, [&](std::string_view name, std::size_t) {
        walk.enter(name);
        return true;
    });
    return walk;
}

} // namespace

PlaceWalk::PlaceWalk() : open_(places().size()) {
    for (std::size_t i = 0; i < open_.size(); ++i)
        open_[i] = i;
    settle();
}

void PlaceWalk::enter(std::string_view name) {
    const std::vector<Place> &all = places();
    std::size_t kept = 0;
    for (std::size_t i : open_)
        if (depth_ < all[i].names.size() && matchesName(all[i].names[depth_], name))
            open_[kept++] = i;
    open_.resize(kept);
    ++depth_;
    settle();
    namespace_ = namespace_ || name == kHeaderTree;
}

void PlaceWalk::settle() {
    platform_ = standard_ = shared_ = namespace_ = holdsShared_ = false;
    for (std::size_t i : open_) {
        const Place &place = places()[i];
        if (place.names.size() == depth_) {
            platform_ = platform_ || place.kind == Kind::Standard;
            standard_ = standard_ || place.kind == Kind::Standard || place.kind == Kind::Filled;
            shared_ = shared_ || place.kind == Kind::Shared;
            namespace_ = namespace_ || place.kind == Kind::Namespace;
        } else
            holdsShared_ =
                holdsShared_ || place.kind == Kind::Shared || place.kind == Kind::Namespace;
    }
}

bool isStandardDirectory(std::string_view dir) {
    return walkTo(dir).standard();
}

bool isPlatformDirectory(std::string_view dir) {
    return walkTo(dir).platform();
}

bool isSharedTree(std::string_view dir) {
    return walkTo(dir).sharedTree();
}

bool isNamespaceTree(std::string_view dir) {
    return walkTo(dir).namespaceTree();
}

bool isVendorTree(std::string_view dir) {
    return dir == "/opt" || dir == "/srv";
}

} // namespace interfaces::detail
