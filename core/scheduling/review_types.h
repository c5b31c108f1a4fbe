#pragma once
// The answers of a review: the categories and the quality codes of the review log, beside the
// stored values (phase, algorithm, rating) of core/store/tables/review_values.h. Each has one
// table of its texts; the readers below carry the fallback for a text outside it.

#include "core/store/tables/review_values.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

// Answer categories. `Unwanted` is an MMS answer only: it retires a word as `Mastered` does
// but counts no review.
enum class Category { Forget, Uncertain, Familiar, WellFamiliar, Mastered, Unwanted };

// The longest interval either scheduler gives (about a hundred years): beyond it the next
// review date would leave the four-digit years the due condition reads.
inline constexpr std::int64_t kMaxIntervalDays = 36500;

// Codes written to `review_log.quality` for a category (mastered shares 3 with well_familiar).
enum class Quality : std::int64_t { Forget = 0, Uncertain = 1, Familiar = 2, WellFamiliar = 3 };

std::string_view to_text(Category category);
constexpr std::int64_t to_code(Quality quality) { return static_cast<std::int64_t>(quality); }

// A category text, compared exactly; anything but the five categories reads as familiar.
Category category_from_text(std::string_view text);
// An answer as the MMS step reads it, compared exactly: the five categories, "unwanted", and
// "sticking" as forget; anything else reads as uncertain.
Category mms_answer_from_text(std::string_view text);

// forget 0, uncertain 1, familiar 2, well_familiar and mastered 3, unwanted 2.
Quality quality_of(Category category);

// The answer on the logged 1-4 scale: forget again, uncertain hard, familiar good,
// well_familiar and mastered easy; unwanted easy too, since it retires the word as mastered does.
Rating rating_of(Category category);

}  // namespace core
