#include "package_softdir.h"

#include <fnmatch.h>

namespace interfaces::detail {

namespace {

// Shared places of the file-system hierarchy (FHS 3.0 with the usual
// Debian and rpm additions). "*" stands for the characters of one path
// segment (multiarch folders, run levels).
constexpr const char *kStandardDirectories[] = {
    "/",
    "/bin",
    "/boot",
    "/dev",
    "/etc",
    "/home",
    "/lib",
    "/lib32",
    "/lib64",
    "/libx32",
    "/lib/*-linux-gnu*",
    "/media",
    "/mnt",
    "/opt",
    "/proc",
    "/root",
    "/run",
    "/sbin",
    "/srv",
    "/sys",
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
    "/var/cache",
    "/var/lib",
    "/var/local",
    "/var/lock",
    "/var/log",
    "/var/mail",
    "/var/opt",
    "/var/run",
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

// Places where packages register files with the system (manual pages,
// translations, icons, desktop entries, service units, completions, build-id
// links); nothing below them belongs to one package alone.
constexpr const char *kSharedTrees[] = {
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
    "/lib/modules",
    "/usr/lib/modules",
    "/usr/lib/debug",
    "/usr/lib/.build-id",
    "/usr/lib/pkgconfig",
    "/usr/lib/*-linux-gnu*/pkgconfig",
    "/usr/lib64/pkgconfig",
    "/etc/dbus-1",
    "/etc/polkit-1",
};

template <std::size_t N> bool matchesAny(const char *const (&patterns)[N], const std::string &dir) {
    for (const char *pattern : patterns)
        if (fnmatch(pattern, dir.c_str(), FNM_PATHNAME | FNM_PERIOD) == 0)
            return true;
    return false;
}

} // namespace

// Walks down from the top: the first non-standard directory on the way is
// the answer, unless a shared tree comes first.
std::optional<std::string> SoftdirCollector::topmostOwn(const std::string &dir) const {
    std::size_t end = 0;
    while (end != std::string::npos) {
        end = dir.find('/', end + 1);
        const std::string prefix = dir.substr(0, end);
        if (matchesAny(kSharedTrees, prefix))
            return std::nullopt;
        if (!matchesAny(kStandardDirectories, prefix))
            return prefix;
    }
    return std::nullopt;
}

void SoftdirCollector::note(const std::string &path, bool isDirectory) {
    const std::string dir = isDirectory ? path : path.substr(0, path.rfind('/'));
    if (dir.empty() || dir == "/")
        return;
    auto it = cache_.find(dir);
    if (it == cache_.end())
        it = cache_.emplace(dir, topmostOwn(dir)).first;
    if (it->second && listed_.insert(*it->second).second)
        dirs_.push_back(*it->second);
}

} // namespace interfaces::detail
