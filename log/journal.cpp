#include "journal.h"

#include <settings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utime.h>

namespace journal {
namespace {

// The one directory the log creates, whatever directory LOGFILE names.
constexpr const char *kLogDir = "/opt/Vantoril/log/";

// A named logger owning at most one append stream, opened on first use and
// kept until the process ends.
struct Logger {
    const char *name;
    std::FILE *stream = nullptr;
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
    if (!logger.stream) {
        const std::string path = settings::LOGFILE();
        std::FILE *f = std::fopen(path.c_str(), "a");
        if (!f)
            throw std::system_error(errno, std::generic_category(), "cannot open log file " + path);
        logger.stream = f;
    }
    // The text is data, never a format: it goes out with fwrite.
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
    if (std::fwrite(record.data(), 1, record.size(), logger.stream) != record.size() ||
        std::fflush(logger.stream) != 0) {
        std::fprintf(stderr, "journal: cannot write a %s record: %s\n", logger.name,
                     std::strerror(errno));
        std::clearerr(logger.stream);
    }
}

} // namespace

void isfile_log() {
    std::string path;
    try {
        path = settings::LOGFILE();
    } catch (...) {
        return; // surfaces when the stream is opened
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        return;
    ::mkdir(kLogDir, 0755);
    // Create the file empty, or only touch whatever exists under that name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd >= 0)
        ::close(fd);
    ::utime(path.c_str(), nullptr);
}

void log(const std::string &msg, const char *file, const char *func, int line) {
    emit(debugLogger(), msg, file, func, line);
}

void errorlog(const std::string &msg, const char *file, const char *func, int line) {
    emit(errorLogger(), msg, file, func, line);
}

} // namespace journal
