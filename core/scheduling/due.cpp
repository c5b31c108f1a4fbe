#include "core/scheduling/due.h"

#include "core/scheduling/new_word_allowance.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/words.h"

#include <algorithm>

namespace core {

std::vector<json> dueQueue(Store& store, const Clock& clock, std::int64_t limit) {
    const WordScope scope = scopeClause(store, "w");
    const std::string order = word_order(settings::word_sort(store), WordListing::due);
    std::vector<json> due = due_words(store, scope, order, limit);

    // Each due word carries how many of its latest answers in a row were correct.
    std::vector<std::int64_t> ids;
    for (const auto& w : due) ids.push_back(w.value("word_id", w.value("id", std::int64_t{0})));
    const auto streaks = correct_streaks(store, ids);
    for (size_t i = 0; i < due.size(); ++i) due[i]["correct_streak"] = streaks.at(ids[i]);

    // New words fill what the due words leave of the limit, within the day's allowance.
    const std::int64_t allowance =
        std::min(new_word_allowance(store, clock.day_key()).allowance, limit - static_cast<std::int64_t>(due.size()));
    if (allowance > 0) {
        for (auto& w : new_words(store, scope, order, allowance)) {
            w["phase"] = std::string(to_text(Phase::New));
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
