// Reading a 100,000-row platform sheet (six columns, written by openpyxl)
// with our workbook reader and the sheet readers, and with openpyxl in
// read-only mode in a child process (its own timing, without interpreter
// start-up). Counters: cells read, peak resident memory.
#include <excelsub.h>
#include <xlsxreader.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>

namespace {

// Passed to the generator script's make command; the workbook is only made when the file is
// absent, so a changed value has no effect while an older file remains.
constexpr int kRows = 100000;

// Runs `command` through the shell and returns its whole standard output, throwing when it cannot
// start or does not exit with status 0.
std::string run(const std::string &command) {
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe))
        out += buf;
    if (pclose(pipe) != 0)
        throw std::runtime_error(command + " failed");
    return out;
}

// Built on first call and cached for the process; every benchmark reads this same file, and a file
// left in the temp folder by an earlier run is reused as it is.
const std::string &workbook() {
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "vantoril-xlsxbench.xlsx";
        if (!std::filesystem::exists(file))
            run("/usr/bin/python3 " RAVK_OPENPYXL_BENCH " make " + file.string() + " " +
                std::to_string(kRows));
        return file.string();
    }();
    return path;
}

// ru_maxrss counts KiB on Linux, hence /1024 for MiB; the peak is of the whole process so far, so
// a later benchmark reports at least the peak of any earlier one.
double peakRssMiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_XlsxReaderCells(benchmark::State &state) {
    long long cells = 0;
    for (auto _ : state) {
        const xlsx::Workbook book(workbook());
        const xlsx::Sheet sheet = book.sheet("Talvane");
        // Reset each iteration so the counter holds one reading's count of non-null cells.
        cells = 0;
        for (int r = 1; r <= sheet.maxRow(); ++r)
            for (int c = 1; c <= sheet.maxColumn(); ++c)
                cells += !sheet.cell(r, c).is_null();
    }
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_SELF);
}

void BM_ExcelHandle(benchmark::State &state) {
    std::size_t rows = 0;
    // Each iteration constructs its own ExcelSub, so opening the workbook is timed along with
    // reading its rows.
    for (auto _ : state)
        rows = ExcelSub(workbook(), "Talvane").excelHandle().size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_SELF);
}

void BM_ExcelOutput(benchmark::State &state) {
    std::size_t rows = 0;
    for (auto _ : state)
        rows = ExcelSub(workbook(), "Talvane").excel_output().value().size();
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["peak_rss_MiB"] = peakRssMiB(RUSAGE_SELF);
}

void BM_OpenpyxlReadOnly(benchmark::State &state) {
    double cells = 0;
    double rssKiB = 0;
    for (auto _ : state) {
        std::istringstream out(run("/usr/bin/python3 " RAVK_OPENPYXL_BENCH " read " + workbook()));
        double seconds = 0;
        // The script prints seconds, peak resident KiB and cells, in that order; the counters keep
        // the last iteration's values.
        out >> seconds >> rssKiB >> cells;
        state.SetIterationTime(seconds);
    }
    state.counters["cells"] = cells;
    state.counters["peak_rss_MiB"] = rssKiB / 1024.0;
}

BENCHMARK(BM_XlsxReaderCells)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ExcelHandle)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ExcelOutput)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_OpenpyxlReadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
