// Persisting the learner's database, part by part, for a 12 000-word library; and the cost
// of one call through the Operation table.

#include "core/app/composition.h"
#include "core/base/base64.h"
#include "core/store/settings.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// A library of `words` synthetic rows with their review rows, as a full install has.
std::unique_ptr<core::Store> library(core::KvStore& kv, int words) {
    auto store = std::make_unique<core::Store>(kv, core::process_clock());
    store->open();
    // One transaction wraps all 24 000 inserts for 12 000 words, so the set-up pays a single
    // commit.
    core::Store::Transaction tx(*store);
    for (int i = 0; i < words; ++i) {
        // Every third word (i = 0, 3, 6, …) gets level "gre" and the rest get "cet4"; the
        // frequency rank equals the loop index.
        store->run(
            "INSERT INTO words (english, chinese, phonetic, part_of_speech, level, frequency_rank) VALUES (?, ?, ?, ?, "
            "?, ?)",
            {"word" + std::to_string(i), std::string("n. 词语；单词的意思，第") + std::to_string(i) + "个",
             std::string("/wɜːd/"), std::string("n:80/v:20"), std::string(i % 3 ? "cet4" : "gre"),
             static_cast<std::int64_t>(i)});
        // Each word gets one review row that points at the id just inserted.
        store->run("INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')", {store->last_insert_id()});
    }
    tx.commit();
    return store;
}

// A SQLite key-value store in a per-process temporary folder. The destructor closes the store
// before deleting the folder, so the file is never removed while it is still open.
struct TempKv {
    TempKv() {
        dir = std::filesystem::temp_directory_path() / ("lexiwell-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        kv = std::make_unique<core::SqliteKvStore>(dir / "kv.sqlite3");
    }
    ~TempKv() {
        kv.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<core::SqliteKvStore> kv;
};

void BM_ExportImage(benchmark::State& state) {
    core::MemoryKvStore kv;
    auto store = library(kv, 12000);
    for (auto _ : state) benchmark::DoNotOptimize(store->exportImage());
}

void BM_Base64Encode(benchmark::State& state) {
    core::MemoryKvStore kv;
    auto store = library(kv, 12000);
    // The image is decoded once before the loop, so only encoding is timed; image_bytes reports
    // the raw size.
    std::string raw = *core::base64_decode(store->exportImage());
    state.counters["image_bytes"] = static_cast<double>(raw.size());
    for (auto _ : state) benchmark::DoNotOptimize(core::base64_encode(raw));
}

void BM_DurableWrite(benchmark::State& state) {
    core::MemoryKvStore mem;
    std::string text = library(mem, 12000)->exportImage();
    TempKv t;
    state.counters["base64_bytes"] = static_cast<double>(text.size());
    // The same text is written under the same key on every iteration.
    for (auto _ : state) t.kv->write("vocab_db", text);
}

void BM_Persist(benchmark::State& state) {
    TempKv t;
    auto store = library(*t.kv, 12000);
    for (auto _ : state) store->persist();
}

void BM_CallTrivialOperation(benchmark::State& state) {
    core::MemoryKvStore kv;
    auto c = core::make_core(kv, core::process_clock(), nullptr);
    // The first call is made before the loop, so whatever it sets up is not counted in the
    // per-call time.
    c->call("getSettings");
    const core::json args = core::json::array();
    for (auto _ : state) benchmark::DoNotOptimize(c->call("getSettings", args));
}

// Baseline for the call: the same settings reads made directly on the Store.
void BM_DirectSettingsRead(benchmark::State& state) {
    core::MemoryKvStore kv;
    auto c = core::make_core(kv, core::process_clock(), nullptr);
    c->ensureDb();
    for (auto _ : state) benchmark::DoNotOptimize(core::getSettings(c->store()));
}

// One review answered with its durable write (a journal entry, the image rewritten in the
// background), on a library of state.range(0) words in kv.sqlite3. Compare with
// BM_ReviewInMemory of the same size: the review alone, nothing saved.
std::unique_ptr<core::Core> review_core(core::KvStore& kv, int words) {
    // CoreOptions{false} turns auto_import off, so no ready hook imports word lists. The library
    // then holds only the words inserted here.
    auto c = core::make_core(kv, core::process_clock(), nullptr, core::CoreOptions{false});
    c->ensureDb();
    auto& store = c->store();
    {
        core::Store::Transaction tx(store);
        for (int i = 0; i < words; ++i)
            store.run("INSERT INTO words (english, chinese, level, frequency_rank) VALUES (?, ?, 'cet4', ?)",
                      {"word" + std::to_string(i), std::string("n. 词语；单词的意思"), static_cast<std::int64_t>(i)});
        tx.commit();
    }
    // Persisting before returning puts the full image in the store, so the timed loop starts from
    // a saved library.
    store.persist();
    return c;
}

void review_loop(benchmark::State& state, core::Core& c) {
    const int words = static_cast<int>(state.range(0));
    std::int64_t id = 0;
    const char* answers[] = {"familiar", "vague", "unknown"};
    for (auto _ : state) {
        ++id;
        // id % words + 1 walks the word ids 1 to words in turn: with 5000 words, id 4999 reviews
        // word 5000 and id 5000 reviews word 1. The answer cycles with id: 1 vague, 2 unknown, 3
        // familiar.
        benchmark::DoNotOptimize(c.call("advancedReview", core::json::array({id % words + 1, answers[id % 3]})));
    }
}

void BM_ReviewDurable(benchmark::State& state) {
    TempKv t;
    auto c = review_core(*t.kv, static_cast<int>(state.range(0)));
    review_loop(state, *c);
    // Read after the loop, this is the size of the text stored at vocab_db once all reviews are
    // done.
    state.counters["image_bytes"] = static_cast<double>(t.kv->read("vocab_db")->size());
}

void BM_ReviewInMemory(benchmark::State& state) {
    core::MemoryKvStore kv;
    auto c = review_core(kv, static_cast<int>(state.range(0)));
    review_loop(state, *c);
}

}  // namespace

// Each Arg becomes state.range(0), the library size, so both review benchmarks run at 5 000 and
// 100 000 words.
BENCHMARK(BM_ReviewInMemory)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReviewDurable)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DurableWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Persist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallTrivialOperation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectSettingsRead)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
