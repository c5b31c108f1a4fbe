#pragma once
// The storage of the review history: every statement on `reviews`, `review_log` and
// `daily_stats`. Rows are read into structs and written from them; a column that is NULL
// reads as 0 (or empty text), a text that is not a number as 0.

#include "core/scheduling/review_types.h"
#include "core/store/store.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace core {

// A word's `reviews` row.
struct ReviewState {
    std::int64_t word_id = 0;
    double ease_factor = 0;
    std::int64_t interval_days = 0;
    std::string next_review;
    std::string last_reviewed;  // day key of the previous review
    std::int64_t total_reviews = 0;
    bool is_learned = false;             // stored 1
    std::optional<Algorithm> algorithm;  // none when NULL or empty; any other text is mms
    double fm = 0;
    std::optional<Phase> phase;  // none when NULL or empty
    std::int64_t learning_step = 0;
    double factor = 0;
    double difficulty = 0;
    std::int64_t interval_minutes = 0;
    std::int64_t lapses = 0;
    std::int64_t leech_count = 0;
    bool is_blocked = false;  // stored 1
};

// One row of `review_log`; its time is the column default.
struct ReviewLogEntry {
    std::int64_t word_id = 0;
    std::int64_t quality = 0;
};

// One day's counters in `daily_stats` (also used for sums over days).
struct DailyStats {
    std::string date;
    std::int64_t reviewed = 0;
    std::int64_t new_words = 0;
    std::int64_t correct = 0;
    std::int64_t incorrect = 0;
    std::int64_t xp_gained = 0;
};

// A study scope condition on words aliased "w", with its parameters (settings' scopeClause).
using WordScope = std::pair<std::string, Params>;

// --- reviews
std::optional<ReviewState> read_review(Store& store, std::int64_t word_id);
// Replaces the word's row with `state`; repetitions and total_reviews become the old values
// plus one and leech_count keeps the old value (0 without an old row).
void replace_review(Store& store, const ReviewState& state);
// Gives the word a row when it has none, then sets its algorithm; nothing else changes.
void assign_algorithm(Store& store, std::int64_t word_id, Algorithm algorithm);
// Clears the block and the suspension of the word's row and makes it due now, its lapses
// forgiven; false when the word has no row.
bool resume_review(Store& store, std::int64_t word_id);
// A quiz mistake: one more lapse, and from the third lapse on one more leech count.
void add_quiz_lapse(Store& store, std::int64_t word_id);

// Ids of the words without reviews (no row or total_reviews 0), in id order.
std::vector<std::int64_t> unreviewed_word_ids(Store& store);

// Averages of one algorithm over its rows (an empty algorithm counts as mms).
struct AlgorithmAverages {
    std::string algorithm;
    std::int64_t total = 0;
    double avg_reviews = 0;
    double avg_interval_days = 0;
    double avg_stability = 0;   // fsrs rows only
    double avg_difficulty = 0;  // fsrs rows only
};
std::vector<AlgorithmAverages> algorithm_averages(Store& store);

// Words due now (local wall-clock time) and not taken out of reviewing: all `words` columns
// then all `reviews` columns, in `order`, at most `limit`.
std::vector<json> due_words(Store& store, const WordScope& scope, const std::string& order, std::int64_t limit);
// Words never reviewed: `words` columns with total_reviews and algorithm ('' without a row).
std::vector<json> new_words(Store& store, const WordScope& scope, const std::string& order, std::int64_t limit);
// The words of the ids (in no particular order) with their review fields, null without a row.
std::vector<json> words_with_reviews(Store& store, const std::vector<std::int64_t>& ids);
// Number of due words; with a scope, counted over the words in it.
std::int64_t due_count(Store& store, const std::optional<WordScope>& scope);
// Number of learned words; with a scope, counted over the words in it.
std::int64_t learned_count(Store& store, const std::optional<WordScope>& scope);
// Words per stored level (NULL kept as none) and how many of them are learned, most words first.
struct LevelMastery {
    std::optional<std::string> level;
    std::int64_t total = 0;
    std::int64_t mastered = 0;
};
std::vector<LevelMastery> level_mastery(Store& store);
// Rows whose next review falls on or before the date `day` (overdue ones included), whatever
// their phase; and rows whose next review fell before today's UTC date.
std::int64_t next_reviews_through(Store& store, const std::string& day);
std::int64_t next_reviews_overdue(Store& store);

// A scheduled review still to come: the date of the next review, the day key of the previous
// one and the memory stability of FSRS rows (0 for others).
struct ScheduledReview {
    std::string next_date;
    std::string last_reviewed;
    double stability = 0;
};
// Reviewed words with a next review that are not taken out of reviewing.
std::vector<ScheduledReview> scheduled_reviews(Store& store);
// Mean stability of the FSRS rows that have one; 0 without any.
double mean_fsrs_stability(Store& store);

// --- taking one review back
// What one review wrote over: the word's `reviews` row before and after it, the `review_log`
// row it added, and the day's `daily_stats` row before and after it (rows as stored, column by
// column; none when there was no row).
struct ReviewUndo {
    std::int64_t word_id = 0;
    std::optional<json> review_before;
    std::optional<json> review_after;
    std::int64_t log_id = 0;
    std::string day;
    std::optional<json> day_before;
    std::optional<json> day_after;
};
// Reads the rows a review of the word on `day` is about to change.
ReviewUndo undo_before_review(Store& store, std::int64_t word_id, const std::string& day);
// Completes the record once the review is written.
void undo_after_review(Store& store, ReviewUndo& undo);
// Takes the review back: the `reviews` row as it was, the log row removed, the day's counters
// less what the review added. False, with nothing written, when the word's row or its log row
// changed since the review. The caller holds a transaction.
bool undo_review(Store& store, const ReviewUndo& undo);

// --- review_log
void append_review_log(Store& store, const ReviewLogEntry& entry);
std::int64_t review_log_count(Store& store);
// For each id, how many of its latest logged reviews in a row were correct (by the rule of the
// word's algorithm: a code of 2 or more for FSRS, 3 or more for MMS); 0 after a wrong answer.
std::map<std::int64_t, std::int64_t> correct_streaks(Store& store, const std::vector<std::int64_t>& ids);
// One logged review: its word, its date, the logged quality and the days since the word's
// previous logged review (fractional, from the two log times; none for the word's first).
struct LoggedReview {
    std::int64_t word_id = 0;
    std::string day;
    std::int64_t quality = 0;
    std::optional<double> gap_days;
};
// Every logged review, word by word, each word's oldest first.
std::vector<LoggedReview> logged_reviews(Store& store);

// --- daily_stats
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

}  // namespace core
