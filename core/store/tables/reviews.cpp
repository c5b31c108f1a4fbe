/*
 * Holds every SQL statement on `reviews` and `review_log`, plus the taking back of one review,
 * which also rewrites that day's `daily_stats` row. Reads turn rows into structs, and writers bind
 * struct fields as parameters; typed values go in as their text or as NULL. kDueCondition is
 * shared, so due_words and due_count use the same test for due. Undo takes three calls in order:
 * undo_before_review before the review's writes, undo_after_review after them, then undo_review.
 * The last one checks the stored rows against the snapshots before restoring anything.
 */
#include "core/store/tables/reviews.h"
#include "core/store/tables/counts.h"

#include "core/base/row.h"
#include "core/store/tables/value_lists.h"

#include <map>
#include <set>

namespace core {

namespace {

// A reviewed word whose next review has come (local wall-clock time) and that is not taken
// out of reviewing.
constexpr const char* kDueCondition =
    "COALESCE(r.total_reviews, 0) > 0 AND r.next_review IS NOT NULL AND datetime(r.next_review) <= "
    "datetime('now', 'localtime') AND COALESCE(r.is_blocked, 0) = 0 AND COALESCE(r.phase, 'new') NOT IN "
    "('mastered', 'suspended')";

std::int64_t flag(bool b) { return b ? 1 : 0; }

// The text of a typed value, NULL for none.
template <typename E>
SqlValue text_or_null(const std::optional<E>& value) {
    // A present value binds as the text that to_text gives, and an absent one binds SQL NULL.
    return value ? SqlValue(std::string(to_text(*value))) : SqlValue(nullptr);
}

ReviewState review_of(const json& row) {
    ReviewState s;
    s.word_id = row_int(row, "word_id");
    s.ease_factor = row_num(row, "ease_factor");
    s.interval_days = row_int(row, "interval_days");
    s.next_review = row_text(row, "next_review");
    s.last_reviewed = row_text(row, "last_reviewed");
    s.total_reviews = row_int(row, "total_reviews");
    // Only a stored 1 counts as true; any other value, 2 included, reads as false.
    s.is_learned = row_int(row, "is_learned") == 1;
    const std::string algorithm = row_text(row, "algorithm");
    // Empty text, which a NULL column also gives, leaves algorithm unset. Any other text goes
    // through algorithm_from_text, with Mms as the fallback.
    if (!algorithm.empty()) s.algorithm = algorithm_from_text(algorithm, Algorithm::Mms);
    s.fm = row_num(row, "fm");
    s.phase = phase_from_text(row_text(row, "phase"));
    s.learning_step = row_int(row, "learning_step");
    s.factor = row_num(row, "factor");
    s.difficulty = row_num(row, "difficulty");
    s.interval_minutes = row_int(row, "interval_minutes");
    s.lapses = row_int(row, "lapses");
    s.leech_count = row_int(row, "leech_count");
    s.is_blocked = row_int(row, "is_blocked") == 1;
    return s;
}

}  // namespace

std::optional<ReviewState> read_review(Store& store, std::int64_t word_id) {
    auto rows = store.query("SELECT * FROM reviews WHERE word_id = ?", {word_id});
    if (rows.empty()) return std::nullopt;
    return review_of(rows[0]);
}

void replace_review(Store& store, const ReviewState& s) {
    const std::int64_t id = s.word_id;
    // INSERT OR REPLACE removes the old row before inserting, so the counters that must carry over
    // are read from it by subqueries in the same statement. repetitions 4 becomes 5, and
    // total_reviews also gains one, while leech_count is copied unchanged. With no old row,
    // COALESCE starts them from 0, giving 1, 1 and 0. The word id is bound four times: once for
    // the key and once for each subquery.
    store.run(
        "INSERT OR REPLACE INTO reviews (word_id, ease_factor, interval_days, repetitions, next_review, last_reviewed, "
        "total_reviews, is_learned, algorithm, fm, phase, learning_step, factor, difficulty, interval_minutes, lapses, "
        "leech_count, is_blocked) VALUES (?, ?, ?, COALESCE((SELECT repetitions FROM reviews WHERE word_id = ?), 0) + "
        "1, ?, ?, COALESCE((SELECT total_reviews FROM reviews WHERE word_id = ?), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "COALESCE((SELECT leech_count FROM reviews WHERE word_id = ?), 0), ?)",
        {id, s.ease_factor, s.interval_days, id, s.next_review, s.last_reviewed, id, flag(s.is_learned),
         text_or_null(s.algorithm), s.fm, text_or_null(s.phase), s.learning_step, s.factor, s.difficulty,
         s.interval_minutes, s.lapses, id, flag(s.is_blocked)});
}

