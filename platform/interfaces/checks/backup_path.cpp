// The backup-path check of the application's main window.
#include "interfaces.h"

#include "backup_path.h"
#include "fs_places.h"
#include "platform_record.h"
#include "sensitive_paths.h"

#include "platformlabels.h"
#include "settings.h"

#include <sys/stat.h>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace interfaces {
namespace {

// Folders whose sub-folders are each one product's: the vendor trees and
// the products' folders of backups. Directly in /var/backups the system
// keeps its own backup files (dpkg.status.0, shadow.bak), so only a folder
// written with its final "/" counts there.
struct ProductParent {
    std::string_view path;
    bool foldersOnly;
};
constexpr ProductParent kProductParents[] = {
    {"/opt", false}, {"/srv", false}, {"/var/opt", false}, {"/var/backups", true}};

// The segments of the normalised absolute path `named` (no final "/"), or
// nothing when a segment is empty, "." or "..".
std::optional<std::vector<std::string_view>> segmentsOf(const std::string &named) {
    std::vector<std::string_view> segments;
    if (named == "/")
        return segments;
    for (std::size_t start = 1; start <= named.size();) {
        std::size_t end = named.find('/', start);
        if (end == std::string::npos)
            end = named.size();
        const std::string_view segment(named.data() + start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        segments.push_back(segment);
        start = end + 1;
    }
    return segments;
}

// The parent under which each folder is one product's: how many leading
// segments of `segments` make it (0 when the path lies under none), and
// whether only a folder directly in it counts.
struct Parent {
    std::size_t depth = 0;
    bool foldersOnly = false;
};

Parent productParent(const std::vector<std::string_view> &segments) {
    std::string prefix;
    for (std::size_t depth = 1; depth <= 2 && depth <= segments.size(); ++depth) {
        prefix += "/";
        prefix += segments[depth - 1];
        for (const ProductParent &parent : kProductParents)
            if (prefix == parent.path)
                return {depth, parent.foldersOnly};
    }
    // A top folder outside the hierarchy's table (/data, /backup): no system
    // component and no other software keeps files there.
    const std::string top = "/" + std::string(segments.front());
    if (detail::isStandardDirectory(top) || detail::isSharedTree(top))
        return {};
    return {1, false};
}

// Whether `named` is, holds or lies in `place` (both without a final "/").
bool overlaps(const std::string &named, const std::string &place) {
    return place == named || place.rfind(named + "/", 0) == 0 || named.rfind(place + "/", 0) == 0;
}

// The folders the tool itself keeps files in (its log, policy area, data and
// makefiles): a vendor tree like any other, but not the product's.
std::vector<std::string> toolFolders() {
    std::vector<std::string> folders;
    for (const std::string &name : settings::names()) {
        if (name == "ENCODING" || name == "VERSION")
            continue;
        std::string place = settings::value(name);
        if (name != "POLICYPATH")
            place = place.substr(0, place.find_last_of('/') + 1);
        while (place.size() > 1 && place.back() == '/')
            place.pop_back();
        if (!place.empty() && place.front() == '/')
            folders.push_back(place);
    }
    return folders;
}

} // namespace

namespace detail {

std::string backupPathRefusal(const std::string &path, const std::string &fileContexts) {
    if (path.front() != '/')
        return "is not absolute";
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f)
            return "holds a control character";
    const bool folder = path.size() > 1 && path.back() == '/';
    const std::string named = folder ? path.substr(0, path.size() - 1) : path;
    const auto segments = segmentsOf(named);
    if (!segments)
        return "is not normalised (an empty, \".\" or \"..\" segment)";

    // An allow list by principle: only where no system component and no
    // other user keeps files. Directly in the parent, a path with or without
    // its final "/" names the same folder of the product's.
    const Parent parent = segments->empty() ? Parent{} : productParent(*segments);
    if (parent.depth == 0 || segments->size() <= parent.depth)
        return "is not inside a product's own folder (/opt/<product>/, /srv/<product>/, "
               "/var/opt/<product>/, /var/backups/<product>/ or a folder of a top folder "
               "outside the standard hierarchy, such as /data/<product>/)";
    if (parent.foldersOnly && segments->size() == parent.depth + 1 && !folder)
        return "names a file where the system keeps its own backup files; there only a "
               "product's folder counts, written with its final \"/\"";

    try {
        for (const std::string &own : toolFolders())
            if (overlaps(named, own))
                return "is, holds or lies in the tool's own folder " + own;
    } catch (const std::runtime_error &e) {
        return std::string("cannot be told apart from the tool's own folders: ") + e.what();
    }

    const auto resources = detail::sensitiveResourcePaths();
    if (!resources)
        return "cannot be shown to be free of sensitive resources: the catalogue is unreadable";
    for (const std::string &resource : *resources)
        if (overlaps(named, resource))
            return "is, holds or lies in the sensitive resource " + resource;

    // Last, the question the policy build asks of the module's file
    // contexts, so that the window refuses what the build would: the
    // backup path names a folder in either form, labelled with what lies
    // below it; written without its final "/" it is labelled as a file too.
    try {
        const platformlabels::Labels labels(fileContexts);
        for (const unsigned kind : {S_IFDIR, S_IFREG}) {
            if (kind == S_IFREG && folder)
                break;
            if (const auto type = labels.takenBy(named, kind))
                return "is " + *type +
                       " on the platform, whose policy gives that path a type of its own; "
                       "choose another folder of the product's";
        }
    } catch (const std::runtime_error &e) {
        return std::string("cannot be shown to be free on the platform: ") + e.what();
    }
    return {};
}

} // namespace detail

// The backup path is optional: the empty text means none. Otherwise the
// module labels what it names as the product's private data, on which the
// product's domain gets full access, so it must name a place of the
// product's own, whatever the category, and one that the policy build will
// let the module take. The reason of a refusal goes to the log.
Value ravk_protect_dir_format_check(const std::string &path, const std::string & /*category*/) {
    if (path.empty())
        return true;
    const std::string why = detail::backupPathRefusal(path, RAVK_PLATFORM_FILE_CONTEXTS);
    if (why.empty())
        return true;
    detail::errorRecord("the backup path \"" + path + "\" " + why);
    return false;
}

} // namespace interfaces
