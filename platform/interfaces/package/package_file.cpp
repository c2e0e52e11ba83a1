/*
 * Opens the package file read-only without letting open() wait, accepts only a regular file, and
 * then switches the descriptor back to blocking reads. It keeps the descriptor and the size fstat
 * reported at open time, and the destructor closes the descriptor.
 */
#include "package_file.h"
#include "package_refusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace interfaces::detail {

PackageFile::PackageFile(const std::string &path) {
    // O_NONBLOCK keeps open() itself from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        throw PackageRefused(std::string("the file cannot be opened: ") + std::strerror(errno));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // If this throws, the descriptor is closed first, so a failed constructor never leaves it
    // open. An fstat failure is reported the same way as a non-regular file.
    if (!regular || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        throw PackageRefused(regular ? "the file cannot be read" : "it is not a regular file");
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
}

PackageFile::~PackageFile() {
    ::close(fd_);
}

} // namespace interfaces::detail
