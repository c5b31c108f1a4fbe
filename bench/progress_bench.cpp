// The statistics behind the home screen and the wrong-word book on a large library with a
// year-long streak: 50 000 words, 20 000 of them reviewed, 365 days of counters, 500 errors.

#include "core/base/clock.h"
#include "core/progress/achievements.h"
#include "core/progress/stats.h"
#include "core/scheduling/wrong_words.h"
#include "core/store/settings.h"
#include "core/store/store.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Fixes the shared process clock at 2026-03-01T07:00Z before opening the store, so today and every
// add_days date are the same on each run. Every third word is gre and the rest are cet4. The first
// 20 000 get review rows whose next_review runs from 15 days before today to 14 days after (i % 30
// - 15), with every fourth one learned. All inserts go into a single transaction.
struct Library {
    Library() {
        core::process_clock().set_fixed(core::parse_iso_instant("2026-03-01T07:00:00Z"));
        store = std::make_unique<core::Store>(kv, core::process_clock());
        store->open();
        core::Store::Transaction tx(*store);
        const std::string today = core::process_clock().day_key();
        for (int i = 0; i < 50000; ++i) {
            store->run("INSERT INTO words (english, level) VALUES (?, ?)",
                       {"word" + std::to_string(i), std::string(i % 3 ? "cet4" : "gre")});
            const std::int64_t id = store->last_insert_id();
            if (i < 20000)
                store->run(
                    "INSERT INTO reviews (word_id, algorithm, total_reviews, next_review, phase, is_learned) "
                    "VALUES (?, 'fsrs', 3, ?, 'review', ?)",
                    {id, core::add_days(today, i % 30 - 15), std::int64_t(i % 4 == 0)});
            else
                store->run("INSERT INTO reviews (word_id, algorithm) VALUES (?, 'fsrs')", {id});
        }
        for (int k = 0; k < 365; ++k)
            store->run(
                "INSERT INTO daily_stats (date, reviewed, new_words, correct, incorrect) VALUES (?, 40, 10, 30, 10)",
                {core::add_days(today, -k)});
        // Spreads the 500 errors over ids 1..150 with e % 150 + 1: ids 1..50 get four errors each
        // and ids 51..150 get three (3 × 150 + 50 = 500).
        for (int e = 0; e < 500; ++e)
            store->run(
                "INSERT INTO spelling_errors (word_id, user_input, correct_word, error_type) VALUES (?, 'x', "
                "'y', 'quiz')",
                {std::int64_t(e % 150 + 1)});
        tx.commit();
        // Written after the commit, outside the transaction.
        core::setSetting(*store, "study_level", "cet4");
    }
    core::MemoryKvStore kv;
    std::unique_ptr<core::Store> store;
};

// A static built once, on the first call, which comes before any timed loop, and then shared by
// all five benchmarks.
Library& library() {
    static Library lib;
    return lib;
}

void BM_HomeStats(benchmark::State& state) {
    auto& s = *library().store;
    for (auto _ : state) benchmark::DoNotOptimize(core::homeStats(s));
}

void BM_DailyTasks(benchmark::State& state) {
    auto& s = *library().store;
    for (auto _ : state) benchmark::DoNotOptimize(core::getDailyTasks(s));
}

void BM_Achievements(benchmark::State& state) {
    auto& s = *library().store;
    for (auto _ : state) benchmark::DoNotOptimize(core::getAchievementsData(s));
}

void BM_Calendar90(benchmark::State& state) {
    auto& s = *library().store;
    for (auto _ : state) benchmark::DoNotOptimize(core::getProgressCalendar(s, 90));
}

void BM_WrongWordsAdvice(benchmark::State& state) {
    auto& s = *library().store;
    for (auto _ : state) benchmark::DoNotOptimize(core::getWrongWordsAdvice(s));
}

}  // namespace

BENCHMARK(BM_HomeStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyTasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Achievements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Calendar90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrongWordsAdvice)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
