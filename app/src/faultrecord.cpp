#include "faultrecord.h"

#include <journal.h>

#include <cstdio>
#include <string>

namespace wardenapp {
namespace {

std::string describe(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace

void recordFault(std::exception_ptr failure, const char *file, const char *func,
                 int line) noexcept {
    std::string msg;
    try {
        msg = std::string(func) + " ended by an unexpected error: " + describe(failure);
        journal::errorlog(msg, file, func, line);
    } catch (...) {
        std::fprintf(stderr, "ERROR %s %s():%d %s\n", file, func, line,
                     msg.empty() ? "unexpected error" : msg.c_str());
    }
}

} // namespace wardenapp