void assign_algorithm(Store& store, std::int64_t word_id, Algorithm algorithm) {
    const std::string text(to_text(algorithm));
    store.run("INSERT OR IGNORE INTO reviews (word_id, algorithm) VALUES (?, ?)", {word_id, text});
    // The insert only makes sure a row exists and leaves an existing row's algorithm alone. This
    // update then sets the algorithm in both cases.
    store.run("UPDATE reviews SET algorithm = ? WHERE word_id = ?", {text, word_id});
}

bool resume_review(Store& store, std::int64_t word_id) {
    if (store.query("SELECT word_id FROM reviews WHERE word_id = ?", {word_id}).empty()) return false;
    // Only a suspended phase becomes 'review'; every other phase, mastered included, stays as it
    // is. next_review becomes the current local minute, which kDueCondition's datetime()
    // comparison already counts as due.
    store.run(
        "UPDATE reviews SET is_blocked = 0, lapses = 0, phase = CASE WHEN phase = 'suspended' THEN 'review' ELSE "
        "phase END, next_review = strftime('%Y-%m-%d %H:%M', 'now', 'localtime') WHERE word_id = ?",
        {word_id});
    return true;
}

void add_review_row(Store& store, std::int64_t word_id, Algorithm algorithm) {
    store.run("INSERT OR IGNORE INTO reviews (word_id, algorithm) VALUES (?, ?)",
              {word_id, std::string(to_text(algorithm))});
}

void delete_reviews(Store& store, const std::vector<std::int64_t>& word_ids) {
    for_each_chunk(word_ids, [&](const std::string& marks, const Params& chunk) {
        store.run("DELETE FROM reviews WHERE word_id IN (" + marks + ")", chunk);
    });
}

void delete_reviews_in_level(Store& store, const std::string& level) {
    store.run("DELETE FROM reviews WHERE word_id IN (SELECT id FROM words WHERE level = ?)", {level});
}

void add_quiz_lapse(Store& store, std::int64_t word_id) {
    // The CASE reads the old lapses, because SET expressions see the row before the update. Old
    // lapses 2 gives lapses 3 and adds one to leech_count, while old lapses 1 gives 2 and leaves
    // leech_count as it was. A word without a reviews row is left untouched.
    store.run(
        "UPDATE reviews SET lapses = COALESCE(lapses, 0) + 1, leech_count = CASE WHEN COALESCE(lapses, 0) + 1 >= 3 "
        "THEN COALESCE(leech_count, 0) + 1 ELSE COALESCE(leech_count, 0) END WHERE word_id = ?",
        {word_id});
}

std::vector<AlgorithmAverages> algorithm_averages(Store& store) {
    std::vector<AlgorithmAverages> out;
    // Empty and NULL algorithms are grouped together and labelled 'mms'. Stability and difficulty
    // average only rows stored as 'fsrs', because the CASE gives NULL for the others and AVG skips
    // NULLs. A group with no fsrs rows gets NULL, which reads as 0.
    for (const auto& row : store.query(
             "SELECT COALESCE(NULLIF(algorithm, ''), 'mms') as algorithm, COUNT(*) as total, AVG(total_reviews) as "
             "avg_reviews, AVG(interval_days) as avg_interval_days, AVG(CASE WHEN algorithm = 'fsrs' THEN factor END) "
             "as avg_stability, AVG(CASE WHEN algorithm = 'fsrs' THEN difficulty END) as avg_difficulty FROM reviews "
             "GROUP BY COALESCE(NULLIF(algorithm, ''), 'mms') ORDER BY algorithm"))
        out.push_back({row_text(row, "algorithm"), row_int(row, "total"), row_num(row, "avg_reviews"),
                       row_num(row, "avg_interval_days"), row_num(row, "avg_stability"),
                       row_num(row, "avg_difficulty")});
    return out;
}

