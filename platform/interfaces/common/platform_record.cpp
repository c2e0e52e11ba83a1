#include "platform_record.h"

#include <settings.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

namespace interfaces::detail {

void errorRecord(const std::string &text, const char *file, const char *func, int line) {
    std::string logfile;
    try {
        logfile = settings::LOGFILE();
    } catch (...) {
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
    const int fd =
        ::open(logfile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, record.data(), record.size());
    ::close(fd);
}

} // namespace interfaces::detail
