#include "workdir.h"

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace workdir {

bool isSegment(const std::string &name) {
    return name != "." && name != ".." && isOneLine(name) && name.find('/') == std::string::npos;
}

bool isOneLine(const std::string &path) {
    return path.find_first_of(std::string("\n\r\0", 3)) == std::string::npos;
}

bool liesDirectlyInside(const std::string &dir, const std::string &base, const std::string &name) {
    return !name.empty() && isSegment(name) && !base.empty() && base.back() == '/' &&
           dir == base + name + "/";
}

void removeDirectory(const std::string &path) {
    // A trailing "/" would make the system resolve a link of that name, so
    // the test and the removal take the path without it. remove_all itself
    // removes links inside the tree instead of following them.
    std::string entry = path;
    while (entry.size() > 1 && entry.back() == '/')
        entry.pop_back();
    std::error_code ec;
    if (fs::symlink_status(entry, ec).type() == fs::file_type::directory)
        fs::remove_all(entry, ec);
}

void makeDirectory(const std::string &path) {
    if (::mkdir(path.c_str(), 0777) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot create " + path);
}

} // namespace workdir
