#include "package_map.h"
#include "fs_places.h"
#include "package_path.h"
#include "package_refusal.h"
#include "package_text.h"

#include <algorithm>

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

// FNV-1a, whose state after the leading part of a path is that part's
// hash: the folders above a path are all looked up in one pass over it.
constexpr std::uint64_t kHashStart = 0xcbf29ce484222325u;
std::uint64_t hashStep(std::uint64_t hash, char c) {
    return (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
}
std::uint32_t slotHash(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash ^ hash >> 32);
}
std::uint32_t pathHash(std::string_view path) {
    std::uint64_t hash = kHashStart;
    for (const char c : path)
        hash = hashStep(hash, c);
    return slotHash(hash);
}

// The name by which dpkg finds an entry: the package's, after a leading
// run of "/" and "./".
std::string_view dpkgName(std::string_view raw) {
    while (!raw.empty() && (raw.front() == '/' || raw.substr(0, 2) == "./"))
        raw.remove_prefix(raw.front() == '/' ? 1 : 2);
    return raw;
}

bool namedPlainly(std::string_view raw, std::string_view path) {
    return dpkgName(raw) == path.substr(1);
}

} // namespace

void PackageMapBuilder::add(std::string_view rawPath, EntryKind kind, unsigned mode) {
    std::string path = takePath(rawPath, kind == EntryKind::Directory);
    if (path.empty())
        return;
    if (kind == EntryKind::Regular) {
        fileGroup_.push_back(static_cast<std::int32_t>(groupExecutable_.size()));
        groupExecutable_.push_back(mode & 0111);
    } else
        fileGroup_.push_back(kind == EntryKind::Directory ? kFolder : kNoFile);
    plainName_.push_back(namedPlainly(rawPath, path));
    softdirs_.note(path, kind == EntryKind::Directory);
    allFiles_.push_back(std::move(path));
}

// dpkg makes the link another name of the target's file and then gives it
// the link's mode: every name of that file takes it.
void PackageMapBuilder::addHardLink(std::string_view rawPath, std::string_view rawTarget,
                                    unsigned mode) {
    const std::string target = absolutePackagePath(rawTarget, true, installer_);
    const std::size_t place = placeOf(target, pathHash(target));
    const std::int32_t group = place == 0 ? kNoFile : fileGroup_[place - 1];
    if (group < 0)
        throw PackageRefused("entry " + quote(rawPath) + " is a hard link to " + quote(rawTarget) +
                             ", which is no file listed before it");
    if (!plainName_[place - 1] || !namedPlainly(rawTarget, target))
        throw PackageRefused("entry " + quote(rawPath) + " is a hard link to " + quote(rawTarget) +
                             ", which dpkg does not find: the package names the file " +
                             quote(target) + " otherwise");
    std::string path = takePath(rawPath, false);
    if (path.empty())
        return;
    groupExecutable_[static_cast<std::size_t>(group)] = mode & 0111;
    fileGroup_.push_back(group);
    plainName_.push_back(namedPlainly(rawPath, path));
    softdirs_.note(path, false);
    allFiles_.push_back(std::move(path));
}

std::string PackageMapBuilder::takePath(std::string_view rawPath, bool folder) {
    if (++entries_ > kMaxPackageEntries)
        throw PackageRefused("more than 250,000 entries");
    std::string path = absolutePackagePath(rawPath, folder, installer_);
    if ((pathBytes_ += path.size()) > kMaxPackagePathBytesTotal)
        throw PackageRefused("the entries' paths take more than 32 MiB");
    if (path == "/") // the package root installs nothing of its own
        return "";
    if (listedBefore(path))
        throw PackageRefused("the path " + quote(path) + " is listed twice (again as entry " +
                             quote(rawPath) + ")");
    return path;
}

void PackageMapBuilder::expect(std::size_t count) {
    count = std::min(count, kMaxPackageEntries);
    allFiles_.get_ref<ravk::Value::array_t &>().reserve(count);
    fileGroup_.reserve(count);
    plainName_.reserve(count);
    if (count * 4 > listed_.size() * 3)
        resizeListed(slotsFor(count));
}

bool PackageMapBuilder::listedBefore(const std::string &path) {
    const std::size_t listed = allFiles_.size();
    if ((listed + 1) * 4 > listed_.size() * 3)
        resizeListed(slotsFor(listed + 1));
    const std::uint32_t hash = pathHash(path);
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

std::size_t PackageMapBuilder::placeOf(std::string_view path, std::uint32_t hash) const {
    if (listed_.empty())
        return 0;
    const std::size_t mask = listed_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const ListedSlot &slot = listed_[i];
        if (slot.place == 0)
            return 0;
        if (slot.hash == hash && allFiles_[slot.place - 1].get_ref<const std::string &>() == path)
            return slot.place;
    }
}

