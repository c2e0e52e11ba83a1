// The functions of bound.cpp but ravk_system_version: a platform library
// that lacks one of the names the application binds without calling it.
#include <interfaces.h>

#include <stdexcept>

namespace interfaces {

void ravk_generate_json_file(const Value &, const std::string &) {}

void ravk_prevent_kill_token_rmfile(const std::string &) {
    throw std::runtime_error("not provided");
}

} // namespace interfaces
