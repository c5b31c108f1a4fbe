#pragma once
// The MMS scheduler: a phase machine from "new" through minute-long learning steps into
// reviews whose interval follows a familiarity score, with leech and suspension by lapses.

#include "core/store/clock.h"
#include "core/store/rng.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

struct MmsState {
    double fm = 2.5;
    std::string phase = "new";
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
    std::string phase;
    std::int64_t learning_step = 0;
    double factor = 1;
    double difficulty = 5;
    std::int64_t interval_days = 0;
    std::int64_t interval_minutes = 0;
    std::string next_review_date;
    std::int64_t memory_durability = 0;
    bool is_leech = false;
    bool should_suspend = false;
    std::string response_category;
};

json to_json(const MmsResult& r);

// One step; updates the state as it goes (fm, phase, step, lapses, counts, flags).
// `now_ms` is the instant of the review; local dates follow TZ.
MmsResult mmsSchedule(MmsState& state, const std::string& response, Rng& rng, std::int64_t now_ms);

// State from a `reviews` row as stored, and with the fallbacks of the learn screen's path.
MmsState mms_state_plain(const json& row);
MmsState mms_state_with_fallbacks(const json& row);  // null row: a fresh word

}  // namespace core
