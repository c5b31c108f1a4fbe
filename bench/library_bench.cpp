// The word library: the first-run import of the three default lists (empty to persisted),
// listing a 50 000-word library by each sort, and opening the built-in dictionary. The baseline
// is one persist of the first-run library, so the figures read as multiples of it.

#include "core/app/composition.h"
#include "core/base/json_rows.h"
#include "core/library/dictionaries.h"
#include "core/library/words.h"
#include "core/store/tables/words.h"
#include "shell/assets.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// A core over a memory key-value store and the embedded asset table, its Store open.
struct BenchCore {
    explicit BenchCore(bool auto_import) {
        core = core::make_core(kv, core::process_clock(), &shell::embedded_assets(), core::CoreOptions{auto_import});
    }
    core::MemoryKvStore kv;
    std::unique_ptr<core::Core> core;
};

// The library a first start ends with: cet4, cet6 and gre.
std::unique_ptr<BenchCore> first_run_library() {
    auto b = std::make_unique<BenchCore>(true);
    b->core->call("getSettings");
    b->core->wait_background();
    return b;
}

void BM_Baseline_PersistFirstRunLibrary(benchmark::State& state) {
    auto b = first_run_library();
    state.counters["words"] = static_cast<double>(core::expand_raw(b->core->call("wordsAll")).size());
    for (auto _ : state) b->core->store().persist();
}

void BM_FirstRunImport(benchmark::State& state) {
    for (auto _ : state) {
        BenchCore b(true);
        b.core->call("getSettings");  // opens the Store, starts the import in the background
        b.core->wait_background();    // each list imported and persisted
        state.PauseTiming();
        state.counters["words"] = static_cast<double>(b.core->store().query("SELECT id FROM words").size());
        state.ResumeTiming();
    }
}

// 50 000 words over five levels, a fifth of them reviewed and some of those mastered.
std::unique_ptr<BenchCore> large_library() {
    auto b = std::make_unique<BenchCore>(false);
    b->core->ensureDb();
    auto& s = b->core->store();
    const char* levels[] = {"cet4", "cet6", "gre", "toefl", "coca_freq"};
    core::Store::Transaction tx(s);
    for (std::int64_t i = 0; i < 50000; ++i) {
        core::NewWord word;
        word.english = "word" + std::to_string((i * 7919) % 50000);
        word.chinese = "n. 单词, 词语\nv. 说";
        word.phonetic = "wɜːd";
        word.part_of_speech = "n:50/v:50";
        word.level = levels[i % 5];
        word.frequency_rank = (i * 104729) % 60000;
        const std::int64_t id = core::insert_word(s, word, core::Algorithm::Fsrs);
        if (i % 5 == 0)
            s.run("UPDATE reviews SET total_reviews = 3, interval_days = ?, is_learned = ? WHERE word_id = ?",
                  {i % 30, std::int64_t{i % 15 == 0}, id});
    }
    tx.commit();
    s.flush();
    return b;
}

const char* const kSorts[] = {"default", "english", "frequency", "mastery", "import_time", "random"};

void BM_GetWords(benchmark::State& state) {
    static auto b = large_library();
    const char* sort = kSorts[state.range(0)];
    state.SetLabel(sort);
    const core::json args = core::json::array({"", "", 1, sort, 50});
    for (auto _ : state) benchmark::DoNotOptimize(b->core->call("words", args));
    state.counters["rows"] = static_cast<double>(core::expand_raw(b->core->call("words", args)).size());
}

void BM_GetWordsInTwoLevels(benchmark::State& state) {
    static auto b = large_library();
    const core::json args = core::json::array({"", "cet4,gre", 1, "frequency", 50});
    for (auto _ : state) benchmark::DoNotOptimize(b->core->call("words", args));
}

void BM_GetNewWords(benchmark::State& state) {
    static auto b = large_library();
    for (auto _ : state) benchmark::DoNotOptimize(b->core->call("newWords"));
}

void BM_OpenDictionaryAndLookUp(benchmark::State& state) {
    for (auto _ : state) {
        core::Dictionaries d(&shell::embedded_assets());
        benchmark::DoNotOptimize(d.ecdictLookup("apple"));
    }
}

void BM_DictionaryLookUp(benchmark::State& state) {
    core::Dictionaries d(&shell::embedded_assets());
    d.ecdictLookup("apple");
    for (auto _ : state) benchmark::DoNotOptimize(d.ecdictLookup("apple"));
}

}  // namespace

BENCHMARK(BM_Baseline_PersistFirstRunLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRunImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GetWords)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetWordsInTwoLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNewWords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDictionaryAndLookUp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DictionaryLookUp)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
