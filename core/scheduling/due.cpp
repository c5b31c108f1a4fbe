#include "core/scheduling/due.h"

#include "core/store/row.h"
#include "core/store/settings.h"

#include <algorithm>
#include <cmath>

namespace core {

std::string due_order(const std::string& word_sort) {
    if (word_sort == "english") return " ORDER BY w.english ASC";
    if (word_sort == "frequency") return " ORDER BY COALESCE(w.frequency_rank, 999999) ASC, w.id ASC";
    if (word_sort == "mastery")
        return " ORDER BY COALESCE(r.is_learned, 0) ASC, COALESCE(r.interval_days, 9999) ASC, "
               "COALESCE(r.total_reviews, 0) ASC, w.english ASC";
    if (word_sort == "import_time") return " ORDER BY w.id DESC";
    if (word_sort == "random") return " ORDER BY RANDOM()";
    return " ORDER BY COALESCE(r.next_review, '9999-12-31') ASC, w.id ASC";
}

std::vector<json> dueQueue(Store& store, const Clock& clock, std::int64_t limit) {
    const std::string today = clock.day_key();
    auto [scope, scope_params] = scopeClause(store, "w");
    const std::string order = due_order(getSetting(store, "word_sort", "default"));

    Params params = scope_params;
    params.emplace_back(limit);
    std::vector<json> due = store.query(
        "SELECT w.*, r.* FROM words w JOIN reviews r ON w.id = r.word_id WHERE COALESCE(r.total_reviews, 0) > 0 AND "
        "r.next_review IS NOT NULL AND datetime(r.next_review) <= datetime('now', 'localtime') AND "
        "COALESCE(r.is_blocked, 0) = 0 AND COALESCE(r.phase, 'new') NOT IN ('mastered', 'suspended')" +
            scope + order + " LIMIT ?",
        params);

    double daily = setting_int(store, "daily_new_words", "20");
    auto done = store.query("SELECT COALESCE(SUM(new_words), 0) as cnt FROM daily_stats WHERE date = ?", {today});
    double allowance = 0;
    if (!std::isnan(daily))
        allowance = std::max(0.0, std::min(daily - (done.empty() ? 0.0 : row_num(done[0], "cnt")),
                                           static_cast<double>(limit) - static_cast<double>(due.size())));
    if (allowance > 0) {
        Params new_params = scope_params;
        new_params.emplace_back(static_cast<std::int64_t>(allowance));
        auto fresh = store.query(
            "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, COALESCE(r.algorithm, '') as algorithm FROM "
            "words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS NULL OR COALESCE(r.total_reviews, 0) "
            "= 0)" +
                scope + order + " LIMIT ?",
            new_params);
        for (auto& w : fresh) {
            w["phase"] = "new";
            due.push_back(std::move(w));
        }
    }
    return due;
}

json getDue(Store& store, const Clock& clock) {
    json out = json::array();
    for (auto& row : dueQueue(store, clock, 50)) out.push_back(std::move(row));
    return out;
}

}  // namespace core
