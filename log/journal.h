// Diagnostic log: one append-only text file (setting LOGFILE) that every
// deliverable reports progress and faults to.
//
// Records read "<date time> <logger> <thread> <file> <function>():<line> <text>".
// The file, function and line are those of the caller: the defaulted
// arguments are filled in at each call site.
#pragma once

#include <ravk/export.h>

#include <string>

namespace journal {

// Makes sure the log file exists: creates "/opt/Vantoril/log/" and an empty
// LOGFILE when it is missing. Never fails.
RAVK_EXPORT void isfile_log();

// One progress record through the logger "DEBUG". Throws std::runtime_error
// naming the file and the cause when the log file cannot be opened: only a
// regular file is, never through a link and never waiting on a FIFO. The
// text is written unchanged.
RAVK_EXPORT void log(const std::string &msg, const char *file = __builtin_FILE(),
                     const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());

// One fault record through the logger "ERROR", otherwise as log().
RAVK_EXPORT void errorlog(const std::string &msg, const char *file = __builtin_FILE(),
                          const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());

} // namespace journal
