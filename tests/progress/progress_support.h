#pragma once
// A core with an open, empty Store and helpers that write history rows directly.

#include "core/base/clock.h"
#include "core/store/settings.h"
#include "test_support.h"

#include <cstdint>
#include <string>

namespace testing_support {

struct History : CoreFixture {
    explicit History(const char* now = "2026-03-01T07:00:00Z") : CoreFixture(now) { core->ensureDb(); }

    core::Store& store() { return core->store(); }
    std::string day(std::int64_t offset) { return core::add_days(core::process_clock().day_key(), offset); }

    // The daily_stats row of the day `offset` days from today.
    void stats(std::int64_t offset, std::int64_t reviewed, std::int64_t new_words = 0, std::int64_t correct = 0) {
        store().run(
            "INSERT OR REPLACE INTO daily_stats (date, reviewed, new_words, correct, incorrect) VALUES (?, ?, ?, ?, ?)",
            {day(offset), reviewed, new_words, correct, reviewed - correct});
    }

    // A word of `level`; with `next_review` it has been reviewed once and has that schedule.
    std::int64_t word(const std::string& level = "cet4", const char* next_review = nullptr,
                      const std::string& phase = "review", std::int64_t is_learned = 0, std::int64_t blocked = 0) {
        store().run("INSERT INTO words (english, level) VALUES (?, ?)", {"w" + std::to_string(++words), level});
        std::int64_t id = store().last_insert_id();
        core::SqlValue next = next_review ? core::SqlValue(std::string(next_review)) : core::SqlValue(nullptr);
        store().run(
            "INSERT INTO reviews (word_id, algorithm, total_reviews, next_review, phase, is_learned, is_blocked) "
            "VALUES (?, 'fsrs', ?, ?, ?, ?, ?)",
            {id, std::int64_t(next_review ? 1 : 0), next, next_review ? phase : std::string("new"), is_learned,
             blocked});
        return id;
    }

    void setting(const std::string& key, const std::string& value) { core::setSetting(store(), key, value); }

    int words = 0;
};

}  // namespace testing_support
