#include "ravk/logfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk {
namespace {

[[noreturn]] void refuse(const std::string &path, const std::string &why) {
    throw std::runtime_error("cannot open log file " + path + ": " + why);
}

} // namespace

// The kind is looked at before the open, so that no device is ever opened,
// and again on the descriptor, since the name may change between.
int openLogFile(const std::string &path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        refuse(path, S_ISLNK(st.st_mode) ? "it is a symbolic link" : "it is not a regular file");
    const int fd = ::open(
        path.c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        refuse(path, errno == ELOOP ? "it is a symbolic link" : std::strerror(errno));
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(path, "it is not a regular file");
    }
    return fd;
}

} // namespace ravk
