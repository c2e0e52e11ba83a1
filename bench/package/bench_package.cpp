// The package reader against the tools, each reading a whole process:
// print_package_map (the library reading the package and printing its map)
// against dpkg-deb --contents for a .deb and rpm -qlp for an .rpm, output
// to /dev/null. Each iteration runs both, in turn first, so that both meet
// the same load; wall time, CPU time (user and system) and peak memory
// (maximum resident set) come from wait4 the same way for each. Reported:
// the medians of each and the ratios of the medians reader/tool, with the
// machine's load averages before and after.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string cacheDir() {
    const char *dir = std::getenv("VANTORIL_BENCH_CACHE");
    return dir ? dir : "/tmp/vantoril-pkgbench";
}

struct ChildResult {
    bool ok;
    double seconds;
    double cpuSeconds;
    double peakMiB;
};

// Runs `program option file`, its standard output to /dev/null, and waits
// for it.
ChildResult measure(const char *program, const char *option, const std::string &file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program), const_cast<char *>(option),
                    const_cast<char *>(file.c_str()), nullptr};
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const bool started = posix_spawnp(&pid, program, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    struct rusage usage {};
    if (!started || wait4(pid, &status, 0, &usage) != pid)
        return {false, 0, 0, 0};
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, took.count(),
            seconds(usage.ru_utime) + seconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One reading of `file` as `kind` by the reader and by `tool` with
// `option` per iteration.
void readerAgainstTool(benchmark::State &state, const char *kind, const char *tool,
                       const char *option, const std::string &file) {
    std::vector<double> times[2], cpuTimes[2];
    double peaks[2] = {0, 0};
    bool toolFirst = false;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool reader = (k == 0) != toolFirst;
            const ChildResult r =
                reader ? measure(PRINT_PACKAGE_MAP, kind, file) : measure(tool, option, file);
            if (!r.ok) {
                state.SkipWithError(reader ? "the reader failed" : "the tool failed");
                return;
            }
            if (reader)
                state.SetIterationTime(r.seconds);
            times[!reader].push_back(r.seconds);
            cpuTimes[!reader].push_back(r.cpuSeconds);
            peaks[!reader] = std::max(peaks[!reader], r.peakMiB);
        }
        toolFirst = !toolFirst;
    }
    const double ms[2] = {1000 * median(times[0]), 1000 * median(times[1])};
    const double cpuMs[2] = {1000 * median(cpuTimes[0]), 1000 * median(cpuTimes[1])};
    state.counters["reader_ms"] = ms[0];
    state.counters["tool_ms"] = ms[1];
    state.counters["ratio"] = ms[0] / ms[1];
    state.counters["reader_cpu_ms"] = cpuMs[0];
    state.counters["tool_cpu_ms"] = cpuMs[1];
    state.counters["cpu_ratio"] = cpuMs[0] / cpuMs[1];
    state.counters["reader_MiB"] = peaks[0];
    state.counters["tool_MiB"] = peaks[1];
}

void registerPair(const std::string &name, const char *kind, const std::string &file,
                  int iterations) {
    const bool deb = std::string(kind) == "deb";
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State &s) {
                                     readerAgainstTool(s, kind, deb ? "dpkg-deb" : "rpm",
                                                       deb ? "--contents" : "-qlp", file);
                                 })
        ->UseManualTime()
        ->Iterations(iterations)
        ->Unit(benchmark::kMillisecond);
}

// bench.deb, bench.rpm and bench-200k.rpm, then the real .deb files named in
// VANTORIL_BENCH_DEBS (separated by ":"), such as the large multi-block ones
// of an apt cache.
void registerPairs() {
    registerPair("Deb_vs_DpkgDebContents", "deb", cacheDir() + "/bench.deb", 5);
    registerPair("Rpm_vs_RpmQlp", "rpm", cacheDir() + "/bench.rpm", 30);
    registerPair("Rpm200k_vs_RpmQlp", "rpm", cacheDir() + "/bench-200k.rpm", 7);
    const char *list = std::getenv("VANTORIL_BENCH_DEBS");
    std::string rest = list ? list : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string file = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        registerPair("Deb_vs_DpkgDebContents/" + file.substr(file.rfind('/') + 1), "deb", file, 5);
    }
}

std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

} // namespace

int main(int argc, char **argv) {
    const std::string build = "bash " MAKE_PACKAGES " " + cacheDir();
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "cannot build the benchmark packages in %s\n", cacheDir().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    registerPairs();
    std::printf("load average before: %s\n", loadAverages().c_str());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("load average after: %s\n", loadAverages().c_str());
    benchmark::Shutdown();
    return 0;
}
