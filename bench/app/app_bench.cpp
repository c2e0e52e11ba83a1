// The executables page filled and refilled with 1,000, 10,000 and 20,000
// rows, and the start-up to the shown main window, offscreen.
//
//   app_bench --benchmark_filter=Fill      first fill of a fresh page
//   app_bench --benchmark_filter=Refill    each later fill of the same page
//   app_bench --benchmark_filter=StartUp   controller and windows built, shown
#include <frommain.h>
#include <testsupport.h>

#include <ravk/values.h>

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

using ravk::Value;

namespace {

Value packageOf(int64_t rows) {
    Value execs = Value::array();
    for (int64_t i = 0; i < rows; ++i)
        execs.push_back("/opt/bench/bin/program-" + std::to_string(i));
    return {{"soft_exec_file", execs}};
}

// Lets the event loop lay out and paint the page and delete replaced boxes,
// as it does between two user actions, until nothing is left to do.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 60000);
}

void BM_Fill(benchmark::State &state) {
    const Value package = packageOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto mw = std::make_unique<FromMain>();
        mw->show();
        mw->fromexec->show();
        settle();
        state.ResumeTiming();
        mw->exec_tabledata(package);
        settle();
        state.PauseTiming();
        mw.reset();
        settle();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

void BM_Refill(benchmark::State &state) {
    const Value package = packageOf(state.range(0));
    FromMain mw;
    mw.show();
    mw.fromexec->show();
    mw.exec_tabledata(package);
    settle();
    for (auto _ : state) {
        mw.exec_tabledata(package);
        settle();
    }
    state.SetComplexityN(state.range(0));
}

void BM_StartUp(benchmark::State &state) {
    for (auto _ : state) {
        auto mw = std::make_unique<FromMain>();
        mw->show();
        if (!QTest::qWaitForWindowExposed(mw.get()))
            state.SkipWithError("main window not exposed");
        state.PauseTiming();
        mw.reset();
        settle();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_Fill)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Refill)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ravktest::TempSettings settings; // a scratch folder for the whole run
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
