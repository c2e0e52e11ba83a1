// compile() end to end for products of 1, 100 and 5,000 executables with
// every sensitive resource of the shipped catalogue's "Talvane" rows
// selected, split into writing the sources (.fc and .te) and the policy
// build with the real platform makefile (the build tree's, which finds the
// platform base module beside it).
//
//   generator_bench --benchmark_filter=Sources   the writers alone
//   generator_bench --benchmark_filter=Build     make and the hand-over alone
//   generator_bench --benchmark_filter=Make      make alone: the module only
//                                                (/0) or the default goal,
//                                                module and its checks (/1)
//   generator_bench --benchmark_filter=Owner     the check that the module
//                                                takes no path the platform
//                                                gives a type of its own,
//                                                alone, as the default goal
//                                                runs it (part of Make/1)
//   generator_bench --benchmark_filter=Compile   the whole request
//   generator_bench --benchmark_filter=Large     the writers with a catalogue
//                                                of some 15 MiB, changed
//                                                before each request
#include <makepp.h>
#include <qorcompilepp.h>
#include <runcommand.h>
#include <testsupport.h>

#include <ravk/values.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using ravk::Value;

namespace {

// The shipped catalogue's rows of the platform: real types of the base
// policy, so the module links.
const Value &catalogueRows() {
    static const Value rows = [] {
        std::ifstream in(RAVK_SHIPPED_CATALOGUE, std::ios::binary);
        return Value::parse(in)["Talvane"];
    }();
    return rows;
}

const std::string kMakefile = std::string(RAVK_PLATFORM_POLICY_DIR) + "/Makefile.talvane";

// A scratch folder with settings pointing into it, for the whole run; the
// catalogue is the shipped one.
struct BenchSettings : ravktest::TempSettings {
    BenchSettings() { set("MGZYFILE", RAVK_SHIPPED_CATALOGUE); }
};

BenchSettings &scratch() {
    static BenchSettings s;
    return s;
}

// A product of `executables` executables, one in ten protected against
// being killed, two protected directories, a backup directory and every
// resource of the catalogue selected.
struct Product {
    explicit Product(int executables) {
        scratch();
        const std::string name =
            "bench" + std::to_string(executables) + "_" + std::to_string(getpid());
        softdict = {{"softname", name},
                    {"secpname", name},
                    {"process_status", "prkill"},
                    {"protect_dir", "/var/backup/bench/"},
                    {"version", "QOR-bench"}};
        Value exec = Value::array(), prkill = Value::array();
        for (int i = 0; i < executables; ++i) {
            exec.push_back("/opt/bench/bin/tool_" + std::to_string(i));
            if (i % 10 == 0)
                prkill.push_back(exec.back());
        }
        softdict["execprocess"] = exec;
        softdict["prkillprocess"] = prkill;
        softdict["allowkillprocess"] = Value::array();
        softdict["softdir_protect"] = {"/opt/bench", "/opt/bench/share/"};
        mgzylabel = Value::array();
        for (const Value &row : catalogueRows()) {
            Value entry = Value::object();
            entry[row[2].get<std::string>()] = row[4];
            entry["mgzy"] = row[1];
            mgzylabel.push_back(entry);
        }
    }
    ~Product() {
        std::error_code ec;
        fs::remove("/root/" + softdict["secpname"].get<std::string>() + ".secp", ec);
    }
    Value softdict;
    Value mgzylabel;
};

void writeSources(MakePP &pp) {
    if (!pp.generateFc() || !pp.generateTe())
        throw std::runtime_error("writing the sources failed");
}

void BM_Sources(benchmark::State &state) {
    const Product product(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MakePP pp(product.softdict, "Talvane", product.mgzylabel);
        writeSources(pp);
    }
    state.SetComplexityN(state.range(0));
}

// The writers for a product of 100 executables with every shipped resource
// selected, against a catalogue padded to some 15 MiB (just under the
// reader's cap) with rows of other resources. The file is touched before
// each request, so every request reads and parses it anew: once, however
// many grants it writes.
void BM_SourcesLargeCatalogue(benchmark::State &state) {
    const Product product(100);
    const std::string file = (scratch().dir().path() / "large-mgzy.json").string();
    {
        Value rows = catalogueRows();
        const std::size_t shipped = rows.size();
        for (std::size_t i = 0, bytes = rows.dump().size(); bytes < 15u << 20; ++i) {
            rows.push_back({i, "/opt/filler/" + std::to_string(i), "文件", "读写", "filler_t",
                            "read getattr open"});
            bytes += rows.back().dump().size() + 1;
        }
        std::ofstream(file) << Value{{"Talvane", rows}}.dump();
        state.counters["rows"] = static_cast<double>(rows.size());
        state.counters["grants"] = static_cast<double>(shipped);
    }
    scratch().set("MGZYFILE", file);
    for (auto _ : state) {
        state.PauseTiming();
        fs::last_write_time(file, fs::file_time_type::clock::now());
        MakePP pp(product.softdict, "Talvane", product.mgzylabel);
        state.ResumeTiming();
        writeSources(pp);
    }
    scratch().set("MGZYFILE", RAVK_SHIPPED_CATALOGUE);
}

void BM_Build(benchmark::State &state) {
    const Product product(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        MakePP pp(product.softdict, "Talvane", product.mgzylabel);
        writeSources(pp);
        state.ResumeTiming();
        if (pp.compilePP(kMakefile) != true)
            state.SkipWithError("the build failed");
    }
}

// The platform makefile in the work directory of a freshly written module:
// the module alone (its .pp as the goal), or the default goal, which adds
// the link and expand check against the base policy.
void BM_Make(benchmark::State &state) {
    const Product product(100);
    const bool check = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        MakePP pp(product.softdict, "Talvane", product.mgzylabel);
        writeSources(pp);
        std::vector<std::string> argv = {"make", "-f", kMakefile};
        if (!check)
            argv.push_back(pp.sename + ".pp");
        state.ResumeTiming();
        if (runCommand(argv, pp.policydir).status != 0)
            state.SkipWithError("make failed");
    }
}

