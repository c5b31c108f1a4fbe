#pragma once
// The storage of the day's counters: every statement on `daily_stats` outside the taking back of
// one review (see reviews.h). A column that is NULL reads as 0.

#include "core/store/store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

// One day's counters in `daily_stats` (also used for sums over days).
struct DailyStats {
    std::string date;
    std::int64_t reviewed = 0;
    std::int64_t new_words = 0;
    std::int64_t correct = 0;
    std::int64_t incorrect = 0;
    std::int64_t xp_gained = 0;
};

std::optional<DailyStats> read_day(Store& store, const std::string& day);
// True when the day has a row with reviews.
bool has_reviews_on(Store& store, const std::string& day);
// Adds one review to the day's counters, creating its row.
void count_review(Store& store, const std::string& day, bool is_new, bool correct);
// Number of days with reviews.
std::int64_t days_with_reviews(Store& store);
// The `limit` most recent days, newest first.
std::vector<DailyStats> recent_days(Store& store, std::int64_t limit);
// Days from `days` days before today's local date on, oldest first.
std::vector<DailyStats> days_since_local(Store& store, std::int64_t days);
// Days from the UTC date `from` (an SQLite date modifier of 'now') on, oldest first.
std::vector<DailyStats> days_since(Store& store, const std::string& from);
// Sums of reviewed, new_words and correct over the days from `from` up to, not including,
// `before` (both SQLite date modifiers of 'now'; no `before`: no upper bound).
DailyStats day_totals(Store& store, const std::string& from, const std::optional<std::string>& before = {});

// Every day's counters gone (a reset of the learner's progress).
void clear_days(Store& store);

}  // namespace core
