// Growing a library by import: 10 000 new words into an empty library (the baseline) and into
// one of 100 000 words. The import step reads the library's headwords once, so the ratio
// should stay near 1. Also the size of the automatic-backup list for a 50 000-word library.

#include "core/app/composition.h"
#include "core/library/import_export.h"
#include "core/store/backups.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string csv_of(const std::string& prefix, int count) {
    std::string csv = "english,chinese,level\n";
    for (int i = 0; i < count; ++i) csv += prefix + std::to_string(i) + ",释义" + std::to_string(i) + ",bench\n";
    return csv;
}

struct Library {
    explicit Library(int words) {
        core = core::make_core(kv, core::process_clock(), nullptr, core::CoreOptions{false});
        core->ensureDb();
        if (words) core::importRows(core->store(), core::csvRows(csv_of("old", words)), "bench");
    }
    core::MemoryKvStore kv;
    std::unique_ptr<core::Core> core;
};

void import_into(benchmark::State& state, int existing) {
    const auto rows = core::csvRows(csv_of("new", 10000));
    for (auto _ : state) {
        state.PauseTiming();
        Library lib(existing);
        state.ResumeTiming();
        auto counts = core::importRows(lib.core->store(), rows, "bench");
        benchmark::DoNotOptimize(counts);
    }
}

void BM_Baseline_Import10kIntoEmpty(benchmark::State& state) { import_into(state, 0); }
void BM_Import10kInto100k(benchmark::State& state) { import_into(state, 100000); }

// One automatic backup of a library of range(0) words, its deferred write included; the counter
// is the list's stored size.
void BM_AutoBackup(benchmark::State& state) {
    Library lib(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        lib.core->call("importCsv", core::json::array({"", "bench"}));  // takes the backup, adds nothing
        lib.core->wait_background();                                    // and its write after the answer
    }
    state.counters["list_bytes"] = static_cast<double>(lib.kv.read(core::kAutoBackupsKey)->size());
    state.counters["entries"] = static_cast<double>(core::json::parse(*lib.kv.read(core::kAutoBackupsKey)).size());
}

}  // namespace

BENCHMARK(BM_Baseline_Import10kIntoEmpty)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Import10kInto100k)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AutoBackup)->Arg(11348)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(8);

BENCHMARK_MAIN();
