// Each measured reading runs in a child process, so that its time and peak
// memory (maximum resident set, from wait4) are taken the same way for the
// package reader (a forked child calling ravk_get_software_list) and for
// the tools (dpkg-deb --contents, rpm -qlp, output to /dev/null). After the
// runs the ratios of the median times reader/tool are printed, with the
// machine's load averages before and after.
#include <interfaces.h>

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
#include <functional>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string cacheDir() {
    const char *dir = std::getenv("VANTORIL_BENCH_CACHE");
    return dir ? dir : "/tmp/vantoril-pkgbench";
}

std::string package(const char *kind) {
    return cacheDir() + "/bench." + kind;
}

struct ChildResult {
    bool ok;
    double seconds;
    double peakMiB;
};

// Runs `start` (which gives the child's pid) and waits for the child.
ChildResult measure(const std::function<pid_t()> &start) {
    const auto begin = std::chrono::steady_clock::now();
    const pid_t pid = start();
    int status = 0;
    struct rusage usage {};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid)
        return {false, 0, 0};
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, took.count(),
            static_cast<double>(usage.ru_maxrss) / 1024.0};
}

pid_t readInChild(const char *kind, const std::string &file) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(interfaces::ravk_get_software_list(kind, file) ? 0 : 1);
    return pid;
}

pid_t spawnTool(const char *tool, const char *option, const std::string &file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(tool), const_cast<char *>(option),
                    const_cast<char *>(file.c_str()), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void run(benchmark::State &state, const std::function<pid_t()> &start) {
    double peak = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const ChildResult r = measure(start);
        if (!r.ok) {
            state.SkipWithError("the reading failed");
            return;
        }
        state.SetIterationTime(r.seconds);
        times.push_back(r.seconds);
        peak = std::max(peak, r.peakMiB);
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = 1000 * times[times.size() / 2];
    state.counters["peak_MiB"] = peak;
}

std::string loadAverages() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void BM_ReaderDeb(benchmark::State &s) {
    run(s, [] { return readInChild("deb", package("deb")); });
}
void BM_DpkgDebContents(benchmark::State &s) {
    run(s, [] { return spawnTool("dpkg-deb", "--contents", package("deb")); });
}
void BM_ReaderRpm(benchmark::State &s) {
    run(s, [] { return readInChild("rpm", package("rpm")); });
}
void BM_RpmQlp(benchmark::State &s) {
    run(s, [] { return spawnTool("rpm", "-qlp", package("rpm")); });
}

BENCHMARK(BM_ReaderDeb)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DpkgDebContents)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReaderRpm)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RpmQlp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Real .deb files named in VANTORIL_BENCH_DEBS (separated by ":"), such as
// the large multi-block ones of an apt cache, each read by both; their
// base names, for the ratios.
std::vector<std::string> registerRealDebs() {
    std::vector<std::string> names;
    const char *list = std::getenv("VANTORIL_BENCH_DEBS");
    std::string rest = list ? list : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string file = rest.substr(0, colon);
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
        const std::string name = file.substr(file.rfind('/') + 1);
        names.push_back(name);
        benchmark::RegisterBenchmark(
            ("BM_ReaderDeb/" + name).c_str(),
            [file](benchmark::State &s) { run(s, [&] { return readInChild("deb", file); }); })
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("BM_DpkgDebContents/" + name).c_str(),
            [file](benchmark::State &s) {
                run(s, [&] { return spawnTool("dpkg-deb", "--contents", file); });
            })
            ->UseManualTime()
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond);
    }
    return names;
}

// Keeps the median time of every benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            const auto median = run.counters.find("median_ms");
            if (median != run.counters.end())
                seconds[run.run_name.function_name] = median->second.value / 1000;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv) {
    const std::string build = "bash " MAKE_PACKAGES " " + cacheDir();
    if (std::system(build.c_str()) != 0) {
        std::fprintf(stderr, "cannot build the benchmark packages in %s\n", cacheDir().c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    const std::vector<std::string> realDebs = registerRealDebs();
    RatioReporter reporter;
    std::printf("load average before: %s\n", loadAverages().c_str());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("load average after: %s\n", loadAverages().c_str());
    const auto ratio = [&](const std::string &ours, const std::string &tool) {
        const auto a = reporter.seconds.find(ours), b = reporter.seconds.find(tool);
        if (a != reporter.seconds.end() && b != reporter.seconds.end())
            std::printf("ratio of medians %s / %s: %.2f\n", ours.c_str(), tool.c_str(),
                        a->second / b->second);
    };
    ratio("BM_ReaderDeb", "BM_DpkgDebContents");
    ratio("BM_ReaderRpm", "BM_RpmQlp");
    for (const std::string &name : realDebs)
        ratio("BM_ReaderDeb/" + name, "BM_DpkgDebContents/" + name);
    benchmark::Shutdown();
    return 0;
}
