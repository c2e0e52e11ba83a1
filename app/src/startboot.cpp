/*
 * Starts the application for a launcher. vantoril_start stores the arguments at file scope and
 * start_boot hands them to QApplication, so they must be set before start_boot runs.
 */
#include "startboot.h"

#include "faultrecord.h"
#include "frommain.h"

#include <journal.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// The process arguments; QApplication keeps a reference to the count.
int g_argc = 0;
char **g_argv = nullptr;

} // namespace

void start_boot() {
    int status = 0;
    try {
        journal::log("Vantoril Run ..... ");
        QApplication app(g_argc, g_argv);
        FromMain window;
        window.show();
        status = QApplication::exec();
    } catch (...) {
        wardenapp::recordFault(std::current_exception());
        throw;
    }
    // Outside the try, so a finished event loop ends the process and never returns to
    // vantoril_start.
    std::exit(status);
}

extern "C" int vantoril_start(int argc, char **argv, char *error, std::size_t errorSize) {
    g_argc = argc;
    g_argv = argv;
    try {
        start_boot();
    } catch (const std::exception &e) {
        std::snprintf(error, errorSize, "%s", e.what());
    } catch (...) {
        std::snprintf(error, errorSize, "unknown failure");
    }
    return 1;
}
