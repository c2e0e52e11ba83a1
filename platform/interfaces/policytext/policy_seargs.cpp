// Permission set of a sensitive resource, from the platform's catalogue.
#include "catalogue_file.h"
#include "interfaces.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace interfaces {
namespace {

// Catalogue row positions: serial, file, kind, access, type label, permission.
constexpr std::size_t kKind = 2;
constexpr std::size_t kLabel = 4;
constexpr std::size_t kPermission = 5;

std::string withoutLineFeeds(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

// Does `row` describe the resource? Selection entries carry the type label
// without its line feeds, so the row's label is compared the same way.
bool matches(const Value &row, const std::string &kind, const std::string &label) {
    if (!row.is_array() || row.size() <= kPermission)
        return false;
    const Value &k = row[kKind];
    const Value &l = row[kLabel];
    return k.is_string() && l.is_string() && k.get<std::string>() == kind &&
           withoutLineFeeds(l.get<std::string>()) == label;
}

bool permissionName(const std::string &word) {
    for (unsigned char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return !word.empty();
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
    const Value &catalogue = *parsed;
    const auto rows = catalogue.is_object() ? catalogue.find(platform) : catalogue.end();
    if (rows == catalogue.end() || !rows->is_array())
        throw std::runtime_error("the sensitive-resource catalogue has no rows for " + platform);

    for (const Value &row : *rows) {
        if (!matches(row, kind, label))
            continue;
        const Value &item = row[kPermission];
        if (!item.is_string())
            throw std::runtime_error("permission of " + kind + " " + label + " is no text");
        std::istringstream words(item.get<std::string>());
        std::string set = "{";
        std::string word;
        bool any = false;
        while (words >> word) {
            if (!permissionName(word))
                throw std::runtime_error("permission of " + kind + " " + label +
                                         " is no SELinux permission: \"" + word + "\"");
            set += " " + word;
            any = true;
        }
        if (!any)
            throw std::runtime_error("permission of " + kind + " " + label + " names nothing");
        return set + " }";
    }
    throw std::runtime_error("sensitive resource not in the catalogue: " + platform + " " + kind +
                             " " + label);
}

} // namespace interfaces
