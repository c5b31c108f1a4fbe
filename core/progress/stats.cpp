#include "core/progress/stats.h"

#include "core/store/clock.h"
#include "core/store/row.h"
#include "core/store/settings.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace core {

namespace {

// A reviewed word whose next review has come (local wall-clock time) and that is not taken
// out of reviewing.
constexpr const char* kDueCondition =
    "COALESCE(r.total_reviews, 0) > 0 AND r.next_review IS NOT NULL AND datetime(r.next_review) <= "
    "datetime('now', 'localtime') AND COALESCE(r.is_blocked, 0) = 0 AND COALESCE(r.phase, 'new') NOT IN "
    "('mastered', 'suspended')";

// Longest calendar served; beyond a century the request is a mistake, not a view.
constexpr std::int64_t kMaxCalendarDays = 36500;

// Column `c` of the first row; 0 without rows (no open database).
std::int64_t count_of(Store& store, const std::string& sql, const Params& params = {}) {
    auto rows = store.query(sql, params);
    return rows.empty() ? 0 : row_int(rows[0], "c");
}

double percent_of(double correct, double reviewed) { return round_half_up(100.0 * correct / std::max(reviewed, 1.0)); }

json task(const char* key, const char* title, double done, double target, const char* href, const std::string& unit) {
    return {{"key", key},   {"title", title}, {"done", number_json(done)}, {"target", number_json(target)},
            {"href", href}, {"unit", unit}};
}

}  // namespace

json to_json(const TodayStats& s) {
    json out = json::object();
    if (s.has_row) out["date"] = s.date;
    out["reviewed"] = s.reviewed;
    out["new_words"] = s.new_words;
    out["correct"] = s.correct;
    out["incorrect"] = s.incorrect;
    out["xp_gained"] = s.xp_gained;
    return out;
}

json to_json(const HomeStats& s) {
    return {{"due_count", s.due_count},           {"new_count", s.new_count},
            {"mastered_count", s.mastered_count}, {"total_count", s.total_count},
            {"streak_days", s.streak_days},       {"today_reviewed", s.today_reviewed},
            {"today_correct", s.today_correct},   {"today_incorrect", s.today_incorrect}};
}

json to_json(const ProgressSummary& s) {
    json days = json::array();
    for (const auto& d : s.daily_stats)
        days.push_back({{"date", d.date}, {"reviewed", d.reviewed}, {"correct", d.correct}});
    return {{"daily_stats", std::move(days)},
            {"total_reviewed", s.total_reviewed},
            {"total_mastered", s.total_mastered},
            {"current_streak", s.current_streak},
            {"longest_streak", s.longest_streak}};
}

json to_json(const std::vector<LevelCount>& levels) {
    json out = json::array();
    for (const auto& l : levels) out.push_back({{"level", l.level}, {"count", l.count}});
    return out;
}

TodayStats todayStats(Store& store) {
    TodayStats s;
    auto rows = store.query("SELECT * FROM daily_stats WHERE date = ?", {store.clock().day_key()});
    if (rows.empty()) return s;
    const json& r = rows[0];
    s.has_row = true;
    s.date = row_text(r, "date");
    s.reviewed = row_int(r, "reviewed");
    s.new_words = row_int(r, "new_words");
    s.correct = row_int(r, "correct");
    s.incorrect = row_int(r, "incorrect");
    s.xp_gained = row_int(r, "xp_gained");
    return s;
}

std::int64_t currentStreak(Store& store) {
    std::int64_t streak = 0;
    std::string day = store.clock().day_key();
    while (!store.query("SELECT reviewed FROM daily_stats WHERE date = ? AND reviewed > 0", {day}).empty()) {
        ++streak;
        day = add_days(day, -1);
    }
    return streak;
}

std::int64_t scopedWordCount(Store& store) {
    auto [scope, params] = scopeClause(store, "w");
    return count_of(store, "SELECT COUNT(*) as c FROM words w WHERE 1 = 1" + scope, params);
}

