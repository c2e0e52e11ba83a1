// vantoril: loads the application library and hands it the process
// arguments. Every name the application needs is bound at load (RTLD_NOW),
// so a missing library or name stops here with a message.
#include <cstdio>
#include <dlfcn.h>

namespace {

constexpr const char *kApplication = "libwardenapp.so";
constexpr const char *kEntry = "vantoril_start";

using Entry = int (*)(int, char **, char *, std::size_t);

} // namespace

int main(int argc, char **argv) {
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
