#include "core/scheduling/review.h"

#include "core/scheduling/algorithm.h"
#include "core/scheduling/fsrs.h"
#include "core/store/error.h"
#include "core/store/row.h"

#include <cmath>

namespace core {

namespace {

// Values of one replacement of a `reviews` row; repetitions, total_reviews and leech_count
// come from the old row inside the statement.
struct ReviewRow {
    double fm;
    std::int64_t interval_days;
    std::string next_review;
    std::string last_reviewed;
    bool is_learned;
    std::string algorithm;
    std::string phase;
    std::int64_t learning_step;
    double factor;
    double difficulty;
    std::int64_t interval_minutes;
    std::int64_t lapses;
    bool is_blocked;
};

void replace_review_row(Store& store, std::int64_t word_id, const ReviewRow& r) {
    store.run(
        "INSERT OR REPLACE INTO reviews (word_id, ease_factor, interval_days, repetitions, next_review, last_reviewed, "
        "total_reviews, is_learned, algorithm, fm, phase, learning_step, factor, difficulty, interval_minutes, lapses, "
        "leech_count, is_blocked) VALUES (?, ?, ?, COALESCE((SELECT repetitions FROM reviews WHERE word_id = ?), 0) + "
        "1, "
        "?, ?, COALESCE((SELECT total_reviews FROM reviews WHERE word_id = ?), 0) + 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "COALESCE((SELECT leech_count FROM reviews WHERE word_id = ?), 0), ?)",
        {word_id, r.fm, r.interval_days, word_id, r.next_review, r.last_reviewed, word_id,
         static_cast<std::int64_t>(r.is_learned ? 1 : 0), r.algorithm, r.fm, r.phase, r.learning_step, r.factor,
         r.difficulty, r.interval_minutes, r.lapses, word_id, static_cast<std::int64_t>(r.is_blocked ? 1 : 0)});
}

json review_row_of(Store& store, std::int64_t word_id) {
    auto rows = store.query("SELECT * FROM reviews WHERE word_id = ?", {word_id});
    return rows.empty() ? json(nullptr) : rows[0];
}

json with_success(const json& result, std::int64_t interval) {
    json out = json::object();
    out["success"] = true;
    out["next_interval"] = interval;
    for (const auto& [k, v] : result.items()) out[k] = v;
    return out;
}

json outcome(std::int64_t interval, const json& fm, const std::string& next_review) {
    return {{"next_interval", interval}, {"ease_factor", fm}, {"next_review", next_review}};
}

}  // namespace

int quality_of(const std::string& category) {
    if (category == "forget") return 0;
    if (category == "uncertain") return 1;
    if (category == "well_familiar" || category == "mastered") return 3;
    return 2;
}

std::string category_of_grade(const json& grade) {
    if (grade.is_number()) {
        double g = grade.get<double>();
        if (g == 0 || g == 1) return "forget";
        if (g == 2 || g == 3) return "uncertain";
        if (g == 4) return "familiar";
        if (g == 5) return "well_familiar";
    }
    return "familiar";
}

void record_daily_stats(Store& store, const std::string& day, bool is_new, bool correct) {
    std::int64_t n = is_new ? 1 : 0, c = correct ? 1 : 0;
    store.run(
        "INSERT INTO daily_stats (date, reviewed, new_words, correct, incorrect) VALUES (?, 1, ?, ?, ?) ON "
        "CONFLICT(date) DO UPDATE SET reviewed = reviewed + 1, new_words = new_words + ?, correct = correct + ?, "
        "incorrect = incorrect + ?",
        {day, n, c, 1 - c, n, c, 1 - c});
}

