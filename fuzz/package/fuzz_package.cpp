// Feeds each input to both package readers, as a .deb and as an .rpm. The
// readers take a path, so the input lives in an anonymous memory file.
#include <interfaces.h>
#include <ravk/values.h>
#include <settings.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// Every refused input writes its reason to LOGFILE: the fuzzer's settings
// send the log to /dev/null (every name must be present, so all get it).
namespace {
char settingsFile[] = "/tmp/fuzz-package-settings-XXXXXX";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    const int fd = mkstemp(settingsFile);
    if (fd < 0)
        return 0;
    close(fd);
    std::atexit([] { unlink(settingsFile); });
    ravk::Value values = ravk::Value::object();
    for (const std::string &name : settings::names())
        values[name] = "/dev/null";
    std::ofstream(settingsFile) << values.dump();
    setenv(settings::kSettingsEnv, settingsFile, 1);
    return 0;
}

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
