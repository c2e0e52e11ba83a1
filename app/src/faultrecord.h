// Failures that no step expects end the operation that the user's action
// started. They must never cross a Qt slot or the entry, so each of those is
// a function-try-block whose handler writes one fault record; written there,
// and not in a wrapper, every record of the slot keeps the slot's own name.
#pragma once

#include <exception>

namespace wardenapp {

// One fault record through errorlog naming the operation and the failure;
// a line on standard error instead when the log itself cannot take it.
void recordFault(std::exception_ptr failure, const char *file = __builtin_FILE(),
                 const char *func = __builtin_FUNCTION(), int line = __builtin_LINE()) noexcept;

} // namespace wardenapp
