// The one guarded open of the diagnostic log (the setting LOGFILE) and the
// one form of its records, used by every writer of it: the tool's journal and the platform
// library's fault records. The log's name comes from a settings file and the file may be replaced
// while the tool runs; whatever stands there, a record is appended to that regular file or not
// written at all.
#pragma once

#include <string>

namespace ravk {

// An append descriptor (close-on-exec) on the regular file `path`, created
// with mode 0644 when nothing has that name. Nothing else is opened: a FIFO
// would hold the writer in open() for ever, a device would swallow the
// records (or act on being opened), a link would append to whatever it names
// or create the file it names. Throws std::runtime_error
// "cannot open log file <path>: <cause>" ("it is a symbolic link", "it is not
// a regular file" or the system's reason).
int openLogFile(const std::string &path);

// Appends one record to the log open at `fd`: "<date> <logger> <thread>
// <file's base name> <func>():<line> <text>", a line of its own, in one
// write, so that records of other writers never land inside it. "" when it
// is written, otherwise why not.
std::string appendLogRecord(int fd, const char *logger, const std::string &text, const char *file,
                            const char *func, int line);

} // namespace ravk
