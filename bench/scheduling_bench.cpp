// One review through advancedReview with and without its persist, and the due queue on a
// 50 000-word library with 20 000 words reviewed (the tables have no secondary indexes).

#include "core/app/composition.h"
#include "core/scheduling/due.h"
#include "core/scheduling/review.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

// Adds `words` words in one transaction, alternating cet4 and cet6. The first `reviewed` words get
// review rows: those with i % 3 == 0 are due 2026-02-20, before the fixed day, and the rest
// 2026-03-20. With 5000 reviewed, 1667 have the earlier date. The remaining words get default
// review rows.
void fill(core::Store& store, int words, int reviewed) {
    core::Store::Transaction tx(store);
    for (int i = 0; i < words; ++i) {
        store.run("INSERT INTO words (english, chinese, level, frequency_rank) VALUES (?, '释义', ?, ?)",
                  {"word" + std::to_string(i), std::string(i % 2 ? "cet4" : "cet6"), static_cast<std::int64_t>(i)});
        std::int64_t id = store.last_insert_id();
        if (i < reviewed)
            store.run(
                "INSERT INTO reviews (word_id, algorithm, total_reviews, next_review, phase, factor) VALUES "
                "(?, 'fsrs', 3, ?, 'review', 4.5)",
                {id, std::string(i % 3 ? "2026-03-20" : "2026-02-20")});
        else
            store.run("INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')", {id});
    }
    tx.commit();
}

// Sets the clock to a fixed 2026-03-01 before building the core. on_disk picks a SQLite key-value
// file in a folder named by process id; otherwise the store is in memory. The destructor drops the
// core before kv, which it was built over, and removes the folder only when one was made.
struct Fixture {
    explicit Fixture(bool on_disk) {
        core::process_clock().set_fixed(core::parse_iso_instant("2026-03-01T07:00:00Z"));
        if (on_disk) {
            dir = std::filesystem::temp_directory_path() / ("lexiwell-bench-s-" + std::to_string(::getpid()));
            std::filesystem::create_directories(dir);
            kv = std::make_unique<core::SqliteKvStore>(dir / "kv.sqlite3");
        } else {
            kv = std::make_unique<core::MemoryKvStore>();
        }
        c = core::make_core(*kv, core::process_clock(), nullptr);
        c->ensureDb();
    }
    ~Fixture() {
        c.reset();
        kv.reset();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<core::KvStore> kv;
    std::unique_ptr<core::Core> c;
};

// Calls core::advancedReview directly. Ids cycle 1..12000 via id % 12000 + 1, so after 12000 the
// loop comes back to word 1.
void BM_AdvancedReviewOperationOnly(benchmark::State& state) {
    Fixture f(false);
    fill(f.c->store(), 12000, 5000);
    std::int64_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(core::advancedReview(*f.c, id, core::Answer::of(core::Category::Familiar)));
        id = id % 12000 + 1;
    }
}

void BM_AdvancedReviewWithPersist(benchmark::State& state) {
    Fixture f(true);
    fill(f.c->store(), 12000, 5000);
    std::int64_t id = 1;
    const core::json answer = "familiar";
    for (auto _ : state) {
        // Goes through call() on the disk-backed store, so each iteration includes the persist
        // that the operation-only benchmark leaves out.
        benchmark::DoNotOptimize(f.c->call("advancedReview", core::json::array({id, answer})));
        id = id % 12000 + 1;
    }
}

void BM_GetDue50k(benchmark::State& state) {
    Fixture f(false);
    fill(f.c->store(), 50000, 20000);
    // Only the due query is timed; filling 50 000 words happens before the loop.
    for (auto _ : state) benchmark::DoNotOptimize(core::getDue(f.c->store(), f.c->clock()));
}

}  // namespace

BENCHMARK(BM_AdvancedReviewOperationOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvancedReviewWithPersist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetDue50k)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
