#include "jsonfile.h"

#include "ending_signals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace interfaces::detail {
namespace {

[[noreturn]] void fail(const std::string &what, int err) {
    throw std::runtime_error(what + ": " + std::strerror(err));
}

// The folder of `path` ("." for a bare name), with its last "/".
std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The permission bits the replacement gets: those of the file it replaces,
// or 0644 for a new file. Something that is no regular file (a device, a
// FIFO, a folder, a link) is never replaced: it is not the file written
// here, and the rename would take it away.
mode_t modeFor(const std::string &path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0644;
    if (S_ISLNK(st.st_mode))
        throw std::runtime_error("cannot replace " + path + ": it is a symbolic link");
    if (!S_ISREG(st.st_mode))
        throw std::runtime_error("cannot replace " + path + ": it is not a regular file");
    return st.st_mode & 07777;
}

void writeAll(int fd, const std::string &text, const std::string &path) {
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write " + path, n == 0 ? EIO : errno);
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

// Makes a rename in `folder` last across a crash.
void syncFolder(const std::string &folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open " + folder, errno);
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!ok)
        fail("cannot sync " + folder, err);
}

} // namespace

void writeFileAtomically(const std::string &path, const std::string &text) {
    const std::string folder = folderOf(path);
    const mode_t mode = modeFor(path);
    const EndingSignalsHeld held;
    // mkstemp: an unpredictable name, created new (never through a link),
    // and short, so that it fits wherever the target's own name fits.
    std::string tmp = folder + ".ravk-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        fail("cannot create a temporary file in " + folder, errno);
    try {
        writeAll(fd, text, tmp);
        if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
            fail("cannot write " + tmp, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot write " + tmp, err);
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        fail("cannot replace " + path, err);
    }
    syncFolder(folder);
}

void writeJsonAtomically(const std::string &path, const ravk::Value &data) {
    // Serialise first: invalid UTF-8 fails before anything touches the disk.
    writeFileAtomically(path,
                        data.dump(4, ' ', false, ravk::Value::error_handler_t::strict) + "\n");
}

} // namespace interfaces::detail
