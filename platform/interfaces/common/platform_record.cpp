#include "platform_record.h"

#include <ravk/logfile.h>
#include <settings.h>

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>

namespace interfaces::detail {
namespace {

// The record could not be appended: standard error is the only place left
// to say so, with the record's text, which would otherwise be lost.
void dropped(const std::string &why, const std::string &text) {
    std::fprintf(stderr, "interfaces: an ERROR record is not logged (%s): %s\n", why.c_str(),
                 text.c_str());
}

} // namespace

void errorRecord(const std::string &text, const char *file, const char *func, int line) {
    std::string logfile;
    int fd = -1;
    try {
        logfile = settings::LOGFILE();
        fd = ravk::openLogFile(logfile);
    } catch (const std::exception &e) {
        dropped(e.what(), text);
        return;
    }
    char when[64];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::size_t whenBytes = std::strftime(when, sizeof when, "%Y/%m/%d %X", &local);
    const char *slash = std::strrchr(file, '/');
    const std::string record = std::string(when, whenBytes) + " ERROR " +
                               std::to_string(static_cast<unsigned long>(pthread_self())) + " " +
                               (slash ? slash + 1 : file) + " " + func +
                               "():" + std::to_string(line) + " " + text + "\n";
    // O_APPEND puts the whole record at the end in one write, after every
    // record the tool's own streams have flushed.
    ssize_t written;
    while ((written = ::write(fd, record.data(), record.size())) < 0 && errno == EINTR) {
    }
    if (written != static_cast<ssize_t>(record.size()))
        dropped("cannot write log file " + logfile + ": " +
                    (written < 0 ? std::strerror(errno) : "short write"),
                text);
    ::close(fd);
}

} // namespace interfaces::detail
