#include "package_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace interfaces::detail {

PackageFile::PackageFile(const std::string &path) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
}

PackageFile::~PackageFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace interfaces::detail
