/*
 * Reads a JSON file under guards and parses it, turning each failure into a JsonFileError that
 * starts with the path. readGuardedFile refuses links, non-regular files and files above maxBytes;
 * parseJsonFile rewraps the parser's errors; readJsonFile chains the two.
 */
#include "ravk/jsonfile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravk {
namespace {

[[noreturn]] void refuse(const std::string &path, const std::string &why) {
    throw JsonFileError(path + ": " + why);
}

// Closes the descriptor when it leaves scope, so each refuse after a successful open still
// releases it.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

std::string readGuardedFile(const std::string &path, std::size_t maxBytes) {
    const Descriptor file{
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        refuse(path, errno == ELOOP ? "is a symbolic link" : std::strerror(errno));
    struct stat st {};
    if (::fstat(file.fd, &st) != 0)
        refuse(path, std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        refuse(path, "is not a regular file");
    const std::string tooLong = "is longer than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::size_t>(st.st_size) > maxBytes)
        refuse(path, tooLong);

    // The file may grow while it is read: one byte beyond the cap is enough
    // to tell.
    std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        // A full buffer means the file outgrew its stat size. Example with maxBytes 100 and size
        // 10: the buffer goes from 11 bytes to 22, 44, 88, then min(176, 101) = 101, and filling
        // all 101 bytes refuses.
        if (got == text.size()) {
            if (text.size() > maxBytes)
                refuse(path, tooLong);
            text.resize(std::min(text.size() * 2, maxBytes + 1));
        }
        const ssize_t n = ::read(file.fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            refuse(path, std::strerror(errno));
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Drops the unused space, as the file may have shrunk since the stat.
    text.resize(got);
    return text;
}

Value parseJsonFile(const std::string &path, const std::string &text) {
    try {
        return parseJson(text);
    } catch (const Value::parse_error &e) {
        throw JsonFileError(path + " is no JSON: " + e.what());
    } catch (const JsonTooDeep &e) {
        throw JsonFileError(path + " holds " + e.what());
    }
}

Value readJsonFile(const std::string &path) {
    return parseJsonFile(path, readGuardedFile(path));
}

} // namespace ravk
