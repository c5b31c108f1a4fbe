#pragma once
// The MMS scheduler: a phase machine from "new" through minute-long learning steps into
// reviews whose interval follows a familiarity score, with leech and suspension by lapses.

#include "core/base/clock.h"
#include "core/base/rng.h"
#include "core/scheduling/review_types.h"
#include "core/store/store.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

#include <cstdint>
#include <optional>
#include <string>

namespace core {

struct MmsState {
    double fm = 2.5;
    Phase phase = Phase::New;
    std::int64_t learning_step = 0;
    double factor = 1;
    double difficulty = 5;
    std::int64_t interval_days = 0;
    std::int64_t interval_minutes = 0;
    std::int64_t lapses = 0;
    std::int64_t leech_count = 0;
    bool is_suspended = false;
    bool is_blocked = false;
    bool is_finished = false;
    std::int64_t total_reviews = 0;
};

struct MmsResult {
    double fm = 0;
    Phase phase = Phase::New;
    std::int64_t learning_step = 0;
    double factor = 1;
    double difficulty = 5;
    std::int64_t interval_days = 0;
    std::int64_t interval_minutes = 0;
    std::string next_review_date;
    std::int64_t memory_durability = 0;
    bool is_leech = false;
    bool should_suspend = false;
    Category response_category = Category::Uncertain;
};

json to_json(const MmsResult& r);

// One step; updates the state as it goes (fm, phase, step, lapses, counts, flags).
// `response` is an answer as mms_answer_from_text reads it; `now_ms` is the instant of the
// review; local dates follow TZ.
MmsResult mmsSchedule(MmsState& state, Category response, Rng& rng, std::int64_t now_ms);

// State from a word's `reviews` row. Plain: as stored (no phase acts as review). With
// fallbacks (the learn screen's path): a stored 0 or nothing replaced by each field's
// default. No row: a fresh word.
enum class MmsRead { Plain, WithFallbacks };
MmsState mms_state(const std::optional<ReviewState>& row, MmsRead read);

}  // namespace core