std::vector<json> due_words(Store& store, const WordScope& scope, const std::string& order, std::int64_t limit) {
    Params params = scope.second;
    params.emplace_back(limit);
    // The scope's SQL and the order text are pasted in as given, right after the condition. The
    // scope's parameters therefore come first, and limit, bound last, matches the final ?.
    return store.query(std::string("SELECT w.*, r.* FROM words w JOIN reviews r ON w.id = r.word_id WHERE ") +
                           kDueCondition + scope.first + order + " LIMIT ?",
                       params);
}

std::int64_t due_count(Store& store, const std::optional<WordScope>& scope) {
    // Without a scope, words is not joined, so a reviews row counts even when its word has no
    // words row.
    if (!scope) return count_of(store, std::string("SELECT COUNT(*) as c FROM reviews r WHERE ") + kDueCondition);
    return count_of(store,
                    std::string("SELECT COUNT(*) as c FROM reviews r JOIN words w ON w.id = r.word_id WHERE ") +
                        kDueCondition + scope->first,
                    scope->second);
}

std::int64_t learned_count(Store& store, const std::optional<WordScope>& scope) {
    if (!scope) return count_of(store, "SELECT COUNT(*) as c FROM reviews WHERE is_learned = 1");
    return count_of(
        store,
        "SELECT COUNT(*) as c FROM reviews r JOIN words w ON w.id = r.word_id WHERE r.is_learned = 1" + scope->first,
        scope->second);
}

void append_review_log(Store& store, const ReviewLogEntry& entry) {
    // The row's id is taken here, as AUTOINCREMENT would give it, so that its key can carry it:
    // 24 random hex digits then the id as 8. Random digits alone would repeat under a fixed test
    // seed, where every process starts the generator at the same point.
    const std::int64_t id = count_of(store,
                                     "SELECT MAX(COALESCE((SELECT seq FROM sqlite_sequence WHERE name = 'review_log'), "
                                     "0), COALESCE((SELECT MAX(id) FROM review_log), 0)) + 1 AS c");
    // The id found above is bound twice: once as the row key and once for the eight hex digits
    // that end uid, so id 26 ends it with 0000001a. rating goes in as its code, and both rating
    // and answer_ms bind NULL when absent.
    store.run(
        "INSERT INTO review_log (id, word_id, quality, rating, algorithm, reviewed_ms, answer_ms, source, uid) VALUES "
        "(?, ?, ?, ?, ?, ?, ?, ?, lower(hex(randomblob(12))) || printf('%08x', ?))",
        {id, entry.word_id, entry.quality, entry.rating ? SqlValue(to_code(*entry.rating)) : SqlValue(nullptr),
         text_or_null(entry.algorithm), store.clock().now_ms(),
         entry.answer_ms ? SqlValue(*entry.answer_ms) : SqlValue(nullptr), std::string(to_text(entry.source)), id});
}

void clear_review_history(Store& store) {
    store.run("DELETE FROM review_log");
    store.run("DELETE FROM reviews");
}

std::int64_t review_log_count(Store& store) { return count_of(store, "SELECT COUNT(*) as c FROM review_log"); }

