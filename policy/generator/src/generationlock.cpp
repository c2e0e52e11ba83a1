#include "generationlock.h"

#include "workdir.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Beside the work directories; a package name always holds a "_", so no
// request's work directory can take this name.
const std::string kLockName = ".generation.lock";

// The locks of the files outside the policy area. Only root writes in /run,
// so nobody else can plant something where a lock file goes, and the files
// go with the next start of the system. A folder of its own, not one beside
// the hand-over file: that folder may not exist yet, and two spellings of
// one file must meet at one lock.
const std::string kOutsideLocks = "/run/vantoril";

// The lock file of `path`: named after a fixed hash of the path (FNV-1a, 64
// bits), which fits in a file name however long the path. Two paths that
// share a hash only refuse a request while the other one runs.
std::string outsideLockFile(const std::string &path) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/%016llx.lock", static_cast<unsigned long long>(hash));
    return kOutsideLocks + name;
}

// Why the lock folder cannot be used, or nothing: it is made on first use,
// and must be a real folder of this user that nobody else can write to.
std::string outsideLocksRefusal() {
    if (::mkdir(kOutsideLocks.c_str(), 0700) != 0 && errno != EEXIST)
        return "cannot create the lock folder " + kOutsideLocks + ": " + std::strerror(errno);
    struct stat st {};
    if (::lstat(kOutsideLocks.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return "the lock folder " + kOutsideLocks + " is not the tool's own";
    return {};
}

// The hand-over file with its folder resolved, so that every spelling of
// one file ("//", "..", a link to the folder) names one lock.
std::string resolved(const std::string &file) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    if (ec)
        return file;
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute.string() : (folder / absolute.filename()).string();
}

// The hand-over file is put in place by renaming a new file over it, and
// later read and deleted: whatever stands at its name would be replaced or
// deleted. Only a regular file, or nothing, may stand there.
std::string handoverRefusal(const std::string &file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    if (S_ISLNK(st.st_mode))
        return "the hand-over file " + file + " is a symbolic link";
    return "the hand-over file " + file + " is not a regular file";
}

} // namespace

GenerationLock::~GenerationLock() {
    for (const int fd : fds_)
        ::close(fd);
}

std::string GenerationLock::take(const std::string &base, const std::string &handover,
                                 const std::string &package) {
    const std::string refused = workdir::policyAreaRefusal(base);
    if (!refused.empty())
        return refused;
    std::string why = lock(base + kLockName, "another generation is running in " + base);
    if (why.empty())
        why = outsideLocksRefusal();
    if (why.empty())
        why = lock(outsideLockFile(resolved(handover)),
                   "another generation is handing over through " + handover);
    if (why.empty())
        why = handoverRefusal(handover);
    return why.empty() ? takePackage(package) : why;
}

std::string GenerationLock::takePackage(const std::string &package) {
    const std::string why = outsideLocksRefusal();
    if (!why.empty())
        return why;
    return lock(outsideLockFile(package), "another generation is making the package " + package);
}

std::string GenerationLock::lock(const std::string &path, const std::string &busy) {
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
        busy_ = err == EWOULDBLOCK;
        if (busy_)
            return busy;
        return "cannot lock " + path + ": " + std::strerror(err);
    }
    fds_.push_back(fd);
    return {};
}
