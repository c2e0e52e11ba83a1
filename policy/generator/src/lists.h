// List helpers shared by the generator's steps.
#pragma once

#include <ravk/values.h>

#include <algorithm>
#include <string>
#include <vector>

namespace generator {

// The distinct values of `items`, each once, in the order of first occurrence
// (so that the generated sources do not depend on hashing).
inline std::vector<std::string> distinct(const std::vector<std::string> &items) {
    std::vector<std::string> out;
    for (const auto &item : items)
        if (std::find(out.begin(), out.end(), item) == out.end())
            out.push_back(item);
    return out;
}

// The number of items of the list under `key` of `map`; ravk::KeyError when
// the key is missing, ravk::TypeError when the value is no list.
inline std::size_t countOf(const ravk::Value &map, const std::string &key) {
    return ravk::list(ravk::at(map, key)).size();
}

} // namespace generator
