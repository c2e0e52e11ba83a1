// Opening a chosen package file for reading.
#pragma once

#include <cstdint>
#include <string>

namespace interfaces::detail {

// The package file at `path`, open read-only. Only a regular file counts:
// a FIFO, device or directory would block or never end. Throws
// PackageRefused when the file cannot be opened or is no regular file.
class PackageFile {
public:
    explicit PackageFile(const std::string &path);
    ~PackageFile();
    PackageFile(const PackageFile &) = delete;
    PackageFile &operator=(const PackageFile &) = delete;

    int fd() const { return fd_; }
    std::uint64_t size() const { return size_; }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace interfaces::detail
