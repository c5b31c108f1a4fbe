#pragma once
// Recording one review: the word's scheduler runs, then its `reviews` row, one `review_log`
// row and the day's `daily_stats` row are written together.

#include "core/scheduling/mms.h"
#include "core/store/core.h"

#include <cstdint>
#include <string>

namespace core {

// Quality code of a response category: forget 0, uncertain 1, familiar 2, well_familiar and
// mastered 3, anything else 2.
int quality_of(const std::string& category);
// Category of a classic-screen grade 0-5 (anything else: familiar).
std::string category_of_grade(const json& grade);

json reviewWord(Core& core, std::int64_t word_id, const json& grade);
json mmsReview(Core& core, std::int64_t word_id, const std::string& category);
json advancedReview(Core& core, std::int64_t word_id, const json& response);

// `row`: the word's `reviews` row, or null to read it.
json fsrsReview(Core& core, std::int64_t word_id, const json& response, json row = nullptr);
void recordMmsReview(Core& core, std::int64_t word_id, std::int64_t quality, const MmsResult& result,
                     const std::string& phase, const MmsState& state);

// Adds one review to today's counters.
void record_daily_stats(Store& store, const std::string& day, bool is_new, bool correct);

}  // namespace core
