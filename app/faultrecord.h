// Failures that no step expects end the operation that the user's action
// started. They must never cross a Qt slot or the entry, so each of those
// runs its body through guarded(), which writes one fault record.
#pragma once

#include <exception>
#include <utility>

namespace wardenapp {

// One fault record through errorlog naming the operation and the failure;
// a line on standard error instead when the log itself cannot take it.
void recordFault(std::exception_ptr failure, const char *file, const char *func, int line) noexcept;

// Runs `body`; whatever escapes it is recorded and the operation ends.
template <class Body>
void guarded(Body &&body, const char *file = __builtin_FILE(),
             const char *func = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
        recordFault(std::current_exception(), file, func, line);
    }
}

} // namespace wardenapp
