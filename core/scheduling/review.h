#pragma once
// Recording one review: the word's scheduler runs, then its `reviews` row, one `review_log`
// row and the day's `daily_stats` row are written together. The log row keeps the screen's own
// quality code and the answer on the common 1-4 scale (rating_of the category the scheduler
// took: a classic grade 0-1 again, 2-3 hard, 4 good, 5 easy, anything else good; a category
// text as the scheduler reads it).

#include "core/runtime/core.h"
#include "core/runtime/records.h"
#include "core/scheduling/review_types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace core {

// The three answer screens' reviews, with their answers decoded (core/runtime/decoders.h).
// `answer_ms`: how long the learner took to answer, when the screen measured it; logged with the
// review. The classic screen answers the interval, the scheduler's fm (a whole number from FSRS,
// a real from MMS) and the next review date; a word without a review row answers as
// advancedReview does.
std::variant<rec::ReviewOutcome, rec::SchedulerAnswer> reviewWord(Core& core, std::int64_t word_id, const Grade& grade,
                                                                  std::optional<std::int64_t> answer_ms = {});
std::variant<rec::SchedulerResult, rec::SchedulerAnswer> mmsReview(Core& core, std::int64_t word_id,
                                                                   const Answer& answer,
                                                                   std::optional<std::int64_t> answer_ms = {});
rec::SchedulerAnswer advancedReview(Core& core, std::int64_t word_id, const Answer& response,
                                    std::optional<std::int64_t> answer_ms = {});

// Takes back the last review this core recorded (only that one): {success, word_id}. Refuses
// when there is none, or when the word's row changed since.
rec::UndoResult undoLastReview(Core& core);

// Takes a word the schedulers blocked or suspended back into reviewing: due now, its lapses
// forgiven. {success}; refuses a word without a `reviews` row.
rec::SuccessResult resumeWord(Store& store, std::int64_t word_id);

}  // namespace core
