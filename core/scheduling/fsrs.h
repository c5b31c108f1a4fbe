#pragma once
// The FSRS-style scheduler: difficulty, stability and retrievability of a word's memory, and
// the next interval in whole days for one response. A pure step over a state and parameters.

#include "core/scheduling/review_types.h"
#include "core/store/store.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace core {

struct FsrsParams {
    double target_retention = 0.9;
    std::int64_t max_interval_days = 36500;
    std::int64_t min_first_good_interval_days = 1;
    double max_stability = 36500;
    std::int64_t hard_interval_cap_days = 1;
    std::array<double, 17> w = {0.4492, 0.6225, 1.5171, 3.0363, 1.0844, 0.9767, 0.1092, 2.3583, 0.5839,
                                0.9734, 0.3582, 5.0018, 1.6039, 0.1771, 0.31,   0.5026, 1.4615};
};

struct FsrsState {
    double difficulty = 5;
    double stability = 0;
    std::int64_t elapsed_days = 0;
    std::int64_t total_reviews = 0;
    std::int64_t lapses = 0;
};

struct FsrsResult {
    double difficulty = 0;
    double stability = 0;
    double retrievability = 0;
    std::int64_t interval_days = 0;
    std::string next_review_date;
    Phase phase = Phase::Review;
    std::int64_t lapses = 0;
    bool is_learned = false;
    Category response_category = Category::Familiar;
    std::int64_t fm = 0;
    bool is_leech = false;
    bool should_suspend = false;
};

json to_json(const FsrsResult& r);

// The five settings, read now, with their fallbacks and clamps.
FsrsParams fsrsParams(Store& store);
// Input state from a word's `reviews` row (none: a fresh word); `today` is the day key.
FsrsState fsrsState(const std::optional<ReviewState>& row, const std::string& today);
// One step for an answer category (unwanted counts as familiar).
FsrsResult fsrsSchedule(const FsrsState& state, Category response, const FsrsParams& params, const std::string& today);

}  // namespace core
