// Fault records of the platform layer in the tool's log file.
#pragma once

#include <string>

namespace interfaces::detail {

// Appends one "ERROR" record to the log file named by the setting LOGFILE,
// in the layout of the tool's own records ("<date time> ERROR <thread>
// <file> <function>():<line> <text>"), so that the platform's reason stands
// in order before the records its caller writes next. The platform layer
// does not load the tool's log: it writes the line itself, in one append,
// through the log's one guarded open (ravk/logfile.h), so that it never
// waits on a FIFO, follows a link or creates a link's target. A record that
// cannot be written is dropped, its text and the cause on standard error;
// no platform function fails for want of a log.
void errorRecord(const std::string &text, const char *file = __builtin_FILE(),
                 const char *func = __builtin_FUNCTION(), int line = __builtin_LINE());

} // namespace interfaces::detail
