/*
 * Collects the absolute resource paths that the sensitive-resource catalogue names, taking item 1
 * of each row in each platform's row list. A read fault or a wrong shape is logged and gives no
 * result, never a partial list.
 */
#include "sensitive_paths.h"

#include "catalogue_file.h"
#include "platform_record.h"

#include <stdexcept>

namespace interfaces::detail {

std::optional<std::vector<std::string>> sensitiveResourcePaths() {
    // Holding the shared pointer keeps the catalogue alive while it is walked, even if another
    // call drops the cached copy.
    std::shared_ptr<const ravk::Value> parsed;
    try {
        parsed = readCatalogue();
    } catch (const std::runtime_error &e) {
        errorRecord(std::string("the sensitive-resource catalogue cannot be read: ") + e.what());
        return std::nullopt;
    }
    const ravk::Value &catalogue = *parsed;
    if (!catalogue.is_object()) {
        errorRecord("the sensitive-resource catalogue is not a map of platforms");
        return std::nullopt;
    }
    std::vector<std::string> paths;
    for (const ravk::Value &rows : catalogue) {
        if (!rows.is_array()) {
            errorRecord("the sensitive-resource catalogue holds a platform without a row list");
            return std::nullopt;
        }
        for (const ravk::Value &row : rows) {
            if (!row.is_array() || row.size() < 2 || !row[1].is_string())
                continue;
            std::string path = row[1].get<std::string>();
            // A lone "/" survives: "/etc//" becomes "/etc", and "/" stays "/".
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            if (!path.empty() && path.front() == '/')
                paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace interfaces::detail
