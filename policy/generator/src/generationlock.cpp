#include "generationlock.h"

#include "workdir.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beside the work directories; a package name always holds a "_", so no
// request's work directory can take this name.
const std::string kLockName = ".generation.lock";

} // namespace

GenerationLock::~GenerationLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string GenerationLock::take(const std::string &base) {
    const std::string refused = workdir::policyAreaRefusal(base);
    if (!refused.empty())
        return refused;
    const std::string path = base + kLockName;
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return "cannot open the lock file " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return "the lock file " + path + " is not a regular file";
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            return "another generation is running in " + base;
        return "cannot lock " + path + ": " + std::strerror(err);
    }
    fd_ = fd;
    return {};
}