std::int64_t scopedLearnedCount(Store& store) {
    auto [scope, params] = scopeClause(store, "w");
    return count_of(
        store, "SELECT COUNT(*) as c FROM reviews r JOIN words w ON w.id = r.word_id WHERE r.is_learned = 1" + scope,
        params);
}

HomeStats homeStats(Store& store) {
    HomeStats h;
    const TodayStats today = todayStats(store);
    auto [scope, params] = scopeClause(store, "w");
    h.due_count = count_of(store,
                           std::string("SELECT COUNT(*) as c FROM reviews r JOIN words w ON w.id = r.word_id WHERE ") +
                               kDueCondition + scope,
                           params);
    // A stored allowance that is not a number allows no new words, as in the due queue.
    const double daily = setting_int(store, "daily_new_words", "20");
    h.new_count =
        std::isnan(daily) ? 0 : static_cast<std::int64_t>(std::max(0.0, daily - static_cast<double>(today.reviewed)));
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
    for (const auto& r : store.query("SELECT date, reviewed, correct FROM daily_stats ORDER BY date DESC LIMIT 30"))
        p.daily_stats.push_back({row_text(r, "date"), row_int(r, "reviewed"), row_int(r, "correct")});
    p.total_reviewed = count_of(store, "SELECT COUNT(*) as c FROM review_log");
    p.total_mastered = count_of(store, "SELECT COUNT(*) as c FROM reviews WHERE is_learned = 1");
    p.current_streak = currentStreak(store);
    p.longest_streak = p.current_streak;
    return p;
}

std::vector<LevelCount> levelCounts(Store& store) {
    std::vector<LevelCount> out;
    for (const auto& r : store.query("SELECT level, COUNT(*) as count FROM words GROUP BY level ORDER BY count DESC"))
        out.push_back({r.contains("level") ? r["level"] : json(), row_int(r, "count")});
    return out;
}

json getProgressCalendar(Store& store, std::int64_t days) {
    json out = json::array();
    if (days <= 0) return out;
    days = std::min(days, kMaxCalendarDays);
    std::map<std::string, json> by_date;
    for (const auto& r : store.query(
             "SELECT date, reviewed, correct, incorrect FROM daily_stats WHERE date >= date('now', ?, 'localtime') "
             "ORDER BY date",
             {"-" + std::to_string(days) + " days"}))
        by_date.emplace(row_text(r, "date"), r);

    const std::string today = store.clock().day_key();
    for (std::int64_t k = days - 1; k >= 0; --k) {
        const std::string day = add_days(today, -k);
        auto it = by_date.find(day);
        if (it == by_date.end()) {
            out.push_back({{"date", day}, {"reviewed", 0}, {"correct", 0}, {"pct", 0}});
            continue;
        }
        const std::int64_t reviewed = row_int(it->second, "reviewed"), correct = row_int(it->second, "correct");
        out.push_back({{"date", day},
                       {"reviewed", reviewed},
                       {"correct", correct},
                       {"pct", number_json(percent_of(static_cast<double>(correct), static_cast<double>(reviewed)))}});
    }
    return out;
}

