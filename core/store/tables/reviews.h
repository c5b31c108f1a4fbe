#pragma once
// The storage of the review history: every statement on `reviews` and `review_log`. Rows are
// read into structs and written from them; a column that is NULL reads as 0 (or empty text), a
// text that is not a number as 0.

#include "core/store/store.h"
#include "core/store/tables/review_values.h"
#include "core/store/tables/words.h"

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

// One row of `review_log` to write. Its local time text is the column default, its Unix time in
// ms the store's clock, and its key (uid) 32 hex digits: 24 from SQLite's generator, which the
// system seeds, then the row's id. Random digits make it unique across machines, the id within
// one database whatever the generator's seed.
struct ReviewLogEntry {
    std::int64_t word_id = 0;
    std::int64_t quality = 0;               // the code of the answering screen's scale
    std::optional<Rating> rating;           // the answer on the common 1-4 scale
    std::optional<Algorithm> algorithm;     // the scheduler that took the answer
    std::optional<std::int64_t> answer_ms;  // how long the learner took, when the screen says
    LogSource source = LogSource::Screen;
};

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
// Gives the word a row with `algorithm` when it has none (a word just added).
void add_review_row(Store& store, std::int64_t word_id, Algorithm algorithm);
// Removes the rows of the words (deleted words).
void delete_reviews(Store& store, const std::vector<std::int64_t>& word_ids);
// Removes the rows of the words of a level; before the words themselves go.
void delete_reviews_in_level(Store& store, const std::string& level);
// A quiz mistake: one more lapse, and from the third lapse on one more leech count.
void add_quiz_lapse(Store& store, std::int64_t word_id);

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
// Number of due words; with a scope, counted over the words in it.
std::int64_t due_count(Store& store, const std::optional<WordScope>& scope);
// Number of learned words; with a scope, counted over the words in it.
std::int64_t learned_count(Store& store, const std::optional<WordScope>& scope);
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
// Every log row and every review state gone (a reset of the learner's progress).
void clear_review_history(Store& store);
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

}  // namespace core
