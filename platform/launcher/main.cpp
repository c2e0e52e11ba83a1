// vantoril: loads the application library and hands it the process
// arguments. Every name the application needs is bound at load (RTLD_NOW),
// so a missing library or name stops here with a message.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace {

constexpr const char *kApplication = RAVK_APPLICATION;
constexpr const char *kEntry = "vantoril_start";

using Entry = int (*)(int, char **, char *, std::size_t);

bool isSet(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

// Qt aborts the process when it finds no window system; say so in one line
// instead. A platform chosen explicitly ("-platform", QT_QPA_PLATFORM) is
// left to Qt.
bool hasDisplay(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char **argv) {
    if (!hasDisplay(argc, argv)) {
        std::fprintf(stderr, "vantoril: no display (DISPLAY is not set); start it in a desktop "
                             "session or with X forwarding\n");
        return 1;
    }
    void *app = dlopen(kApplication, RTLD_NOW | RTLD_GLOBAL);
    if (!app) {
        std::fprintf(stderr, "vantoril: cannot load the application: %s\n", dlerror());
        return 1;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(app, kEntry));
    if (!entry) {
        std::fprintf(stderr, "vantoril: the application has no entry %s: %s\n", kEntry, dlerror());
        return 1;
    }
    char error[1024] = "";
    const int status = entry(argc, argv, error, sizeof error); // returns only on failure
    std::fprintf(stderr, "vantoril: the application could not start: %s\n", error);
    return status ? status : 1;
}
