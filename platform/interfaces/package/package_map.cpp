#include "package_map.h"
#include "package_path.h"
#include "package_refusal.h"
#include "package_text.h"

namespace interfaces::detail {

namespace {

void requireAcceptable(const char *what, const std::string &field) {
    if (!acceptablePackageField(field))
        throw PackageRefused(std::string(what) + " " + quote(field) +
                             " is not 1 to 255 bytes of UTF-8 without '/', '..', blanks"
                             " and control characters");
}

} // namespace

void PackageMapBuilder::add(std::string_view rawPath, EntryKind kind, unsigned mode) {
    if (++entries_ > kMaxPackageEntries)
        throw PackageRefused("more than 250,000 entries");
    std::string path = absolutePackagePath(rawPath);
    if ((pathBytes_ += path.size()) > kMaxPackagePathBytesTotal)
        throw PackageRefused("the entries' paths take more than 32 MiB");
    if (path == "/") // the package root installs nothing of its own
        return;
    if (listed_.count(path) != 0)
        return;
    softdirs_.note(path, kind == EntryKind::Directory);
    if (kind == EntryKind::Regular) {
        if (mode & 0111) {
            execNames_.push_back(path.substr(path.rfind('/') + 1));
            execFiles_.push_back(path);
        } else
            noexecFiles_.push_back(path);
    }
    allFiles_.push_back(std::move(path));
    listed_.insert(allFiles_.back().get_ref<const std::string &>());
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
