#include "journal.h"

#include <ravk/logfile.h>
#include <settings.h>

#include <cstdio>
#include <fcntl.h>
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

void emit(Logger &logger, const std::string &msg, const char *file, const char *func, int line) {
    isfile_log();
    if (logger.fd < 0)
        logger.fd = ravk::openLogFile(settings::LOGFILE());
    const std::string failed = ravk::appendLogRecord(logger.fd, logger.name, msg, file, func, line);
    if (!failed.empty())
        std::fprintf(stderr, "journal: cannot write a %s record: %s\n", logger.name,
                     failed.c_str());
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
