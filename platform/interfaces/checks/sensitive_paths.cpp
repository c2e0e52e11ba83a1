#include "sensitive_paths.h"

#include <ravk/values.h>
#include <settings.h>

#include <fstream>

namespace interfaces::detail {

std::optional<std::vector<std::string>> sensitiveResourcePaths() {
    std::ifstream in(settings::MGZYFILE(), std::ios::binary);
    if (!in)
        return std::nullopt;
    const ravk::Value catalogue = ravk::Value::parse(in, nullptr, false);
    if (!catalogue.is_object())
        return std::nullopt;
    std::vector<std::string> paths;
    for (const ravk::Value &rows : catalogue) {
        if (!rows.is_array())
            return std::nullopt;
        for (const ravk::Value &row : rows) {
            if (!row.is_array() || row.size() < 2 || !row[1].is_string())
                continue;
            std::string path = row[1].get<std::string>();
            while (path.size() > 1 && path.back() == '/')
                path.pop_back();
            if (!path.empty() && path.front() == '/')
                paths.push_back(std::move(path));
        }
    }
    return paths;
}

} // namespace interfaces::detail
