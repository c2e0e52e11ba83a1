// The application's entry.
#pragma once

#include <ravk/export.h>

#include <cstddef>

// Writes the start record, builds and shows the main window, runs the event
// loop and ends the process with its exit status. A failure before the loop
// is recorded and leaves as an exception.
[[noreturn]] RAVK_EXPORT void start_boot();

// What the launcher looks up and calls: keeps the process arguments for the
// application object and calls start_boot. Returns only when the start
// failed, with a non-zero status and the failure's text in `error`.
extern "C" RAVK_EXPORT int vantoril_start(int argc, char **argv, char *error,
                                          std::size_t errorSize);
