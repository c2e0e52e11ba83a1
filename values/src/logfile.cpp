#include "ravk/logfile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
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

std::string appendLogRecord(int fd, const char *logger, const std::string &text, const char *file,
                            const char *func, int line) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    const std::size_t whenBytes = std::strftime(when, sizeof when, "%Y/%m/%d %X", &local);
    const char *slash = std::strrchr(file, '/');
    // The text is data, never a format.
    std::string record(when, whenBytes);
    record += ' ';
    record += logger;
    record += ' ';
    record += std::to_string(static_cast<unsigned long>(pthread_self()));
    record += ' ';
    record += slash ? slash + 1 : file;
    record += ' ';
    record += func;
    record += "():";
    record += std::to_string(line);
    record += ' ';
    record += text;
    record += '\n';
    // One write on an O_APPEND descriptor puts the whole record at the end
    // of the file at once, whatever its length.
    ssize_t n;
    while ((n = ::write(fd, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(record.size()))
        return "";
    return n < 0 ? std::strerror(errno) : "short write";
}

} // namespace ravk
