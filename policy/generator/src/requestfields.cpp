#include "requestfields.h"

#include "backuppath.h"
#include "workdir.h"

#include <algorithm>

namespace generator {
namespace {

// A list of the description and what its paths are to the user.
struct Ticked {
    const char *key;
    const char *what;
};

// In the order of the .fc source: an executable that is also an anti-kill
// path is named as the latter.
const Ticked kTicked[] = {{"prkillprocess", "an anti-kill path"},
                          {"execprocess", "an executable"},
                          {"softdir_protect", "a software directory"}};

const ravk::Value *listOf(const ravk::Value &softdict, const char *key) {
    const auto it = softdict.find(key);
    return it != softdict.end() && it->is_array() ? &*it : nullptr;
}

// The first ticked path that is the backup path as well, with what it is
// ticked as: its file-context entry and the backup path's would give one
// path two types, and one of them would be lost. Written with or without
// its final "/", a path names the same folder.
std::pair<const Ticked *, std::string> secondRoleOfBackup(const ravk::Value &softdict,
                                                          const std::string &backup) {
    if (!backupCounts(backup))
        return {};
    const std::string named = withoutFinalSlash(backup);
    for (const Ticked &ticked : kTicked)
        if (const ravk::Value *list = listOf(softdict, ticked.key))
            for (const ravk::Value &p : *list)
                if (p.is_string() && withoutFinalSlash(p.get<std::string>()) == named)
                    return {&ticked, p.get<std::string>()};
    return {};
}

} // namespace

std::string fieldRefusal(const ravk::Value &softdict) {
    const auto backup = softdict.find("protect_dir");
    if (backup != softdict.end() && backup->is_string()) {
        const std::string &path = backup->get_ref<const std::string &>();
        if (!workdir::isOneLine(path))
            return "the backup path holds a line break or NUL; give it again on one line";
        const auto [role, ticked] = secondRoleOfBackup(softdict, path);
        if (role)
            return "the backup path \"" + path + "\" is also ticked as " + role->what + " (\"" +
                   ticked + "\"); untick it or give another backup path";
    }
    for (const Ticked &ticked : kTicked)
        if (const ravk::Value *list = listOf(softdict, ticked.key))
            if (!std::all_of(list->begin(), list->end(), [](const ravk::Value &p) {
                    return !p.is_string() || workdir::isOneLine(p.get_ref<const std::string &>());
                }))
                return std::string("a path ticked as ") + ticked.what +
                       " holds a line break or NUL; untick it";
    return {};
}

} // namespace generator
