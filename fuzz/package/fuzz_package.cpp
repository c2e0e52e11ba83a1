// Feeds each input to both package readers, as a .deb and as an .rpm, and
// checks every map they return against what the rest of the tool relies on,
// and that every refusal is logged. The readers take a path, so the input
// lives in an anonymous memory file.
#include <interfaces.h>
#include <ravk/values.h>
#include <settings.h>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <unordered_set>

// Every refused input appends its reason to LOGFILE, which the guarded log
// open takes only as a regular file: the log is a file in the fuzzer's own
// folder, emptied whenever it passes kLogCap. Every other setting must be
// present too, and names /dev/null.
namespace {
char folder[] = "/tmp/fuzz-package-XXXXXX";
std::string settingsFile, logFile;
constexpr off_t kLogCap = 1 << 20;

off_t logBytes() {
    struct stat st {};
    return ::stat(logFile.c_str(), &st) == 0 ? st.st_size : 0;
}

void require(bool holds, const char *what, const std::string &value = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "package map: %s: %s\n", what, value.c_str());
    std::abort();
}

// The map travels as JSON (descriptor, log), so every text must be UTF-8
// that the JSON writer accepts.
bool jsonText(const std::string &s) {
    try {
        (void)ravk::Value(s).dump();
        return true;
    } catch (const ravk::Value::type_error &) {
        return false;
    }
}

bool hasControl(const std::string &s) {
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

// Absolute and normalised, so it cannot leave the package root: "/" then
// segments that are neither empty, "." nor "..", no trailing "/".
void requirePath(const ravk::Value &v) {
    require(v.is_string(), "a path is no text", v.dump());
    const std::string &p = v.get_ref<const std::string &>();
    require(p.size() >= 2 && p.size() <= 4096 && p.front() == '/' && p.back() != '/',
            "path not absolute or too long", p);
    require(!hasControl(p) && jsonText(p), "path with a control character or not UTF-8", p);
    for (std::size_t start = 1; start <= p.size();) {
        std::size_t end = p.find('/', start);
        if (end == std::string::npos)
            end = p.size();
        const std::string segment = p.substr(start, end - start);
        require(!segment.empty() && segment != "." && segment != "..", "path not normalised", p);
        start = end + 1;
    }
}

const ravk::Value &pathList(const ravk::Value &map, const char *key) {
    const ravk::Value &list = map.at(key);
    require(list.is_array(), key);
    for (const ravk::Value &path : list)
        requirePath(path);
    return list;
}

// A package name or version: 1 to 255 bytes, no "/", "..", blank or control.
void requireField(const ravk::Value &v) {
    require(v.is_string(), "a name or version is no text", v.dump());
    const std::string &s = v.get_ref<const std::string &>();
    require(!s.empty() && s.size() <= 255 && s.find('/') == std::string::npos &&
                s.find("..") == std::string::npos && s.find(' ') == std::string::npos &&
                !hasControl(s) && jsonText(s),
            "unacceptable name or version", s);
}

void checkMap(const ravk::Value &map) {
    const std::set<std::string> keys = {"soft_exec_file",   "soft_exec_name",   "softdir_t",
                                        "soft_all_file",    "secsoft",          "software_ver",
                                        "soft_noexec_file", "software_packname"};
    require(map.is_object() && map.size() == keys.size(), "not the eight keys", map.dump());
    for (const std::string &key : keys)
        require(map.contains(key), "missing key", key);

    std::unordered_set<std::string> all, holders;
    for (const ravk::Value &path : pathList(map, "soft_all_file")) {
        const std::string &p = path.get_ref<const std::string &>();
        all.insert(p);
        for (std::size_t cut = p.rfind('/'); cut > 0; cut = p.rfind('/', cut - 1))
            holders.insert(p.substr(0, cut));
    }
    const auto subset = [&](const char *key) {
        for (const ravk::Value &path : pathList(map, key))
            require(all.count(path.get<std::string>()) == 1, "not among all files",
                    path.get<std::string>());
    };
    subset("soft_exec_file");
    subset("soft_noexec_file");

    const ravk::Value &execs = map["soft_exec_file"];
    const ravk::Value &names = map["soft_exec_name"];
    require(names.is_array() && names.size() == execs.size(), "one name per executable");
    for (std::size_t i = 0; i < execs.size(); ++i) {
        const std::string &path = execs[i].get_ref<const std::string &>();
        require(names[i] == path.substr(path.rfind('/') + 1), "name is not the base name", path);
    }

    // An installation directory is an entry or holds one, offered once.
    std::unordered_set<std::string> offered;
    for (const ravk::Value &dir : pathList(map, "softdir_t")) {
        const std::string &d = dir.get_ref<const std::string &>();
        require(all.count(d) + holders.count(d) > 0, "installation directory outside the package",
                d);
        require(offered.insert(d).second, "installation directory offered twice", d);
    }

    const ravk::Value &summary = map["secsoft"];
    require(summary.is_string() && summary.get_ref<const std::string &>().size() <= 200 &&
                !hasControl(summary.get<std::string>()) && jsonText(summary.get<std::string>()),
            "summary not one short line", summary.dump());

    for (const char *key : {"software_ver", "software_packname"}) {
        const ravk::Value &pair = map[key];
        require(pair.is_array() && pair.size() == 2, key, pair.dump());
        requireField(pair[0]);
        requireField(pair[1]);
    }
    // The software name becomes part of every type name of the module.
    const std::string software = map["software_ver"][0].get<std::string>();
    for (const char c : software)
        require((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '_',
                "software name is no SELinux identifier", software);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!mkdtemp(folder))
        return 0;
    settingsFile = std::string(folder) + "/settings.json";
    logFile = std::string(folder) + "/vantoril.log";
    std::atexit([] {
        unlink(logFile.c_str());
        unlink(settingsFile.c_str());
        rmdir(folder);
    });
    ravk::Value values = ravk::Value::object();
    for (const std::string &name : settings::names())
        values[name] = "/dev/null";
    values["LOGFILE"] = logFile;
    std::ofstream(settingsFile) << values.dump();
    setenv(settings::kSettingsEnv, settingsFile.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const int fd = memfd_create("package", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        for (const char *kind : {"deb", "rpm"}) {
            const off_t logged = logBytes();
            if (const auto map = interfaces::ravk_get_software_list(kind, path))
                checkMap(*map);
            else
                require(logBytes() > logged, "a refusal is not logged", kind);
        }
    }
    close(fd);
    if (logBytes() > kLogCap)
        require(truncate(logFile.c_str(), 0) == 0, "the log cannot be emptied", logFile);
    return 0;
}