json getProgressExtras(Store& store) {
    auto week = store.query(
        "SELECT COALESCE(SUM(reviewed),0) r, COALESCE(SUM(new_words),0) n, COALESCE(SUM(correct),0) c FROM "
        "daily_stats WHERE date>=date('now','-7 days')");
    auto last = store.query(
        "SELECT COALESCE(SUM(reviewed),0) r, COALESCE(SUM(new_words),0) n FROM daily_stats WHERE "
        "date>=date('now','-14 days') AND date<date('now','-7 days')");
    const json& w = week.empty() ? json::object() : week[0];
    const json& l = last.empty() ? json::object() : last[0];
    const std::int64_t total = scopedWordCount(store), mastered = scopedLearnedCount(store);
    // Learned words count whole; of the rest of the scope, three in ten are taken as known.
    const double estimate = static_cast<double>(mastered) + round_half_up(static_cast<double>(total - mastered) * 0.3);
    return {{"vocab_estimate", number_json(estimate)},
            {"total_words", total},
            {"mastered", mastered},
            {"this_week_reviewed", row_int(w, "r")},
            {"this_week_new", row_int(w, "n")},
            {"this_week_correct", row_int(w, "c")},
            {"last_week_reviewed", row_int(l, "r")},
            {"last_week_new", row_int(l, "n")},
            {"avg_quality_7d", 0}};
}

json getWeeklyTrends(Store& store) {
    json out = json::array();
    for (const auto& r : store.query(
             "SELECT date, reviewed, new_words, ROUND(CAST(correct AS REAL)/MAX(reviewed,1)*100) as correct_pct FROM "
             "daily_stats WHERE date>=date('now','-7 days') ORDER BY date"))
        out.push_back({{"date", r["date"]},
                       {"reviewed", r["reviewed"]},
                       {"new_words", r["new_words"]},
                       {"correct_pct", row_has(r, "correct_pct") ? number_json(row_num(r, "correct_pct")) : json(0)}});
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
    const TodayStats day = todayStats(store);
    const std::int64_t wrong = count_of(store, "SELECT COUNT(DISTINCT word_id) as c FROM spelling_errors");
    const json sessions = quiz_sessions(store.kv());
    const double quizzes = sessions.contains(today) ? count_value(sessions[today]) : 0;

    double new_target = setting_int(store, "daily_new_words", "20");
    if (std::isnan(new_target) || new_target == 0) new_target = 20;
    new_target = std::max(1.0, new_target);
    double review_limit = setting_int(store, "daily_review_limit", "100");
    if (std::isnan(review_limit) || review_limit == 0) review_limit = 100;
    // The review target follows the words still due; with none due it is the full limit again.
    double review_target = std::min(review_limit, static_cast<double>(home.due_count));
    if (review_target == 0) review_target = review_limit;
    review_target = std::max(1.0, review_target);

    const double fresh = static_cast<double>(day.new_words);
    const double reviewed_old = std::max(0.0, static_cast<double>(day.reviewed) - fresh);

    struct Task {
        const char* key;
        const char* title;
        double done;
        double target;
        const char* href;
        std::string unit;
    };
    const Task tasks[] = {
        {"new_words", "学习新词", std::min(fresh, new_target), new_target, "/learn", "词"},
        {"reviews", "完成复习", std::min(reviewed_old, review_target), review_target, "/review-mms", "词"},
        {"quiz", "完成测验", std::min(quizzes, 1.0), 1, "/quiz", "次"},
        {"wrong_words", "处理错题", wrong == 0 ? 1.0 : 0.0, 1, "/wrong-words",
         wrong > 0 ? std::to_string(wrong) + " 个" : "完成"},
    };

    json list = json::array();
    std::int64_t completed = 0;
    double sum_done = 0, sum_target = 0;
    for (const auto& t : tasks) {
        if (t.done >= t.target) ++completed;
        sum_done += std::min(t.done, t.target);
        sum_target += t.target;
        list.push_back(task(t.key, t.title, t.done, t.target, t.href, t.unit));
    }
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

json checkNotifications(Store& store) {
    const std::int64_t due = count_of(store, std::string("SELECT COUNT(*) as c FROM reviews r WHERE ") + kDueCondition);
    auto rows = store.query("SELECT reviewed FROM daily_stats WHERE date = ?", {store.clock().day_key()});
    const std::int64_t reviewed = rows.empty() ? 0 : row_int(rows[0], "reviewed");
    return {{"due_today", due}, {"should_remind", due > 0 && reviewed == 0}};
}

}  // namespace core
