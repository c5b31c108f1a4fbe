/*
 * Reads and writes the per-day counters in `daily_stats`, one SQL statement per function, through
 * the Store. Rows come back as json and day_of copies them into DailyStats, so a missing or NULL
 * column ends up as 0 or empty text. count_review is the only statement here that inserts or
 * updates a row; clear_days is the only other writer. Date filters pass an SQLite modifier of
 * 'now' as a bound parameter, so SQLite works out the dates.
 */
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/counts.h"

#include "core/base/row.h"

namespace core {

namespace {

std::int64_t flag(bool b) { return b ? 1 : 0; }

DailyStats day_of(const json& row) {
    DailyStats d;
    d.date = row_text(row, "date");
    d.reviewed = row_int(row, "reviewed");
    d.new_words = row_int(row, "new_words");
    d.correct = row_int(row, "correct");
    d.incorrect = row_int(row, "incorrect");
    d.xp_gained = row_int(row, "xp_gained");
    return d;
}

std::vector<DailyStats> days_of(const std::vector<json>& rows) {
    std::vector<DailyStats> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(day_of(r));
    return out;
}

}  // namespace

std::int64_t days_with_reviews(Store& store) {
    return count_of(store, "SELECT COUNT(*) as c FROM daily_stats WHERE reviewed > 0");
}

std::optional<DailyStats> read_day(Store& store, const std::string& day) {
    auto rows = store.query("SELECT * FROM daily_stats WHERE date = ?", {day});
    if (rows.empty()) return std::nullopt;
    return day_of(rows[0]);
}

bool has_reviews_on(Store& store, const std::string& day) {
    return !store.query("SELECT reviewed FROM daily_stats WHERE date = ? AND reviewed > 0", {day}).empty();
}

void count_review(Store& store, const std::string& day, bool is_new, bool correct) {
    // For a new word answered wrongly, n = 1 and c = 0. The first call of the day inserts reviewed
    // 1, new_words 1, correct 0 and incorrect 1. A later call on the same day takes the ON
    // CONFLICT branch and adds the same flags. Each flag is bound twice because the insert and the
    // update have their own placeholders.
    const std::int64_t n = flag(is_new), c = flag(correct);
    store.run(
        "INSERT INTO daily_stats (date, reviewed, new_words, correct, incorrect) VALUES (?, 1, ?, ?, ?) ON "
        "CONFLICT(date) DO UPDATE SET reviewed = reviewed + 1, new_words = new_words + ?, correct = correct + ?, "
        "incorrect = incorrect + ?",
        {day, n, c, 1 - c, n, c, 1 - c});
}

std::vector<DailyStats> recent_days(Store& store, std::int64_t limit) {
    return days_of(store.query("SELECT * FROM daily_stats ORDER BY date DESC LIMIT ?", {limit}));
}

// With days = 7 the bound modifier is '-7 days', so rows from the local date a week ago through
// today are kept.
std::vector<DailyStats> days_since_local(Store& store, std::int64_t days) {
    return days_of(store.query("SELECT * FROM daily_stats WHERE date >= date('now', ?, 'localtime') ORDER BY date",
                               {"-" + std::to_string(days) + " days"}));
}

std::vector<DailyStats> days_since(Store& store, const std::string& from) {
    return days_of(store.query("SELECT * FROM daily_stats WHERE date >= date('now', ?) ORDER BY date", {from}));
}

DailyStats day_totals(Store& store, const std::string& from, const std::optional<std::string>& before) {
    Params params{from};
    // SUM over no matching rows is NULL, which COALESCE turns into 0. Only three columns are
    // selected, so date, incorrect and xp_gained stay empty or 0 in the result.
    std::string sql =
        "SELECT COALESCE(SUM(reviewed), 0) as reviewed, COALESCE(SUM(new_words), 0) as new_words, "
        "COALESCE(SUM(correct), 0) as correct FROM daily_stats WHERE date >= date('now', ?)";
    if (before) {
        sql += " AND date < date('now', ?)";
        params.emplace_back(*before);
    }
    auto rows = store.query(sql, params);
    return rows.empty() ? DailyStats{} : day_of(rows[0]);
}

void clear_days(Store& store) { store.run("DELETE FROM daily_stats"); }

}  // namespace core
