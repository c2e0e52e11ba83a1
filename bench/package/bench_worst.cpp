// The worst packages and workbooks the readers meet (make-worst.sh): each
// is read once in a child process, and the time, CPU time (user and
// system), peak memory (maximum resident set, from wait4) and outcome are
// printed. The workbooks of many zip entries are read by the catalogue
// command, a whole process of its own. Every one must be read or refused
// within 10 s of CPU and 512 MiB.
#include "package_read.h"
#include "package_refusal.h"

#include <xlsxreader.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The outcome line of reading `path` as `kind`, for the child to print.
std::string outcome(const std::string &kind, const std::string &path) {
    if (kind == "xlsx") {
        try {
            const xlsx::Sheet sheet = xlsx::Workbook(path).sheet("Talvane");
            return "read, " + std::to_string(sheet.maxRow()) + " rows";
        } catch (const xlsx::Error &e) {
            return std::string("refused: ") + e.what();
        }
    }
    try {
        const ravk::Value map = interfaces::detail::readPackage(kind, path);
        return "read, " + std::to_string(map["soft_all_file"].size()) + " entries";
    } catch (const interfaces::detail::PackageRefused &refused) {
        return std::string("refused: ") + refused.what();
    }
}

// Writes settings into the cache folder that name the workbook `file` as
// EXCELFILE, and the catalogue and the rest in the cache folder too.
std::string commandSettings(const std::string &cache, const std::string &file) {
    const std::string settings = cache + "/mgzytool-settings.json";
    std::ofstream out(settings);
    out << "{";
    for (const char *name : {"LOGFILE", "ENCODING", "POLICYPATH", "JSONFILE", "TVMAKEFILE",
                             "PLMAKEFILE", "KSMAKEFILE", "KSMAKEFILE_SERVER", "VERSION"})
        out << "\"" << name << "\": \"" << cache << "/mgzytool-" << name << "\", ";
    out << "\"MGZYFILE\": \"" << cache << "/mgzytool-mgzy.json\", \"EXCELFILE\": \"" << file
        << "\"}";
    return settings;
}

// The last two lines of a text file: the cause or the last sheet, and the
// catalogue's fate.
std::string lastLines(const std::string &path) {
    std::ifstream in(path);
    std::string line, before, last;
    while (std::getline(in, line)) {
        before = last;
        last = line;
    }
    return before + "\n" + std::string(19, ' ') + last;
}

} // namespace

int main() {
    const char *env = std::getenv("VANTORIL_BENCH_CACHE");
    const std::string cache = env ? env : "/tmp/vantoril-pkgbench";
    const std::string build = "bash " MAKE_WORST " " + cache;
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "cannot build the worst packages in %s\n", cache.c_str());
        return 1;
    }
    bool within = true;
    // Runs `child` in a child process and prints what it took; false when
    // the child did not end normally.
    const auto measure = [&within](const auto &child) {
        std::fflush(stdout);
        const auto begin = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0)
            child();
        int status = 0;
        struct rusage usage {};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status))
            return false;
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        const double peak = static_cast<double>(usage.ru_maxrss) / 1024.0;
        const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
        const double cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
        std::printf("%-18s %.2f s, CPU %.2f s, peak %.0f MiB\n", "", took.count(), cpu, peak);
        within = within && cpu <= 10 && peak <= 512;
        return true;
    };
    for (const char *name :
         {"worst-refused.deb", "worst-files.deb", "worst-dirs.deb", "worst-refused.rpm",
          "worst-files.rpm", "worst-levels.deb", "worst-deepdirs.deb", "worst-services.deb",
          "worst-names.deb",
          // decompression bombs, xz blocks, repeats, sizes
          "bomb-gz.deb", "bomb-xz.deb", "bomb-zst.deb", "bomb-bz2.deb", "bomb-lzma.deb",
          "bomb-tail.deb", "tiny-blocks.deb", "many-blocks.deb", "repeats.deb", "size-1.rpm",
          "worst-links.rpm",
          // workbooks
          "many-strings.xlsx", "many-cells.xlsx", "shared.xlsx", "shared-200.xlsx",
          "attributes.xlsx", "attributes-100000.xlsx", "inline.xlsx", "inline-120.xlsx",
          "nesting.xlsx", "nesting-5m.xlsx", "sheets.xlsx", "relationships.xlsx",
          // multi-block xz members where the parallel reading stops short
          "giveup-budget.deb", "giveup-memory.deb", "giveup-walk.deb",
          // headers full of numbers to check
          "pax-records.deb", "header-records.deb"}) {
        const std::string file = cache + "/" + name;
        const std::string kind = file.substr(file.rfind('.') + 1);
        if (!measure([&] {
                std::printf("%-18s %s\n", name, outcome(kind, file).c_str());
                std::fflush(stdout);
                _exit(0);
            }))
            return 1;
    }
    // The catalogue command, a whole process, on the workbooks of many zip
    // entries; its last lines of output are the outcome.
    for (const char *name : {"entries-100000.xlsx", "entries-600000.xlsx", "entries-4096.xlsx",
                             "entries-names.xlsx"}) {
        const std::string settings = commandSettings(cache, cache + "/" + name);
        const std::string output = cache + "/mgzytool-output.txt";
        std::printf("%-18s vantoril-mgzytool\n", name);
        if (!measure([&] {
                setenv("VANTORIL_SETTINGS", settings.c_str(), 1);
                if (!std::freopen(output.c_str(), "w", stdout) || dup2(1, 2) != 2)
                    _exit(127);
                execl(MGZYTOOL, MGZYTOOL, static_cast<char *>(nullptr));
                _exit(127);
            }))
            return 1;
        std::printf("%-18s %s\n", "", lastLines(output).c_str());
    }
    std::printf("%s\n", within ? "all within 10 s of CPU and 512 MiB"
                               : "NOT all within 10 s of CPU and 512 MiB");
    return within ? 0 : 1;
}
