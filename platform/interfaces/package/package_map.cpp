#include "package_map.h"
#include "package_path.h"
#include "package_refusal.h"
#include "package_text.h"

#include <algorithm>
#include <functional>

namespace interfaces::detail {

namespace {

void requireAcceptable(const char *what, const std::string &field) {
    if (!acceptablePackageField(field))
        throw PackageRefused(std::string(what) + " " + quote(field) +
                             " is not 1 to 255 bytes of UTF-8 without '/', '..', blanks"
                             " and control characters");
}

// Slots for `count` listed paths: a power of two, at most three quarters
// full, so that a probe soon meets a free slot.
std::size_t slotsFor(std::size_t count) {
    std::size_t slots = 1024;
    while (count * 4 > slots * 3)
        slots *= 2;
    return slots;
}

} // namespace

void PackageMapBuilder::add(std::string_view rawPath, EntryKind kind, unsigned mode) {
    if (++entries_ > kMaxPackageEntries)
        throw PackageRefused("more than 250,000 entries");
    std::string path = absolutePackagePath(rawPath, kind == EntryKind::Directory);
    if ((pathBytes_ += path.size()) > kMaxPackagePathBytesTotal)
        throw PackageRefused("the entries' paths take more than 32 MiB");
    if (path == "/") // the package root installs nothing of its own
        return;
    if (listedBefore(path))
        throw PackageRefused("the path " + quote(path) + " is listed twice (again as entry " +
                             quote(rawPath) + ")");
    softdirs_.note(path, kind == EntryKind::Directory);
    if (kind == EntryKind::Regular) {
        if (mode & 0111) {
            execNames_.push_back(path.substr(path.rfind('/') + 1));
            execFiles_.push_back(path);
        } else
            noexecFiles_.push_back(path);
    }
    allFiles_.push_back(std::move(path));
}

void PackageMapBuilder::expect(std::size_t count) {
    count = std::min(count, kMaxPackageEntries);
    allFiles_.get_ref<ravk::Value::array_t &>().reserve(count);
    if (count * 4 > listed_.size() * 3)
        resizeListed(slotsFor(count));
}

bool PackageMapBuilder::listedBefore(const std::string &path) {
    const std::size_t listed = allFiles_.size();
    if ((listed + 1) * 4 > listed_.size() * 3)
        resizeListed(slotsFor(listed + 1));
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(path));
    const std::size_t mask = listed_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        ListedSlot &slot = listed_[i];
        if (slot.place == 0) {
            slot = {hash, static_cast<std::uint32_t>(listed + 1)};
            return false;
        }
        if (slot.hash == hash && allFiles_[slot.place - 1].get_ref<const std::string &>() == path)
            return true;
    }
}

void PackageMapBuilder::resizeListed(std::size_t slots) {
    std::vector<ListedSlot> old(slots, ListedSlot{0, 0});
    old.swap(listed_);
    const std::size_t mask = slots - 1;
    for (const ListedSlot &slot : old) {
        if (slot.place == 0)
            continue;
        std::size_t i = slot.hash & mask;
        while (listed_[i].place != 0)
            i = (i + 1) & mask;
        listed_[i] = slot;
    }
}

// The eight keys of the package map:
// - soft_exec_file: regular files with any execute bit (owner, group or
//   other), absolute, in package order; soft_exec_name: their base names.
//   Links are never regular files here: a symbolic or hard link is listed
//   as it stands in the package and never followed.
// - soft_all_file: every entry the package installs (directories, files,
//   links, device nodes), absolute, in package order, without the root.
// - soft_noexec_file: regular files without any execute bit.
// - softdir_t: the package's own installation directories, by the rule of
//   SoftdirCollector (package_softdir.h), judged by the package's names.
// - secsoft: the package's one-line summary (Debian: first line of
//   Description; rpm: Summary) as summaryLine gives it, "" when it has none.
//   It names the product in the generation log and travels with the request.
// - software_ver: (software name, upstream version). The software name is
//   the package name made into an SELinux identifier (selinuxSafeName),
//   since it becomes part of every type name of the module; the upstream
//   version has no epoch and no Debian revision or rpm release.
// - software_packname: (package name as the package states it, package
//   version with Debian revision or rpm release, without epoch, as in the
//   package's usual file name).
ravk::Value PackageMapBuilder::finish(const PackageIdentity &id) {
    requireAcceptable("the package name", id.name);
    requireAcceptable("the package version", id.packageVersion);
    requireAcceptable("the upstream version", id.softwareVersion);
    ravk::Value map = ravk::Value::object();
    // The object keeps its pairs in a vector, and a pair with a const key
    // is copied, not moved, when the vector grows: room for all eight keys
    // first, or the lists already in it would be copied path by path.
    map.get_ref<ravk::Value::object_t &>().reserve(8);
    map["soft_exec_file"] = std::move(execFiles_);
    map["soft_exec_name"] = std::move(execNames_);
    map["softdir_t"] = softdirs_.directories(id.name, id.source);
    map["soft_all_file"] = std::move(allFiles_);
    map["soft_noexec_file"] = std::move(noexecFiles_);
    map["secsoft"] = summaryLine(id.summary);
    map["software_ver"] = ravk::Value::array({selinuxSafeName(id.name), id.softwareVersion});
    map["software_packname"] = ravk::Value::array({id.name, id.packageVersion});
    return map;
}

} // namespace interfaces::detail
