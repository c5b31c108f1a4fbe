#pragma once
// The typed values of a review: a word's phase, the answer categories, the two schedulers and
// the quality codes of the review log. Each has one table of its texts; the readers below
// carry the fallback for a text outside it. The schedulers, the storage of review rows and
// the decoding of operation arguments share them.

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

enum class Phase { New, Learning, Review, Mastered, Suspended };

// Answer categories. `Unwanted` is an MMS answer only: it retires a word as `Mastered` does
// but counts no review.
enum class Category { Forget, Uncertain, Familiar, WellFamiliar, Mastered, Unwanted };

enum class Algorithm { Fsrs, Mms };

// An answer on the one scale every review screen maps to: 1 again, 2 hard, 3 good, 4 easy.
enum class Rating : std::int64_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// Where a `review_log` row was written: a review screen, an import, or another machine's log.
enum class LogSource { Screen, Import, Sync };

// Codes written to `review_log.quality` for a category (mastered shares 3 with well_familiar).
enum class Quality : std::int64_t { Forget = 0, Uncertain = 1, Familiar = 2, WellFamiliar = 3 };

std::string_view to_text(Phase phase);
std::string_view to_text(Category category);
std::string_view to_text(Algorithm algorithm);
std::string_view to_text(LogSource source);
constexpr std::int64_t to_code(Rating rating) { return static_cast<std::int64_t>(rating); }
constexpr std::int64_t to_code(Quality quality) { return static_cast<std::int64_t>(quality); }

// A stored phase. Empty text is no phase; any other unknown text acts as review, as the MMS
// step treats it.
std::optional<Phase> phase_from_text(std::string_view text);

// A category text, compared exactly; anything but the five categories reads as familiar.
Category category_from_text(std::string_view text);
// An answer as the MMS step reads it, compared exactly: the five categories, "unwanted", and
// "sticking" as forget; anything else reads as uncertain.
Category mms_answer_from_text(std::string_view text);

// "fsrs" or "mms" exactly; any other text is `otherwise` (the rule of the text's source).
Algorithm algorithm_from_text(std::string_view text, Algorithm otherwise);

// A classic-screen grade: the category the schedulers use, and the code an MMS review of it
// logs as its quality (the grade itself).
struct Grade {
    Category category = Category::Familiar;
    std::int64_t quality = to_code(Quality::Familiar);
};

// One answer as each path of a review reads it. The decoders of the answer arguments fill it,
// so that the schedulers never see the answer's text or JSON.
struct Answer {
    Category fsrs = Category::Familiar;  // an FSRS step
    // An MMS step on the learn screen's path (advancedReview, and mmsReview of a word without a
    // review row).
    Category mms_learn = Category::Familiar;
    // An MMS step of mmsReview on a word with a review row, and the category whose quality code
    // its log row takes.
    Category mms_classic = Category::Uncertain;
    Category mms_logged = Category::Familiar;

    // The same category on every path.
    static constexpr Answer of(Category c) { return {c, c, c, c}; }
};

// forget 0, uncertain 1, familiar 2, well_familiar and mastered 3, unwanted 2.
Quality quality_of(Category category);

// The answer on the logged 1-4 scale: forget again, uncertain hard, familiar good,
// well_familiar and mastered easy; unwanted easy too, since it retires the word as mastered does.
Rating rating_of(Category category);

}  // namespace core
