/*
 * Computes the home, progress, calendar, weekly and daily-task figures from daily stats, word
 * tables, settings and the key-value store. Every result is built fresh from store reads on each
 * call; nothing is cached here. homeStats combines today's row, the scoped due count, the mastery
 * counts and currentStreak, which walks back from today while each day has reviews. quiz_sessions
 * and count_value read the per-day quiz counts used by the daily tasks and the learning report,
 * treating an unreadable store or value as zero.
 */
#include "core/progress/stats.h"

#include "core/base/clock.h"
#include "core/base/row.h"
#include "core/store/settings.h"
#include "core/store/tables/spelling_errors.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace core {

namespace {

// Longest calendar served; beyond a century the request is a mistake, not a view.
constexpr std::int64_t kMaxCalendarDays = 36500;

// Divides by at least 1, so a day with no reviews gives 0. For example, 7 of 9 is 77.8, which
// rounds half up to 78.
double percent_of(double correct, double reviewed) { return round_half_up(100.0 * correct / std::max(reviewed, 1.0)); }

// One of the day's tasks and how far it is done.
struct DailyTask {
    // done and target are doubles because the quiz count comes from count_value as a double. unit
    // is a string because the wrong-words unit is built at run time.
    const char* key;
    const char* title;
    double done;
    double target;
    const char* href;
    std::string unit;
};

json to_json(const DailyTask& t) {
    return {{"key", t.key},   {"title", t.title}, {"done", number_json(t.done)}, {"target", number_json(t.target)},
            {"href", t.href}, {"unit", t.unit}};
}

}  // namespace

// Aggregate initialisation is positional, so a change to the member order of either struct must be
// matched in this list.
rec::HomeStats record_of(const HomeStats& s) {
    return {s.due_count,   s.new_count,      s.mastered_count, s.total_count,
            s.streak_days, s.today_reviewed, s.today_correct,  s.today_incorrect};
}

rec::ProgressSummary record_of(const ProgressSummary& s) {
    rec::ProgressSummary out;
    for (const auto& d : s.daily_stats) out.daily_stats.push_back({d.date, d.reviewed, d.correct});
    out.total_reviewed = s.total_reviewed;
    out.total_mastered = s.total_mastered;
    out.current_streak = s.current_streak;
    out.longest_streak = s.longest_streak;
    return out;
}

std::vector<rec::LevelCount> record_of(const std::vector<LevelCount>& levels) {
    std::vector<rec::LevelCount> out;
    // `total` repeats `count` for the mastery view, which reads total and mastered; a level
    // stored as something other than text is given as its JSON text.
    for (const auto& l : levels) {
        std::optional<std::string> level;
        if (!l.level.is_null()) level = l.level.is_string() ? l.level.get<std::string>() : l.level.dump();
        out.push_back({std::move(level), l.count, l.count, l.mastered});
    }
    return out;
}

// A day without a stored row reads as all-zero counters.
DailyStats todayStats(Store& store) { return read_day(store, store.clock().day_key()).value_or(DailyStats{}); }

// Counts consecutive days with reviews ending today. If today has none, the streak is 0 even when
// yesterday had reviews.
std::int64_t currentStreak(Store& store) {
    std::int64_t streak = 0;
    std::string day = store.clock().day_key();
    while (has_reviews_on(store, day)) {
        ++streak;
        day = add_days(day, -1);
    }
    return streak;
}

// Both scoped counts use the scope clause built for "w", so they cover the same words as the due
// count.
std::int64_t scopedWordCount(Store& store) { return scoped_word_count(store, scopeClause(store, "w")); }

std::int64_t scopedLearnedCount(Store& store) { return learned_count(store, scopeClause(store, "w")); }