json fsrsReview(Core& core, std::int64_t word_id, const json& response, json row) {
    Store& store = core.store();
    if (row.is_null()) row = review_row_of(store, word_id);
    const std::string today = core.clock().day_key();
    FsrsResult r = fsrsSchedule(fsrsState(row, today), response, fsrsParams(store), today);
    const bool is_new =
        row_int(row, "total_reviews", 0) == 0 || !row_has(row, "phase") || row_text(row, "phase") == "new";
    const int quality = quality_of(r.response_category);
    Store::Transaction tx(store);
    replace_review_row(store, word_id,
                       {static_cast<double>(r.fm), r.interval_days, r.next_review_date, today, r.is_learned, "fsrs",
                        r.phase, 0, r.stability, r.difficulty, 0, r.lapses, r.should_suspend});
    store.run("INSERT INTO review_log (word_id, quality) VALUES (?, ?)", {word_id, static_cast<std::int64_t>(quality)});
    record_daily_stats(store, today, is_new, quality >= 2);
    tx.commit();
    return to_json(r);
}

void recordMmsReview(Core& core, std::int64_t word_id, std::int64_t quality, const MmsResult& result,
                     const std::string& phase, const MmsState& state) {
    Store& store = core.store();
    const std::string today = core.clock().day_key();
    json old = review_row_of(store, word_id);
    const bool first = row_int(old, "total_reviews", 0) == 0;
    Store::Transaction tx(store);
    replace_review_row(store, word_id,
                       {result.fm, result.interval_days, result.next_review_date, today, phase == "mastered", "mms",
                        phase, result.learning_step, result.factor, result.difficulty, result.interval_minutes,
                        state.lapses, result.should_suspend});
    store.run("INSERT INTO review_log (word_id, quality) VALUES (?, ?)", {word_id, quality});
    record_daily_stats(store, today, first, quality >= 3);
    tx.commit();
}

json reviewWord(Core& core, std::int64_t word_id, const json& grade) {
    json row = review_row_of(core.store(), word_id);
    const std::string category = category_of_grade(grade);
    if (row.is_null()) {
        json r = advancedReview(core, word_id, category);
        return outcome(r["next_interval"].get<std::int64_t>(), r["fm"], r["next_review_date"].get<std::string>());
    }
    if (row_text(row, "algorithm") == "fsrs") {
        json r = fsrsReview(core, word_id, category, row);
        return outcome(r["interval_days"].get<std::int64_t>(), r["fm"], r["next_review_date"].get<std::string>());
    }
    MmsState state = mms_state_plain(row);
    MmsResult r = mmsSchedule(state, category, core.rng(), core.clock().now_ms());
    std::int64_t quality = grade.is_number() ? static_cast<std::int64_t>(std::trunc(grade.get<double>())) : 2;
    recordMmsReview(core, word_id, quality, r, r.phase, state);
    return outcome(r.interval_days, r.fm, r.next_review_date);
}

json mmsReview(Core& core, std::int64_t word_id, const std::string& category) {
    Store& store = core.store();
    json row = review_row_of(store, word_id);
    if (store.query("SELECT id FROM words WHERE id = ?", {word_id}).empty()) throw Error("word not found");
    if (row_text(row, "algorithm") == "fsrs") return fsrsReview(core, word_id, category, row);
    if (row.is_null()) return advancedReview(core, word_id, category);
    MmsState state = mms_state_plain(row);
    MmsResult r = mmsSchedule(state, category, core.rng(), core.clock().now_ms());
    recordMmsReview(core, word_id, quality_of(category), r, r.phase, state);
    return to_json(r);
}

json advancedReview(Core& core, std::int64_t word_id, const json& response) {
    Store& store = core.store();
    json row = review_row_of(store, word_id);
    std::string algorithm = row_text(row, "algorithm", "");
    if (algorithm.empty()) algorithm = getDefaultAlgorithm(store);
    if (algorithm == "fsrs") {
        json r = fsrsReview(core, word_id, response, row);
        return with_success(r, r["interval_days"].get<std::int64_t>());
    }
    MmsState state = mms_state_with_fallbacks(row);
    std::string text = response.is_string() ? response.get<std::string>() : (response.is_null() ? "" : response.dump());
    MmsResult r = mmsSchedule(state, text.empty() ? "familiar" : text, core.rng(), core.clock().now_ms());
    recordMmsReview(core, word_id, quality_of(r.response_category), r, r.phase, state);
    return with_success(to_json(r), r.interval_days);
}

}  // namespace core
