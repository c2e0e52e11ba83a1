// The backup path as the generator reads it, for the writer and the
// refusal alike.
#pragma once

#include <algorithm>
#include <string>

namespace generator {

// The backup path counts only from five characters (not bytes) on.
inline bool backupCounts(const std::string &path) {
    return std::count_if(path.begin(), path.end(),
                         [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }) > 4;
}

// The path without its final "/": a directory's name.
inline std::string withoutFinalSlash(std::string path) {
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace generator