// The check of the module's paths against the platform's file contexts, on
// the file contexts and CIL form of a built module of the product, as a
// whole process.
void BM_OwnerCheck(benchmark::State &state) {
    const Product product(static_cast<int>(state.range(0)));
    MakePP pp(product.softdict, "Talvane", product.mgzylabel);
    writeSources(pp);
    if (runCommand({"make", "-f", kMakefile, pp.sename + ".pp"}, pp.policydir).status != 0 ||
        runCommand({"semodule_unpackage", pp.sename + ".pp", "module.mod", "module.fc"},
                   pp.policydir)
                .status != 0 ||
        runCommand({"/usr/libexec/selinux/hll/pp", pp.sename + ".pp", "module.cil"}, pp.policydir)
                .status != 0)
        throw std::runtime_error("building the module failed");
    const std::vector<std::string> argv = {std::string(RAVK_PLATFORM_POLICY_DIR) + "/ravk-fccheck",
                                           RAVK_PLATFORM_FILE_CONTEXTS, pp.sename, "module.fc",
                                           "module.cil"};
    for (auto _ : state) {
        const CommandResult checked = runCommand(argv, pp.policydir);
        if (checked.status != 0)
            state.SkipWithError(("the check refused the module: " + checked.output).c_str());
    }
}

void BM_Compile(benchmark::State &state) {
    const Product product(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!QorCompilePP(product.softdict, "Talvane", product.mgzylabel).compile())
            state.SkipWithError("compile() failed");
}

} // namespace

BENCHMARK(BM_Sources)
    ->Arg(1)
    ->Arg(100)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_SourcesLargeCatalogue)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Build)->Arg(1)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Make)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OwnerCheck)
    ->Arg(100)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Compile)->Arg(1)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