HomeStats homeStats(Store& store) {
    HomeStats h;
    const DailyStats today = todayStats(store);
    h.due_count = due_count(store, scopeClause(store, "w"));
    // A stored allowance that is not a number allows no new words, as in the due queue.
    const auto daily = settings::daily_new_words(store);
    // Example: a quota of 20 with 8 reviews today leaves 12, while 25 reviews leave 0.
    h.new_count = daily ? std::max<std::int64_t>(0, *daily - today.reviewed) : 0;
    h.mastered_count = scopedLearnedCount(store);
    h.total_count = scopedWordCount(store);
    h.streak_days = currentStreak(store);
    h.today_reviewed = today.reviewed;
    h.today_correct = today.correct;
    h.today_incorrect = today.incorrect;
    return h;
}

ProgressSummary progressSummary(Store& store) {
    ProgressSummary p;
    for (const auto& d : recent_days(store, 30)) p.daily_stats.push_back({d.date, d.reviewed, d.correct});
    p.total_reviewed = review_log_count(store);
    // No scope clause is passed here, unlike the counts in homeStats.
    p.total_mastered = learned_count(store, std::nullopt);
    p.current_streak = currentStreak(store);
    p.longest_streak = p.current_streak;
    return p;
}

std::vector<LevelCount> levelCounts(Store& store) {
    std::vector<LevelCount> out;
    for (const auto& l : level_mastery(store)) out.push_back({l.level ? json(*l.level) : json(), l.total, l.mastered});
    return out;
}

// Caps the count at kMaxCalendarDays and returns exactly that many entries, oldest first and
// ending today. Days without a row are filled with zeros, and a count of 0 or less gives an empty
// array.
json getProgressCalendar(Store& store, std::int64_t days) {
    json out = json::array();
    if (days <= 0) return out;
    days = std::min(days, kMaxCalendarDays);
    std::map<std::string, DailyStats> by_date;
    // If the query returns two rows for one date, emplace keeps the first.
    for (auto& d : days_since_local(store, days)) by_date.emplace(d.date, d);

    const std::string today = store.clock().day_key();
    for (std::int64_t k = days - 1; k >= 0; --k) {
        const std::string day = add_days(today, -k);
        auto it = by_date.find(day);
        if (it == by_date.end()) {
            out.push_back({{"date", day}, {"reviewed", 0}, {"correct", 0}, {"pct", 0}});
            continue;
        }
        const std::int64_t reviewed = it->second.reviewed, correct = it->second.correct;
        out.push_back({{"date", day},
                       {"reviewed", reviewed},
                       {"correct", correct},
                       {"pct", number_json(percent_of(static_cast<double>(correct), static_cast<double>(reviewed)))}});
    }
    return out;
}

json getProgressExtras(Store& store) {
    // This week covers the last seven days and last week the seven days before that, expressed as
    // date offsets passed to the table query.
    const DailyStats week = day_totals(store, "-7 days"), last = day_totals(store, "-14 days", "-7 days");
    const std::int64_t total = scopedWordCount(store), mastered = scopedLearnedCount(store);
    // Learned words count whole; of the rest of the scope, three in ten are taken as known.
    const double estimate = static_cast<double>(mastered) + round_half_up(static_cast<double>(total - mastered) * 0.3);
    return {{"vocab_estimate", number_json(estimate)},
            {"total_words", total},
            {"mastered", mastered},
            {"this_week_reviewed", week.reviewed},
            {"this_week_new", week.new_words},
            {"this_week_correct", week.correct},
            {"last_week_reviewed", last.reviewed},
            {"last_week_new", last.new_words},
            {"avg_quality_7d", 0}};
}

json getWeeklyTrends(Store& store) {
    json out = json::array();
    for (const auto& d : days_since(store, "-7 days")) {
        // Percentage correct of the day's reviews, rounded half away from zero.
        const double pct = std::round(100.0 * static_cast<double>(d.correct) /
                                      static_cast<double>(std::max<std::int64_t>(d.reviewed, 1)));
        out.push_back({{"date", d.date},
                       {"reviewed", d.reviewed},
                       {"new_words", d.new_words},
                       {"correct_pct", number_json(pct)}});
    }
    return out;
}

