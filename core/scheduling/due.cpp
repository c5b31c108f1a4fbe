#include "core/scheduling/due.h"

#include "core/scheduling/review_store.h"
#include "core/store/settings.h"
#include "core/store/word_order.h"

#include <algorithm>
#include <cmath>

namespace core {

std::vector<json> dueQueue(Store& store, const Clock& clock, std::int64_t limit) {
    const WordScope scope = scopeClause(store, "w");
    const std::string order = word_order(getSetting(store, "word_sort", "default"), WordListing::due);
    std::vector<json> due = due_words(store, scope, order, limit);

    // New words fill what the due words leave of the limit, within the day's allowance; an
    // allowance that is not a number allows none.
    const double daily = setting_int(store, "daily_new_words", "20");
    const auto today = read_day(store, clock.day_key());
    double allowance = 0;
    if (!std::isnan(daily))
        allowance = std::max(0.0, std::min(daily - static_cast<double>(today ? today->new_words : 0),
                                           static_cast<double>(limit) - static_cast<double>(due.size())));
    if (allowance > 0) {
        for (auto& w : new_words(store, scope, order, static_cast<std::int64_t>(allowance))) {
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
