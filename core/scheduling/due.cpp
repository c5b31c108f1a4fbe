#include "core/scheduling/due.h"

#include "core/scheduling/new_word_allowance.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/words.h"

#include <algorithm>

namespace core {

std::vector<rec::DueEntry> dueQueue(Store& store, const Clock& clock, std::int64_t limit) {
    const WordScope scope = scopeClause(store, "w");
    const std::string order = word_order(settings::word_sort(store), WordListing::due);
    std::vector<json> rows = due_words(store, scope, order, limit);

    // Each due word carries how many of its latest answers in a row were correct.
    std::vector<std::int64_t> ids;
    for (const auto& w : rows) ids.push_back(w.value("word_id", w.value("id", std::int64_t{0})));
    const auto streaks = correct_streaks(store, ids);
    std::vector<rec::DueEntry> due;
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i]["correct_streak"] = streaks.at(ids[i]);
        rec::DueWord w;
        rec::read_row(rows[i], w);
        due.emplace_back(std::move(w));
    }

    // New words fill what the due words leave of the limit, within the day's allowance.
    const std::int64_t allowance =
        std::min(new_word_allowance(store, clock.day_key()).allowance, limit - static_cast<std::int64_t>(due.size()));
    if (allowance > 0) {
        for (auto& row : new_words(store, scope, order, allowance)) {
            row["phase"] = std::string(to_text(Phase::New));
            rec::NewDueWord w;
            rec::read_row(row, w);
            due.emplace_back(std::move(w));
        }
    }
    return due;
}

std::vector<rec::DueEntry> getDue(Store& store, const Clock& clock) { return dueQueue(store, clock, 50); }

}  // namespace core