json quiz_sessions(KvStore& kv) {
    try {
        auto text = kv.read("vocab_quiz_sessions");
        if (!text) return json::object();
        json parsed = json::parse(*text, nullptr, false);
        return parsed.is_object() ? parsed : json::object();
    } catch (...) {
        return json::object();  // an unreadable store counts as no quizzes
    }
}

// Numbers pass through, text is parsed by read_real and any other kind counts 0. A NaN or infinite
// result also becomes 0.
double count_value(const json& value) {
    double d = 0;
    if (value.is_number())
        d = value.get<double>();
    else if (value.is_string())
        d = read_real(value.get<std::string>());
    return std::isfinite(d) ? d : 0;
}

json getDailyTasks(Store& store) {
    const std::string today = store.clock().day_key();
    const HomeStats home = homeStats(store);
    const DailyStats day = todayStats(store);
    const std::int64_t wrong = words_with_errors(store);
    const json sessions = quiz_sessions(store.kv());
    const double quizzes = sessions.contains(today) ? count_value(sessions[today]) : 0;

    // 0 or unreadable: the learner's usual day.
    const auto daily_new = settings::daily_new_words(store);
    // Example: no setting gives a target of 20, and a negative setting is lifted to 1.
    const double new_target = std::max(1.0, !daily_new || *daily_new == 0 ? 20.0 : static_cast<double>(*daily_new));
    const auto limit = settings::daily_review_limit(store);
    const double review_limit = !limit || *limit == 0 ? 100.0 : static_cast<double>(*limit);
    // The review target follows the words still due; with none due it is the full limit again.
    double review_target = std::min(review_limit, static_cast<double>(home.due_count));
    // Example: a limit of 100 with 30 due gives a target of 30, and with 0 due it gives 100.
    if (review_target == 0) review_target = review_limit;
    review_target = std::max(1.0, review_target);

    const double fresh = static_cast<double>(day.new_words);
    // Reviews beyond today's new words count as reviews of old words; for example, 50 reviewed
    // with 12 new gives 38.
    const double reviewed_old = std::max(0.0, static_cast<double>(day.reviewed) - fresh);

    // Each done value is capped at its target. The wrong-words task is done only when no word has
    // errors.
    const DailyTask tasks[] = {
        {"new_words", "学习新词", std::min(fresh, new_target), new_target, "/learn", "词"},
        {"reviews", "完成复习", std::min(reviewed_old, review_target), review_target, "/review-mms", "词"},
        {"quiz", "完成测验", std::min(quizzes, 1.0), 1, "/quiz", "次"},
        {"wrong_words", "处理错题", wrong == 0 ? 1.0 : 0.0, 1, "/wrong-words",
         wrong > 0 ? std::to_string(wrong) + " 个" : "完成"},
    };

    json list = json::array();
    std::int64_t completed = 0;
    double sum_done = 0, sum_target = 0;
    // Every target is at least 1, so sum_target is at least 4 and the percentage never divides by
    // zero.
    for (const auto& t : tasks) {
        if (t.done >= t.target) ++completed;
        sum_done += std::min(t.done, t.target);
        sum_target += t.target;
        list.push_back(to_json(t));
    }
    // Example: 10 of 20 new words, 30 of 30 reviews, no quiz and wrong words left give 40 of 52,
    // or 76.9, which rounds to 77.
    const double percent = std::min(100.0, round_half_up(100.0 * sum_done / sum_target));
    return {{"date", today},
            {"completed", completed},
            {"total", 4},
            {"percent", number_json(percent)},
            {"checked_in", sum_done > 0},
            {"perfect_checkin", completed == 4},
            {"streak_days", home.streak_days},
            {"tasks", std::move(list)}};
}

rec::NotificationCheck checkNotifications(Store& store) {
    // Reminds only when something is due with no scope clause applied and nothing has been
    // reviewed today.
    const std::int64_t due = due_count(store, std::nullopt);
    const std::int64_t reviewed = todayStats(store).reviewed;
    return {due, due > 0 && reviewed == 0};
}

}  // namespace core