std::map<std::int64_t, std::int64_t> correct_streaks(Store& store, const std::vector<std::int64_t>& ids) {
    std::map<std::int64_t, std::int64_t> streaks;
    if (ids.empty()) return streaks;
    // Each id starts at 0, so it appears in the result even when it has no log rows.
    std::string marks;
    Params params;
    for (const std::int64_t id : ids) {
        marks += marks.empty() ? "?" : ",?";
        params.emplace_back(id);
        streaks[id] = 0;
    }
    std::set<std::int64_t> broken;
    // Rows come newest id first. Each correct answer adds one until the word's first wrong one,
    // and after that the word's older rows are skipped. For an MMS word logged 4, 5, 2, 5 from
    // newest, the streak is 2. A word with no reviews row reads algorithm '' and gets the MMS
    // threshold.
    for (const auto& row : store.query(
             "SELECT l.word_id, l.quality, COALESCE(r.algorithm, '') as algorithm FROM review_log l LEFT JOIN reviews "
             "r ON r.word_id = l.word_id WHERE l.word_id IN (" +
                 marks + ") ORDER BY l.id DESC",
             params)) {
        const std::int64_t id = row_int(row, "word_id");
        if (broken.count(id)) continue;
        // The day's counters' rule: FSRS counts a code of 2 or more as correct, MMS 3 or more.
        const std::int64_t lowest = row_text(row, "algorithm") == "fsrs" ? 2 : 3;
        if (row_int(row, "quality") >= lowest)
            ++streaks[id];
        else
            broken.insert(id);
    }
    return streaks;
}

std::vector<LoggedReview> logged_reviews(Store& store) {
    std::vector<LoggedReview> out;
    // LAG gives each row the julianday of the word's previous log row, with ties on reviewed_at
    // broken by id. gap is therefore in fractional days: a review 36 hours after the previous one
    // gives 1.5. A word's first row has no previous one, so gap is NULL and becomes none.
    for (const auto& row : store.query(
             "SELECT word_id, date(reviewed_at) as day, quality, julianday(reviewed_at) - LAG(julianday(reviewed_at)) "
             "OVER (PARTITION BY word_id ORDER BY reviewed_at, id) as gap FROM review_log ORDER BY word_id, "
             "reviewed_at, id"))
        out.push_back({row_int(row, "word_id"), row_text(row, "day"), row_int(row, "quality"),
                       row_has(row, "gap") ? std::optional<double>(row_num(row, "gap")) : std::nullopt});
    return out;
}

std::int64_t next_reviews_through(Store& store, const std::string& day) {
    // date() on both sides compares by calendar day only, so a next_review late on the given day
    // still counts.
    return count_of(store,
                    "SELECT COUNT(*) as c FROM reviews WHERE next_review IS NOT NULL AND date(next_review) <= date(?)",
                    {day});
}

std::int64_t next_reviews_overdue(Store& store) {
    // date('now') is the UTC date, unlike the local time used by kDueCondition.
    return count_of(
        store, "SELECT COUNT(*) as c FROM reviews WHERE next_review IS NOT NULL AND date(next_review) < date('now')");
}

std::vector<ScheduledReview> scheduled_reviews(Store& store) {
    std::vector<ScheduledReview> out;
    // The filter is kDueCondition without the time test. It also drops rows whose next_review
    // date() cannot parse, which would otherwise give an empty next_date.
    for (const auto& row : store.query(
             "SELECT date(next_review) as next_date, last_reviewed, CASE WHEN algorithm = 'fsrs' THEN factor ELSE 0 "
             "END as stability FROM reviews WHERE COALESCE(total_reviews, 0) > 0 AND next_review IS NOT NULL AND "
             "date(next_review) IS NOT NULL AND COALESCE(is_blocked, 0) = 0 AND COALESCE(phase, 'new') NOT IN "
             "('mastered', 'suspended')"))
        out.push_back({row_text(row, "next_date"), row_text(row, "last_reviewed"), row_num(row, "stability")});
    return out;
}

double mean_fsrs_stability(Store& store) {
    // Rows with a factor of zero or less are left out. With no rows left, AVG is NULL, which reads
    // as 0.
    auto rows = store.query("SELECT AVG(factor) as s FROM reviews WHERE algorithm = 'fsrs' AND factor > 0");
    return rows.empty() ? 0 : row_num(rows[0], "s");
}

}  // namespace core

