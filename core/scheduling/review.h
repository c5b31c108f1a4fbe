#pragma once
// Recording one review: the word's scheduler runs, then its `reviews` row, one `review_log`
// row and the day's `daily_stats` row are written together.

#include "core/runtime/core.h"
#include "core/runtime/records.h"
#include "core/scheduling/review_types.h"

#include <cstdint>
#include <string>
#include <variant>

namespace core {

// Category of a classic-screen grade 0-5 (anything else: familiar).
Category category_of_grade(const json& grade);

// The classic screen's answer: the interval, the scheduler's fm (a whole number from FSRS, a
// real from MMS) and the next review date; a word without a review row answers as
// advancedReview does.
std::variant<rec::ReviewOutcome, rec::SchedulerAnswer> reviewWord(Core& core, std::int64_t word_id, const json& grade);
std::variant<rec::SchedulerResult, rec::SchedulerAnswer> mmsReview(Core& core, std::int64_t word_id,
                                                                   const std::string& category);
rec::SchedulerAnswer advancedReview(Core& core, std::int64_t word_id, const json& response);

// Takes back the last review this core recorded (only that one): {success, word_id}. Refuses
// when there is none, or when the word's row changed since.
rec::UndoResult undoLastReview(Core& core);

// Takes a word the schedulers blocked or suspended back into reviewing: due now, its lapses
// forgiven. {success}; refuses a word without a `reviews` row.
rec::SuccessResult resumeWord(Store& store, std::int64_t word_id);

}  // namespace core
