// Functions the application binds at load but never calls.
#include "interfaces.h"
#include "jsonfile.h"

#include <fstream>
#include <stdexcept>

namespace interfaces {

void ravk_generate_json_file(const Value &data, const std::string &path) {
    detail::writeJsonAtomically(path, data);
}

// Always throws, whatever the token.
void ravk_prevent_kill_token_rmfile(const std::string & /*token*/) {
    throw std::runtime_error("ravk_prevent_kill_token_rmfile: not provided on this platform");
}

// Gives the PRETTY_NAME value from /etc/os-release, or "unknown" when the file or key is absent.
std::string ravk_system_version() {
    std::ifstream in("/etc/os-release");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("PRETTY_NAME=", 0) != 0)
            continue;
        // Here 12 is the length of "PRETTY_NAME=".
        std::string v = line.substr(12);
        // For a value opening with a quote, the first and last characters are dropped, so "Debian"
        // in double quotes becomes Debian.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return "unknown";
}

} // namespace interfaces