// Each path's nearest listed folder above it is looked up, from the path's
// parent upwards: a listed folder's own path has been or will be checked
// the same way, so the walk ends there, and the prefixes' hashes come from
// one pass over the path. For dpkg, the parent must be listed before the
// entry, or be a folder that a platform has by standard: then each folder
// above is in place too.
void PackageMapBuilder::requireFoldersAbove() const {
    std::vector<std::pair<std::size_t, std::uint32_t>> above; // length, hash
    for (std::size_t index = 0; index < allFiles_.size(); ++index) {
        const std::string &path = allFiles_[index].get_ref<const std::string &>();
        above.clear();
        std::uint64_t hash = kHashStart;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '/' && i > 0)
                above.emplace_back(i, slotHash(hash));
            hash = hashStep(hash, path[i]);
        }
        for (auto it = above.rbegin(); it != above.rend(); ++it) {
            const std::string_view folder(path.data(), it->first);
            const std::size_t place = placeOf(folder, it->second);
            if (place == 0)
                continue;
            if (fileGroup_[place - 1] != kFolder)
                throw PackageRefused("entry " + quote(path) + " lies under " +
                                     quote(std::string(folder)) +
                                     ", which the package lists as no folder: no installer can "
                                     "create it there");
            break;
        }
        if (installer_ == Installer::Dpkg && !above.empty())
            requireParentBefore(path, index, above.back().first, above.back().second);
    }
}

// dpkg writes each entry into its folder as it comes to it, and fails
// where the folder is not there yet.
void PackageMapBuilder::requireParentBefore(const std::string &path, std::size_t index,
                                            std::size_t parentLength,
                                            std::uint32_t parentHash) const {
    const std::string_view parent(path.data(), parentLength);
    const std::size_t place = placeOf(parent, parentHash);
    if ((place != 0 && place - 1 < index) || isPlatformDirectory(parent))
        return;
    throw PackageRefused(
        "entry " + quote(path) + (place == 0 ? " lies in " : " comes before its folder ") +
        quote(std::string(parent)) + (place == 0 ? ", which the package does not list" : "") +
        ": dpkg cannot install it unless that folder exists already, and it is no folder a "
        "platform has by standard; list the folder before the entries in it");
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
    // The slots are not needed any more, and each list gets its room at
    // once: grown by doubling, the lists held up to twice their room, and
    // left the room they outgrew as holes among the paths. The finished map
    // is the reading's peak, so what the lists are made from is let go
    // before the paths are copied into them: the installation directories
    // are found first, and each entry's kind is kept in two bits.
    std::vector<ListedSlot>().swap(listed_);
    ravk::Value softdirs = softdirs_.directories(id.name, id.source);
    softdirs_ = SoftdirCollector();
    std::vector<bool> isFile(fileGroup_.size()), executable(fileGroup_.size());
    std::size_t execCount = 0, fileCount = 0;
    for (std::size_t i = 0; i < fileGroup_.size(); ++i)
        if (fileGroup_[i] >= 0) {
            isFile[i] = true;
            executable[i] = groupExecutable_[static_cast<std::size_t>(fileGroup_[i])];
            ++fileCount;
            execCount += executable[i];
        }
    std::vector<std::int32_t>().swap(fileGroup_);
    std::vector<bool>().swap(groupExecutable_);
    std::vector<bool>().swap(plainName_);
    ravk::Value execFiles = ravk::Value::array(), execNames = ravk::Value::array(),
                noexecFiles = ravk::Value::array();
    execFiles.get_ref<ravk::Value::array_t &>().reserve(execCount);
    execNames.get_ref<ravk::Value::array_t &>().reserve(execCount);
    noexecFiles.get_ref<ravk::Value::array_t &>().reserve(fileCount - execCount);
    for (std::size_t i = 0; i < isFile.size(); ++i) {
        if (!isFile[i])
            continue;
        const std::string &path = allFiles_[i].get_ref<const std::string &>();
        if (executable[i]) {
            execNames.push_back(path.substr(path.rfind('/') + 1));
            execFiles.push_back(path);
        } else
            noexecFiles.push_back(path);
    }
    map["soft_exec_file"] = std::move(execFiles);
    map["soft_exec_name"] = std::move(execNames);
    map["softdir_t"] = std::move(softdirs);
    map["soft_all_file"] = std::move(allFiles_);
    map["soft_noexec_file"] = std::move(noexecFiles);
    map["secsoft"] = summaryLine(id.summary);
    map["software_ver"] = ravk::Value::array({selinuxSafeName(id.name), id.softwareVersion});
    map["software_packname"] = ravk::Value::array({id.name, id.packageVersion});
    return map;
}

} // namespace interfaces::detail
