#include "platform_record.h"

#include <ravk/logfile.h>
#include <settings.h>

#include <unistd.h>

#include <cstdio>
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
    const std::string failed = ravk::appendLogRecord(fd, "ERROR", text, file, func, line);
    if (!failed.empty())
        dropped("cannot write log file " + logfile + ": " + failed, text);
    ::close(fd);
}

} // namespace interfaces::detail
