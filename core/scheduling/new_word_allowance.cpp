/*
 * Computes the day's new-word allowance from three stored inputs: the daily_new_words setting, the
 * count of words started on the day, and an extra grant stored in one setting as the day key, a
 * space and a number. grant_extra_new_words reads the allowance, rewrites that setting and then
 * reads the allowance again, so the value it returns comes from the store. The record functions
 * add the count of never-reviewed words in the study scope before converting.
 */
#include "core/scheduling/new_word_allowance.h"

#include "core/base/row.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

constexpr std::int64_t kDefaultGroup = 20;

// Clamps before the cast so that a huge value stays inside the int64 range.
std::int64_t whole(double v) { return static_cast<std::int64_t>(std::clamp(v, -1.0e12, 1.0e12)); }

std::int64_t extra_for(Store& store, const std::string& day) {
    const std::string stored = settings::extra_new_words(store);
    // The grant counts only when the setting starts with exactly this day key followed by a space.
    // A grant stored for another day, or a malformed one, gives 0.
    if (stored.size() <= day.size() || stored.compare(0, day.size(), day) != 0 || stored[day.size()] != ' ') return 0;
    const double n = read_int(stored.substr(day.size() + 1));
    // An unreadable or negative number grants nothing.
    return std::isnan(n) ? 0 : std::max<std::int64_t>(0, whole(n));
}

std::int64_t remaining_new_words(Store& store) { return unreviewed_count(store, scopeClause(store, "w")); }

}  // namespace

namespace {

rec::NewWordAllowance record_of(const NewWordAllowance& a) {
    // Positional aggregate initialisation: the record's fields are filled in exactly this order.
    return {a.daily, a.started_today, a.extra, a.allowance, a.remaining};
}

}  // namespace

NewWordAllowance new_word_allowance(Store& store, const std::string& day, UnreadableDaily unreadable) {
    NewWordAllowance a;
    const auto daily = settings::daily_new_words(store);
    if (!daily)
        a.daily = unreadable == UnreadableDaily::Default ? kDefaultGroup : 0;
    else
        a.daily = std::max<std::int64_t>(0, whole(static_cast<double>(*daily)));
    const auto today = read_day(store, day);
    a.started_today = today ? today->new_words : 0;
    a.extra = extra_for(store, day);
    // E.g. daily 20, extra 20 and 25 words started leave 15.
    a.allowance = std::max<std::int64_t>(0, a.daily + a.extra - a.started_today);
    return a;
}

NewWordAllowance grant_extra_new_words(Store& store, const std::string& day) {
    const NewWordAllowance before = new_word_allowance(store, day);
    // before reads an unreadable daily as 0, so the group then falls back to 20.
    const std::int64_t group = before.daily > 0 ? before.daily : kDefaultGroup;
    // What is granted starts where the day stands now: words already past the allowance are not
    // taken out of the new group.
    const std::int64_t used_beyond = std::max<std::int64_t>(0, before.started_today - before.daily - before.extra);
    // E.g. daily 10, no extra and 13 started: used_beyond is 3 and the stored extra becomes 13, so
    // the allowance is 10 + 13 - 13 = 10, one full group. Writing the setting replaces any earlier
    // day's grant.
    settings::set_extra_new_words(store, day + " " + std::to_string(before.extra + used_beyond + group));
    return new_word_allowance(store, day);
}

rec::NewWordAllowance newWordAllowance(Store& store, const std::string& day) {
    NewWordAllowance a = new_word_allowance(store, day);
    // remaining is filled only here and in grantExtraNewWords; the plain allowance leaves it at 0.
    a.remaining = remaining_new_words(store);
    return record_of(a);
}

rec::NewWordAllowance grantExtraNewWords(Store& store, const std::string& day) {
    NewWordAllowance a = grant_extra_new_words(store, day);
    a.remaining = remaining_new_words(store);
    return record_of(a);
}

}  // namespace core
