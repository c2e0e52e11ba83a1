// The sensitive-resource catalogue writer.
#include "jsonfile.h"

#include <interfaces.h>
#include <settings.h>

#include <ravk/jsonfile.h>

#include <filesystem>
#include <stdexcept>
#include <utility>

namespace interfaces {
namespace {

// The catalogue already at `path`: the empty map when there is none; a file
// that cannot be read as a JSON object fails, so its rows are never
// silently dropped.
Value previousCatalogue(const std::string &path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return Value::object();
    Value old;
    try {
        old = ravk::readJsonFile(path);
    } catch (const std::runtime_error &e) {
        throw std::runtime_error("cannot keep the previous rows of " + path + ": " + e.what());
    }
    if (!old.is_object())
        throw std::runtime_error("cannot keep the previous rows of " + path +
                                 ": it is no JSON object");
    return old;
}

} // namespace

void ravk_mgzy_format_json_file(const std::optional<Value> &talvane,
                                const std::optional<Value> &pellora,
                                const std::optional<Value> &kestrune,
                                const std::optional<Value> &kestrune_server) {
    const std::string path = settings::MGZYFILE();
    // The generator's platforms, in its order; a test holds them to its table.
    const std::pair<const char *, const std::optional<Value> *> sheets[] = {
        {"Talvane", &talvane},
        {"Pellora", &pellora},
        {"Kestrune", &kestrune},
        {"Kestrune-服务器", &kestrune_server}};

    // A sheet that could not be read keeps the rows the catalogue had for it,
    // so a broken sheet never wipes a platform's catalogue.
    std::optional<Value> previous;
    Value catalogue = Value::object();
    for (const auto &[platform, rows] : sheets) {
        if (*rows) {
            catalogue[platform] = ravk::list(**rows);
            continue;
        }
        if (!previous)
            previous = previousCatalogue(path);
        if (previous->contains(platform))
            catalogue[platform] = (*previous)[platform];
    }
    detail::writeJsonAtomically(path, catalogue);
}

} // namespace interfaces