namespace core {

namespace {

std::optional<json> review_row(Store& store, std::int64_t word_id) {
    auto rows = store.query("SELECT * FROM reviews WHERE word_id = ?", {word_id});
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

std::optional<json> day_row(Store& store, const std::string& day) {
    auto rows = store.query("SELECT * FROM daily_stats WHERE date = ?", {day});
    if (rows.empty()) return std::nullopt;
    return rows[0];
}

// Integers stay integers and other numbers bind as doubles. Strings bind as text, and anything
// else binds as its JSON text.
SqlValue sql_value(const json& v) {
    if (v.is_null()) return nullptr;
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    return v.dump();
}

// Writes a row read with SELECT * back as it was; the column names are the table's own.
void put_row(Store& store, const char* table, const json& row) {
    std::string columns, marks;
    Params params;
    for (const auto& [column, value] : row.items()) {
        // Column names are quoted as identifiers. Every column of the snapshot is written, so the
        // row goes back column for column, replacing any row with the same key.
        columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
        marks += marks.empty() ? "?" : ", ?";
        params.push_back(sql_value(value));
    }
    store.run(std::string("INSERT OR REPLACE INTO ") + table + " (" + columns + ") VALUES (" + marks + ")", params);
}

constexpr const char* kDayCounters[] = {"reviewed", "new_words", "correct", "incorrect", "xp_gained"};

}  // namespace

// Rows are kept as raw json rather than structs, so put_row can later write back every column,
// including ones ReviewState lacks.
ReviewUndo undo_before_review(Store& store, std::int64_t word_id, const std::string& day) {
    ReviewUndo undo;
    undo.word_id = word_id;
    undo.day = day;
    undo.review_before = review_row(store, word_id);
    undo.day_before = day_row(store, day);
    return undo;
}

void undo_after_review(Store& store, ReviewUndo& undo) {
    undo.review_after = review_row(store, undo.word_id);
    undo.day_after = day_row(store, undo.day);
    // The word's highest log id is the review's own row only when this runs right after its
    // append_review_log. With no log row, MAX gives NULL, which reads as 0.
    auto rows = store.query("SELECT MAX(id) as id FROM review_log WHERE word_id = ?", {undo.word_id});
    undo.log_id = rows.empty() ? 0 : row_int(rows[0], "id");
}

bool undo_review(Store& store, const ReviewUndo& undo) {
    // json equality compares column by column. Any write to the word's row since the review, a
    // second review included, refuses the undo before anything is written.
    if (review_row(store, undo.word_id) != undo.review_after) return false;
    // The log row must still exist for this word. A log_id of 0 never matches, since
    // append_review_log starts ids at 1.
    if (store.query("SELECT id FROM review_log WHERE id = ? AND word_id = ?", {undo.log_id, undo.word_id}).empty())
        return false;
    // No before row means the review created the row, so it is deleted rather than restored.
    if (undo.review_before)
        put_row(store, "reviews", *undo.review_before);
    else
        store.run("DELETE FROM reviews WHERE word_id = ?", {undo.word_id});
    store.run("DELETE FROM review_log WHERE id = ?", {undo.log_id});

    // The day's counters lose what the review added; whatever else counted on the same day
    // since then stays.
    if (auto now = day_row(store, undo.day); now && undo.day_after) {
        // This runs only when the day's row exists now and the review left one; otherwise the
        // counters are not touched. restored starts as the current row, so date keeps its present
        // value.
        json restored = *now;
        bool all_zero = true;
        for (const char* c : kDayCounters) {
            // For reviewed, before 4 and after 5 give added 1. If two more reviews since then
            // raised it to 7, the restored value is 6. Without a before row, the whole after value
            // counts as added.
            const std::int64_t added =
                row_int(*undo.day_after, c) - (undo.day_before ? row_int(*undo.day_before, c) : 0);
            const std::int64_t value = row_int(*now, c) - added;
            restored[c] = value;
            all_zero = all_zero && value == 0;
        }
        // A row the review created is deleted only when every counter falls back to 0. If other
        // counts have landed on it since, it is kept with the reduced values.
        if (!undo.day_before && all_zero)
            store.run("DELETE FROM daily_stats WHERE date = ?", {undo.day});
        else
            put_row(store, "daily_stats", restored);
    }
    return true;
}

}  // namespace core
