#pragma once
// The typed values stored in `reviews` and `review_log`: a word's phase, the two schedulers,
// the rating of a logged answer and where a log row came from. Each has one table of its
// texts; the readers carry the fallback for a text outside it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

enum class Phase { New, Learning, Review, Mastered, Suspended };

enum class Algorithm { Fsrs, Mms };

// An answer on the one scale every review screen maps to: 1 again, 2 hard, 3 good, 4 easy.
enum class Rating : std::int64_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// Where a `review_log` row was written: a review screen, an import, or another machine's log.
enum class LogSource { Screen, Import, Sync };

std::string_view to_text(Phase phase);
std::string_view to_text(Algorithm algorithm);
std::string_view to_text(LogSource source);
constexpr std::int64_t to_code(Rating rating) { return static_cast<std::int64_t>(rating); }

// A stored phase. Empty text is no phase; any other unknown text acts as review, as the MMS
// step treats it.
std::optional<Phase> phase_from_text(std::string_view text);

// "fsrs" or "mms" exactly; any other text is `otherwise` (the rule of the text's source).
Algorithm algorithm_from_text(std::string_view text, Algorithm otherwise);

}  // namespace core
