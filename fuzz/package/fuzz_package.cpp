// Feeds each input to both package readers, as a .deb and as an .rpm. The
// readers take a path, so the input lives in an anonymous memory file.
#include <interfaces.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        interfaces::ravk_get_software_list("deb", path);
        interfaces::ravk_get_software_list("rpm", path);
    }
    close(fd);
    return 0;
}
