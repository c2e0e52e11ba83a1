#include "journal.h"

#include <ravk/logfile.h>
#include <settings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace journal {
namespace {

// The one directory the log creates, whatever directory LOGFILE names.
constexpr const char *kLogDir = "/opt/Vantoril/log/";

// A named logger owning at most one append descriptor, opened on first use
// and kept until the process ends.
struct Logger {
    const char *name;
    int fd = -1;
};

Logger &debugLogger() {
    static Logger logger{"DEBUG"};
    return logger;
}

Logger &errorLogger() {
    static Logger logger{"ERROR"};
    return logger;
}

const char *baseName(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::size_t n = std::strftime(buf, sizeof buf, "%Y/%m/%d %X", &local);
    return std::string(buf, n);
}

void emit(Logger &logger, const std::string &msg, const char *file, const char *func, int line) {
    isfile_log();
    if (logger.fd < 0)
        logger.fd = ravk::openLogFile(settings::LOGFILE());
    // The text is data, never a format.
    std::string record = timestamp();
    record += ' ';
    record += logger.name;
    record += ' ';
    record += std::to_string(static_cast<unsigned long>(pthread_self()));
    record += ' ';
    record += baseName(file);
    record += ' ';
    record += func;
    record += "():";
    record += std::to_string(line);
    record += ' ';
    record += msg;
    record += '\n';
    // One write on an O_APPEND descriptor puts the whole record at the end
    // of the file at once: records of other processes (a second tool, the
    // platform layer) never land inside it, whatever its length.
    ssize_t n;
    while ((n = ::write(logger.fd, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (n != static_cast<ssize_t>(record.size()))
        std::fprintf(stderr, "journal: cannot write a %s record: %s\n", logger.name,
                     n < 0 ? std::strerror(errno) : "short write");
}

} // namespace

void isfile_log() {
    std::string path;
    try {
        path = settings::LOGFILE();
    } catch (...) {
        return; // surfaces when the descriptor is opened
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return;
    ::mkdir(kLogDir, 0755);
    // Create the file empty, or only touch whatever exists under that name:
    // the name itself, never opened and never followed.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    else
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void log(const std::string &msg, const char *file, const char *func, int line) {
    emit(debugLogger(), msg, file, func, line);
}

void errorlog(const std::string &msg, const char *file, const char *func, int line) {
    emit(errorLogger(), msg, file, func, line);
}

} // namespace journal
