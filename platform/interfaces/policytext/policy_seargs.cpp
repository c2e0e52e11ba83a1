// Permission set of a sensitive resource, from the platform's catalogue.
#include "catalogue_file.h"
#include "interfaces.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace interfaces {
namespace {

// Catalogue row positions: serial, file, kind, access, type label, permission.
constexpr std::size_t kFile = 1;
constexpr std::size_t kKind = 2;
constexpr std::size_t kLabel = 4;
constexpr std::size_t kPermission = 5;

// Is `text`, without its line feeds, `label`? Compared in place: a grant
// walks every row of the catalogue.
bool sameWithoutLineFeeds(const std::string &text, const std::string &label) {
    std::size_t i = 0;
    for (char c : text) {
        if (c == '\n')
            continue;
        if (i == label.size() || label[i] != c)
            return false;
        ++i;
    }
    return i == label.size();
}

// Does `row` describe the resource? Selection entries carry the type label
// without its line feeds, so the row's label is compared the same way.
bool matches(const Value &row, const std::string &kind, const std::string &label) {
    if (!row.is_array() || row.size() <= kPermission)
        return false;
    const Value &k = row[kKind];
    const Value &l = row[kLabel];
    return k.is_string() && l.is_string() && k.get_ref<const std::string &>() == kind &&
           sameWithoutLineFeeds(l.get_ref<const std::string &>(), label);
}

bool permissionName(const std::string &word) {
    for (unsigned char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return !word.empty();
}

// The rows of `platform` in the catalogue.
const Value &rowsOf(const Value &catalogue, const std::string &platform) {
    const auto rows = catalogue.is_object() ? catalogue.find(platform) : catalogue.end();
    if (rows == catalogue.end() || !rows->is_array())
        throw std::runtime_error("the sensitive-resource catalogue has no rows for " + platform);
    return *rows;
}

// The permission names of a matching row, in their order: SELinux
// permission names separated by blanks, at least one.
std::vector<std::string> permissionsOf(const Value &row, const std::string &kind,
                                       const std::string &label) {
    const Value &item = row[kPermission];
    if (!item.is_string())
        throw std::runtime_error("permission of " + kind + " " + label + " is no text");
    std::istringstream words(item.get<std::string>());
    std::vector<std::string> names;
    std::string word;
    while (words >> word) {
        if (!permissionName(word))
            throw std::runtime_error("permission of " + kind + " " + label +
                                     " is no SELinux permission: \"" + word + "\"");
        names.push_back(word);
    }
    if (names.empty())
        throw std::runtime_error("permission of " + kind + " " + label + " names nothing");
    return names;
}

std::string setText(const std::vector<std::string> &names) {
    std::string set = "{";
    for (const std::string &name : names)
        set += " " + name;
    return set + " }";
}

std::string fileText(const Value &file) {
    return file.is_string() ? file.get<std::string>() : file.dump();
}

} // namespace

// The catalogue row of `platform` whose kind and type label match (the
// first, should several match) gives its permission item: SELinux permission
// names separated by blanks, answered as "{ name name ... }". A resource the
// catalogue does not hold, or a permission item that names nothing or holds
// anything but permission names, throws std::runtime_error: no rule with a
// guessed or empty permission set is ever written.
std::string ravk_get_qor_mgzy_json_seargs(const std::string &platform, const std::string &kind,
                                          const std::string &label) {
    const std::shared_ptr<const Value> parsed = detail::readCatalogue();
    for (const Value &row : rowsOf(*parsed, platform))
        if (matches(row, kind, label))
            return setText(permissionsOf(row, kind, label));
    throw std::runtime_error("sensitive resource not in the catalogue: " + platform + " " + kind +
                             " " + label);
}

// One type may stand in several rows with different permissions: a grant
// carries those of the rows the user ticked, named by their files, and no
// other row's. Each name in the union once, in catalogue order. A ticked
// file that no row of the kind and type holds, or that several such rows
// hold with different permissions (which of them was ticked cannot be
// told), throws std::runtime_error as well.
std::string ravk_get_qor_mgzy_json_seargs(const std::string &platform, const std::string &kind,
                                          const std::string &label, const Value &files) {
    if (!files.is_array() || files.empty())
        throw std::runtime_error("no ticked file of " + kind + " " + label + " is named");
    const std::set<Value> ticked(files.begin(), files.end());
    const std::shared_ptr<const Value> parsed = detail::readCatalogue();
    std::map<Value, std::set<std::string>> found; // ticked file -> its row's permissions
    std::vector<std::string> granted;
    for (const Value &row : rowsOf(*parsed, platform)) {
        if (!matches(row, kind, label) || ticked.count(row[kFile]) == 0)
            continue;
        const std::vector<std::string> names = permissionsOf(row, kind, label);
        const std::set<std::string> set(names.begin(), names.end());
        const auto [it, first] = found.emplace(row[kFile], set);
        if (!first && it->second != set)
            throw std::runtime_error("the sensitive-resource catalogue of " + platform + " holds " +
                                     fileText(row[kFile]) + " (" + kind + " " + label +
                                     ") in several rows with different permissions: which of "
                                     "them was ticked cannot be told");
        for (const std::string &name : names)
            if (std::find(granted.begin(), granted.end(), name) == granted.end())
                granted.push_back(name);
    }
    for (const Value &file : ticked)
        if (found.count(file) == 0)
            throw std::runtime_error("the ticked sensitive resource " + fileText(file) + " (" +
                                     kind + " " + label + ") is not in the catalogue of " +
                                     platform +
                                     "; open the sensitive-resource page again and tick anew");
    return setText(granted);
}

} // namespace interfaces
