/*
 * Builds two things from the store's counters: the learning report and the Markdown daily report.
 * learningReport gathers today's stats, tomorrow's due count and the error profile, and derives a
 * pressure level from tomorrow's load against the review limit. plan_items turns those into
 * ordered plan items; apply_marks overlays the marks read by planMarks, summarise counts them, and
 * update_history writes today into the perfect-day history under kPlanHistoryKey and derives the
 * streak and achievements from it. Marks under kPlanStateKey count only while their stored date
 * equals today's day key, so they lapse at the day change without any cleanup. dailyReportText
 * reads the same counters plus yesterday's and the previous week's rows, and joins its lines with
 * blank lines between them.
 */
#include "core/progress/report.h"

#include "core/base/clock.h"
#include "core/base/row.h"
#include "core/progress/stats.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/due.h"
#include "core/scheduling/wrong_words.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace core {

namespace {

// Milliseconds in 24 hours, used to step the clock back whole days when looking up yesterday and
// the previous week.
constexpr std::int64_t kDayMs = 86'400'000;

// Rounds half up, then converts to an integer; for example, 62.5 becomes 63.
std::int64_t rounded(double x) { return static_cast<std::int64_t>(round_half_up(x)); }

// Integer percentage rounded half up; a zero or negative whole gives 0 instead of dividing. For
// example, 7 of 8 is 87.5, which becomes 88.
std::int64_t percent(std::int64_t part, std::int64_t whole) {
    return whole > 0 ? rounded(100.0 * static_cast<double>(part) / static_cast<double>(whole)) : 0;
}

// A limit setting; 0 or unreadable takes the fallback.
std::int64_t limit_or(std::optional<std::int64_t> v, std::int64_t fallback) { return !v || *v == 0 ? fallback : *v; }

// A key-value entry holding a JSON object; an empty object when missing, unreadable or of
// another kind.
json read_object(KvStore& kv, const char* key) {
    // kv.read may throw, and parse is called without exceptions, so bad text yields a discarded
    // value that is not an object. A missing key, unparsable text, another JSON kind or any
    // exception all collapse to an empty object, so callers can index the result freely.
    try {
        auto text = kv.read(key);
        if (!text) return json::object();
        json parsed = json::parse(*text, nullptr, false);
        return parsed.is_object() ? parsed : json::object();
    } catch (...) {
        return json::object();
    }
}

// Only these three statuses are learner marks; anything else, including "active", counts as no
// mark.
bool is_mark(const std::string& status) {
    return status == "completed" || status == "skipped" || status == "postponed";
}

// The plan items whose conditions hold, before any mark.
struct PlanInputs {
    // The fields arrive in the order learningReport passes them: overdue reviews, due reviews,
    // stubborn words, wrong words, today's new-word quota, new words already learned today and
    // today's quiz count. high is set when tomorrow's pressure level is "high".
    std::int64_t overdue, due, stubborn, wrong, new_words_planned, new_words_today, quizzes;
    bool high;
};

// Builds at most five items: overdue, due, one of stubborn or wrong, new, and quiz. The quiz item
// is always present. Each brace list follows PlanItem's field order: key, title, desc, href,
// count, done, priority, tone, status, then an empty manual status.
std::vector<PlanItem> plan_items(const PlanInputs& in) {
    std::vector<PlanItem> items;
    const auto n = [](std::int64_t v) { return std::to_string(v); };
    if (in.overdue > 0)
        items.push_back({"overdue", "清理逾期词", "先处理 " + n(in.overdue) + " 个已经逾期的单词，避免越积越多。",
                         "/review-mms", in.overdue, false, 1, "red", "active", ""});
    if (in.due > 0)
        items.push_back({"due", "完成今日复习", "今天还有 " + n(in.due) + " 个词待复习，建议放在新词前。",
                         "/review-mms", in.due, false, 2, "blue", "active", ""});
    // Stubborn words take the third slot ahead of plain wrong words. Either way the item asks for
    // at most ten words; for example, 23 stubborn words give a count of 10.
    if (in.stubborn > 0)
        items.push_back({"stubborn", "处理顽固词", "顽固词有 " + n(in.stubborn) + " 个，本轮建议只做一小 Group。",
                         "/wrong-words", std::min<std::int64_t>(10, in.stubborn), false, 3, "amber", "active", ""});
    else if (in.wrong > 0)
        items.push_back({"wrong", "回炉错题", n(in.wrong) + " 个错词需要巩固，优先看详情再复习。", "/wrong-words",
                         std::min<std::int64_t>(10, in.wrong), false, 3, "amber", "active", ""});
    // The new-word item is done once today's new words reach the planned quota. A quota of 0 adds
    // no item at all.
    const std::int64_t c = in.new_words_planned;
    if (c > 0)
        items.push_back({"new", in.high ? "少量新词" : "学习新词",
                         in.high ? "明天压力偏高，今天新词建议控制在 " + n(c) + " 个以内。"
                                 : "按当前设置学习 " + n(c) + " 个新词。",
                         "/learn", c, in.new_words_today >= c, 4, "emerald", "active", ""});
    // The quiz item counts as done as soon as any quiz is recorded for today.
    items.push_back({"quiz", "收尾测验",
                     in.quizzes > 0 ? "今天已经完成测验，可以保持节奏。" : "完成复习后做一次小测，检查是否真正记住。",
                     "/quiz", 1, in.quizzes > 0, 5, "purple", "active", ""});
    // Not done first, then by priority; marks come later so a marked item keeps its place.
    std::stable_sort(items.begin(), items.end(), [](const PlanItem& a, const PlanItem& b) {
        if (a.done != b.done) return !a.done;
        return a.priority < b.priority;
    });
    return items;
}

// A marked item takes the mark as both status and manual_status, and counts as done whether or not
// its condition held. An unmarked item gets "completed" or "active" from its automatic done flag.
// Items keep the order set before marks, so a skipped item is not moved down the list.
void apply_marks(std::vector<PlanItem>& items, const PlanMarks& marks) {
    for (auto& item : items) {
        auto it = marks.find(item.key);
        if (it != marks.end()) {
            item.status = item.manual_status = it->second;
            item.done = true;
        } else {
            item.status = item.done ? "completed" : "active";
        }
    }
}

// Only "completed" counts toward percent and perfect, so a day with a skipped or postponed item is
// never perfect. auto_completed counts completions the learner did not mark. Example: five items,
// three completed (one by mark) and one skipped give active 1, percent 60 and auto_completed 2.
PlanSummary summarise(const std::vector<PlanItem>& items) {
    PlanSummary s;
    s.total = static_cast<std::int64_t>(items.size());
    for (const auto& item : items) {
        if (item.status == "completed") ++s.completed;
        if (item.status == "skipped") ++s.skipped;
        if (item.status == "postponed") ++s.postponed;
        if (item.status == "completed" && item.manual_status.empty()) ++s.auto_completed;
    }
    s.active = std::max<std::int64_t>(0, s.total - s.completed - s.skipped - s.postponed);
    s.percent = percent(s.completed, s.total);
    s.perfect = s.total > 0 && s.completed == s.total;
    return s;
}

// Records today in the perfect-day history and fills the streak and the plan achievements.
void update_history(Store& store, const std::string& today, PlanSummary& s) {
    KvStore& kv = store.kv();
    json history = read_object(kv, kPlanHistoryKey);
    // The copy lets the write be skipped when the history did not change, such as on a non-perfect
    // day that had no entry. On a perfect day the fresh updated_at makes the history differ, so it
    // is rewritten on every call.
    const json before = history;
    // Only perfect days keep an entry. A day that stops being perfect, for instance when a new
    // item becomes active, loses the entry written earlier.
    if (s.perfect)
        history[today] = {{"date", today},
                          {"perfect", true},
                          {"completed", s.completed},
                          {"total", s.total},
                          {"updated_at", store.clock().iso_utc()}};
    else
        history.erase(today);
    if (history != before) {
        try {
            kv.write(kPlanHistoryKey, history.dump());
        } catch (...) {
            // The history is a bonus; a store that cannot write leaves it as it was.
        }
    }

    // A day counts only when its entry is an object with perfect set to true; anything else stored
    // under that key breaks the streak.
    const auto perfect_on = [&](const std::string& day) {
        return history.contains(day) && history[day].is_object() && history[day].value("perfect", false) == true;
    };
    // The walk starts at today and goes back a day at a time. Today's entry was just erased if
    // today is not perfect, so the streak is then 0 even after a run of perfect days ending
    // yesterday.
    for (std::string day = today; perfect_on(day); day = add_days(day, -1)) ++s.streak_days;

    double items_done = 0;
    bool any_perfect = false;
    // Sums the completed counts of every stored entry, whether stored as numbers or as text,
    // through count_value.
    for (const auto& [day, entry] : history.items()) {
        if (!entry.is_object()) continue;
        any_perfect = any_perfect || entry.value("perfect", false) == true;
        if (entry.contains("completed")) items_done += count_value(entry["completed"]);
    }
    // Today appears in the history only when perfect, so otherwise its completed items are added
    // here. Example: entries of 5 and 5, plus 3 completed today without a perfect day, give 13.
    if (!s.perfect) items_done += static_cast<double>(s.completed);
    s.achievements = {{"first_plan", "首次完成计划", any_perfect},
                      {"streak_3", "连续 3 天", s.streak_days >= 3},
                      {"streak_7", "连续 7 天", s.streak_days >= 7},
                      {"items_30", "30 个计划项", items_done >= 30}};

    // In the last branch nothing is skipped or postponed, so total minus completed equals the
    // items still active.
    if (s.perfect)
        s.message = "今天的计划已全部完成，这是一个完美学习日。";
    else if (s.skipped > 0 || s.postponed > 0)
        s.message = "有计划被跳过或推迟，建议明天优先处理。";
    else
        s.message = "今天还差 " + std::to_string(s.total - s.completed) + " 项完成今日计划。";
}

}  // namespace

json to_json(const PlanItem& i) {
    return {{"key", i.key},           {"title", i.title},
            {"desc", i.desc},         {"href", i.href},
            {"count", i.count},       {"done", i.done},
            {"priority", i.priority}, {"tone", i.tone},
            {"status", i.status},     {"manual_status", i.manual_status}};
}

json to_json(const PlanMarks& marks) {
    json out = json::object();
    for (const auto& [key, status] : marks) out[key] = status;
    return out;
}

// Groups the flat report fields into today, tomorrow, library and plan_summary objects. next_step
// is JSON null when there is none.
json to_json(const LearningReport& r) {
    json plan = json::array();
    for (const auto& item : r.plan) plan.push_back(to_json(item));
    json achievements = json::array();
    for (const auto& a : r.summary.achievements)
        achievements.push_back({{"key", a.key}, {"title", a.title}, {"earned", a.earned}});
    const PlanSummary& s = r.summary;
    json actions = json::array();
    for (const auto& a : r.actions)
        actions.push_back({{"title", a.title}, {"desc", a.desc}, {"href", a.href}, {"tone", a.tone}});
    json preview = json::array();
    for (const auto& d : r.due_preview) preview.push_back(rec::to_json(d));
    return {
        {"date", r.date},
        {"today",
         {{"reviewed", r.reviewed},
          {"correct", r.correct},
          {"incorrect", r.incorrect},
          {"accuracy", r.accuracy},
          {"new_words", r.new_words},
          {"streak_days", r.streak_days}}},
        {"tomorrow",
         {{"due", r.tomorrow_due},
          {"overdue", r.overdue},
          {"review_limit", r.review_limit},
          {"pressure_level", r.pressure_level},
          {"pressure_percent", r.pressure_percent}}},
        {"library",
         {{"total", r.total},
          {"mastered", r.mastered},
          {"due_now", r.due_now},
          {"wrong_words", r.wrong_words},
          {"stubborn_words", r.stubborn_words}}},
        {"algorithms", r.algorithms},
        {"due_preview", std::move(preview)},
        {"plan", std::move(plan)},
        {"plan_summary",
         {{"total", s.total},
          {"completed", s.completed},
          {"skipped", s.skipped},
          {"postponed", s.postponed},
          {"active", s.active},
          {"auto_completed", s.auto_completed},
          {"percent", s.percent},
          {"perfect", s.perfect},
          {"streak_days", s.streak_days},
          {"achievements", std::move(achievements)},
          {"message", s.message}}},
        {"next_step", r.next_step ? to_json(*r.next_step) : json()},
        {"suggestions", r.suggestions},
        {"actions", std::move(actions)},
    };
}

// Marks from another day are dropped entirely: the stored date must equal today's day key, and a
// missing date reads as null, which never matches. Only string values that are one of the three
// marks survive.
PlanMarks planMarks(Store& store) {
    PlanMarks marks;
    const json state = read_object(store.kv(), kPlanStateKey);
    if (state.value("date", json()) != store.clock().day_key()) return marks;
    const auto items = state.find("items");
    if (items == state.end() || !items->is_object()) return marks;
    for (const auto& [key, status] : items->items())
        if (status.is_string() && is_mark(status.get<std::string>())) marks[key] = status.get<std::string>();
    return marks;
}

// Starts from today's marks, so marks left from an earlier day are discarded when the new state is
// written under today's date. The write is not wrapped, so an exception from kv.write reaches the
// caller.
PlanMarks markPlanItem(Store& store, const std::string& item, const std::string& status) {
    PlanMarks marks = planMarks(store);
    if (is_mark(status))
        marks[item] = status;
    else
        marks.erase(item);
    const json state = {
        {"date", store.clock().day_key()}, {"items", to_json(marks)}, {"updated_at", store.clock().iso_utc()}};
    store.kv().write(kPlanStateKey, state.dump());
    return marks;
}

// With the key removed, planMarks finds nothing and every item returns to its automatic status.
// The perfect-day history lives under its own key and is not touched.
void clearPlanMarks(Store& store) { store.kv().remove(kPlanStateKey); }

LearningReport learningReport(Store& store) {
    Clock& clock = store.clock();
    const HomeStats home = homeStats(store);
    const DailyStats today = todayStats(store);
    const rec::ErrorAnalysisProfile errors = getErrorAnalysis(store).profile;

    LearningReport r;
    r.date = clock.day_key();
    r.reviewed = home.today_reviewed;
    r.correct = home.today_correct;
    r.incorrect = home.today_incorrect;
    r.accuracy = percent(r.correct, r.reviewed);
    r.new_words = today.new_words;
    r.streak_days = home.streak_days;

    // Tomorrow's load counts the reviews next_reviews_through reports up to tomorrow's day key.
    r.tomorrow_due = next_reviews_through(store, add_days(r.date, 1));
    r.overdue = next_reviews_overdue(store);
    // A limit of 0 or an unreadable limit falls back to 100 reviews, and the new-word quota
    // likewise falls back to 20. limit_or never returns 0 here, so the ratio below never divides
    // by zero.
    r.review_limit = limit_or(settings::daily_review_limit(store), 100);
    const std::int64_t daily_new = limit_or(settings::daily_new_words(store), 20);
    const double ratio = static_cast<double>(r.tomorrow_due) / static_cast<double>(r.review_limit);
    // Example: 96 due against a limit of 80 gives ratio 1.2, level "high" and percent 120. 150 due
    // gives 1.875, which is shown as the cap of 160.
    r.pressure_level = ratio >= 1.2 ? "high" : ratio >= 0.8 ? "medium" : "low";
    r.pressure_percent = std::min<std::int64_t>(160, rounded(100.0 * ratio));

    r.total = home.total_count;
    r.mastered = home.mastered_count;
    r.due_now = home.due_count;
    r.wrong_words = errors.unique_wrong_words;
    r.stubborn_words = errors.stubborn_count;
    r.algorithms = rec::to_json(compareAlgorithms(store));
    // Previews the first six entries of the due queue.
    r.due_preview = dueQueue(store, clock, 6);

    double quizzes = 0;
    try {
        const json sessions = quiz_sessions(store.kv());
        // Quiz sessions are keyed by day key, and the count may be a number or numeric text.
        if (sessions.contains(r.date)) quizzes = count_value(sessions[r.date]);
    } catch (...) {
        quizzes = 0;
    }

    const bool high = r.pressure_level == "high";
    // The new-word quota shrinks with pressure: at most 5 when high, at most 10 when medium, and
    // the full setting when low. For example, a setting of 20 under medium pressure gives 10. A
    // negative setting becomes 0 and drops the new-word item.
    std::int64_t planned = high                           ? std::min<std::int64_t>(5, daily_new)
                           : r.pressure_level == "medium" ? std::min<std::int64_t>(10, daily_new)
                                                          : daily_new;
    planned = std::max<std::int64_t>(0, planned);
    r.plan = plan_items({r.overdue, r.due_now, r.stubborn_words, r.wrong_words, planned, r.new_words,
                         static_cast<std::int64_t>(quizzes), high});
    // Marks are applied after the automatic done flags are set, so the summary and the history
    // both see the marked statuses.
    apply_marks(r.plan, planMarks(store));
    r.summary = summarise(r.plan);
    update_history(store, r.date, r.summary);

    // The plan was sorted with undone items first by priority, and marks only turn items done. The
    // first undone item found is therefore the undone one with the lowest priority number. When
    // every item is done, the first item is used instead.
    for (const auto& item : r.plan)
        if (!item.done) {
            r.next_step = item;
            break;
        }
    if (!r.next_step && !r.plan.empty()) r.next_step = r.plan.front();

    if (r.next_step) r.actions.push_back({r.next_step->title, r.next_step->desc, r.next_step->href, r.next_step->tone});
    // The wrong-words action is added only when the next step does not already link to the
    // wrong-words page, so that page is not offered twice.
    if (r.wrong_words > 0 && (!r.next_step || r.next_step->href != "/wrong-words"))
        r.actions.push_back({"处理错题", std::to_string(r.wrong_words) + " 个错词需要回炉", "/wrong-words", "red"});
    if (high) r.actions.push_back({"降低新词量", "明日复习压力偏高，建议调低每日新词数", "/settings", "amber"});

    // Three suggestions are always given: one for tomorrow's pressure, one for today's accuracy
    // and one for stubborn words.
    r.suggestions.push_back(high ? "明天复习压力较高，今天建议优先清掉逾期词，暂时少加新词。"
                            : r.pressure_level == "medium" ? "明天复习量接近上限，建议控制新词数量。"
                                                           : "明天复习压力正常，可以按计划学习新词。");
    // An accuracy of 0, which includes a day without reviews, takes the neutral branch rather than
    // the low one.
    if (r.accuracy > 0 && r.accuracy < 70)
        r.suggestions.push_back("今日正确率偏低，建议减少刷题速度，先看单词详情和例句。");
    else if (r.accuracy >= 85)
        r.suggestions.push_back("今日正确率不错，可以适当推进新词或做一次测试。");
    else
        r.suggestions.push_back("今日正确率正常，继续保持固定节奏。");
    r.suggestions.push_back(r.stubborn_words > 0
                                ? "顽固词有 " + std::to_string(r.stubborn_words) + " 个，建议每天只处理一小组。"
                                : "暂时没有明显顽固词，错题处理压力较轻。");
    return r;
}

// ---- the daily report

namespace {

// Indexed by weekday number with 0 for Sunday, matching both %w and weekday_of.
constexpr const char* kWeekdays[] = {"日", "一", "二", "三", "四", "五", "六"};

// Each quotation lacks its opening mark, which the report's final line supplies, and carries its
// own closing mark.
constexpr const char* kQuotes[kReportQuoteCount] = {
    "千里之行，始于足下。\"—— 老子",
    "温故而知新，可以为师矣。\"—— 孔子",
    "Practice makes perfect.\"",
    "Every word counts.\"",
    "Small steps lead to big results.\"",
    "坚持就是胜利。\"",
    "The secret of getting ahead is getting started.\" — Mark Twain",
    "It does not matter how slowly you go as long as you do not stop.\" — Confucius",
    "Language is the road map of a culture.\" — Rita Mae Brown",
    "To have another language is to possess a second soul.\" — Charlemagne",
    "Learning is a treasure that will follow its owner everywhere.\" — Chinese Proverb",
};

// The day key of an instant.
std::string day_key_at(std::int64_t ms) {
    // A separate fixed Clock reuses Clock's own day-key formatting for an arbitrary instant.
    Clock at;
    at.set_fixed(ms);
    return at.day_key();
}

std::string repeat(const char* piece, std::int64_t times) {
    std::string out;
    for (std::int64_t i = 0; i < times; ++i) out += piece;
    return out;
}

// `filled` of ten squares of one kind, the rest of the other.
std::string bar(std::int64_t filled, const char* on, const char* off) {
    // Counts outside 0..10 are clamped; for example, 12 fills all ten squares.
    filled = std::clamp<std::int64_t>(filled, 0, 10);
    return repeat(on, filled) + repeat(off, 10 - filled);
}

// Weekday (0 = Sunday) of a YYYY-MM-DD date.
std::int64_t weekday_of(const std::string& ymd) {
    // Counts days from a known Sunday and folds negative remainders into 0..6. For example,
    // 1970-01-01 is -3 days away, which gives 4, a Thursday. A date days_between cannot measure
    // gives 0.
    const auto days = days_between("1970-01-04", ymd);  // a Sunday
    return days ? ((*days % 7) + 7) % 7 : 0;
}

// Hours run from 0 to 23; before 6 and from 21 onward the same late-night greeting is used.
const char* greeting(int hour) {
    if (hour < 6) return "夜深了";
    if (hour < 9) return "早上好";
    if (hour < 12) return "上午好";
    if (hour < 14) return "中午好";
    if (hour < 18) return "下午好";
    if (hour < 21) return "晚上好";
    return "夜深了";
}

// One earlier day of the weekly chart: its date, its review count and its accuracy percent.
struct WeekEntry {
    std::string date;
    std::int64_t reviewed, accuracy;
};

}  // namespace

std::string dailyReportText(Store& store, std::size_t quote) {
    const Clock& clock = store.clock();
    const HomeStats home = homeStats(store);
    // r is reviewed, c correct and x incorrect today; u is the streak, g the due count, y mastered
    // and f the library total. h is today's new words, m the wrong words, p the stubborn words and
    // d today's accuracy.
    const std::int64_t r = home.today_reviewed, c = home.today_correct, x = home.today_incorrect, u = home.streak_days,
                       g = home.due_count, y = home.mastered_count, f = home.total_count;
    const std::int64_t h = todayStats(store).new_words;
    const rec::ErrorAnalysisProfile profile = getErrorAnalysis(store).profile;
    const std::int64_t m = profile.unique_wrong_words;
    const std::int64_t p = profile.stubborn_count;
    const std::int64_t d = percent(c, r);
    const auto n = [](std::int64_t v) { return std::to_string(v); };

    // Yesterday and the seven days before today; a failed read leaves those parts out.
    std::int64_t b = 0, k = 0;
    std::vector<WeekEntry> week;  // newest first
    std::int64_t active_days = 0, week_reviews = 0, week_correct = 0;
    try {
        // Yesterday is found by stepping back 24 hours. b and k stay 0 when there is no row or the
        // read fails, which removes the comparisons with yesterday.
        const auto yesterday = read_day(store, day_key_at(clock.now_ms() - kDayMs));
        if (yesterday) {
            b = yesterday->reviewed;
            k = percent(yesterday->correct, b);
        }
    } catch (...) {
        b = k = 0;
    }
    try {
        // Reads rows for one to seven days back, newest first. Days without reviews still join the
        // chart but not the averages. Any failure discards the whole week rather than showing part
        // of it.
        for (std::int64_t back = 1; back <= 7; ++back) {
            const auto row = read_day(store, day_key_at(clock.now_ms() - back * kDayMs));
            if (!row) continue;
            week.push_back({row->date, row->reviewed, percent(row->correct, row->reviewed)});
            if (row->reviewed > 0) {
                ++active_days;
                week_reviews += row->reviewed;
                week_correct += row->correct;
            }
        }
    } catch (...) {
        week.clear();
        active_days = week_reviews = week_correct = 0;
    }
    const std::int64_t week_accuracy = percent(week_correct, week_reviews);

    const std::int64_t now = clock.now_ms();
    const int hour = std::stoi(local_format(now, "%H"));
    // Each date part goes through stoi to drop its leading zero; for example, 03 becomes 3.
    const std::string date_text = n(std::stoi(local_format(now, "%Y"))) + "年" + n(std::stoi(local_format(now, "%m"))) +
                                  "月" + n(std::stoi(local_format(now, "%d"))) + "日";
    const std::string weekday = kWeekdays[std::stoi(local_format(now, "%w")) % 7];

    std::vector<std::string> lines;
    const auto add = [&](std::string line) { lines.push_back(std::move(line)); };
    add(std::string("## ") + greeting(hour) + "！📅 " + date_text + " 星期" + weekday);
    add("");

    // With nothing reviewed and nothing new, a prompt replaces the whole overview.
    if (r == 0 && h == 0) {
        add("📭 **今天还没有开始学习。**");
        add("每天坚持一点点，积少成多。打开 App 先复习 5 个词热热身吧！");
        add("");
    } else {
        add("### 📊 今日学习概览");
        add("| 指标 | 数值 |");
        add("|:-----|:-----|");
        // The comparison with yesterday appears only when yesterday had reviews.
        add(b > 0 ? "| 复习单词 | **" + n(r) + "** 个 （昨天 " + n(b) + " 个）|"
                  : "| 复习单词 | **" + n(r) + "** 个 |");
        const char* grade = d >= 90 ? "优秀 🌟" : d >= 80 ? "很好 👍" : d >= 70 ? "不错 👌" : d >= 50 ? "一般" : "偏低 📉";
        std::string trend;
        // The trend needs a change of more than 5 points either way; for example, 72 today against
        // 70 yesterday reads as level.
        if (b > 0) trend = d - k > 5 ? "📈 比昨天提升" : d - k < -5 ? "📉 比昨天下降" : "➡️ 与昨天持平";
        add("| 正确率 | **" + n(d) + "%** " + grade + " " + trend + "|");
        // Accuracy in tenths, rounded, fills the bar: 85% gives 8.5, which rounds to 9 squares.
        add("| " + bar(rounded(static_cast<double>(d) / 10), "🟩", "⬜") + " | |");
        add("| 新学单词 | **" + n(h) + "** 个 |");
        if (x > 0) add("| 错误单词 | " + n(x) + " 个（可去错题本巩固） |");
        add("| 连续学习 | **" + n(u) + "** 天 🔥 |");
        add("");
        if (active_days > 0) {
            // The average is per active day of the previous seven and does not include today.
            // Today counts as above or below it only past a margin of 5 reviews.
            const std::int64_t avg = rounded(static_cast<double>(week_reviews) / static_cast<double>(active_days));
            const char* cmp = r - avg > 5 ? "高于" : r - avg < -5 ? "低于" : "接近";
            add("本周平均每天复习 **" + n(avg) + "** 个词，正确率 **" + n(week_accuracy) + "%**。今日 " + cmp +
                " 平均水平。");
            // The trend lines need at least three stored days, and reverse iteration prints them
            // oldest first. A day at 0% shows a dash, the same as a day without reviews.
            if (week.size() >= 3) {
                add("\n近7天正确率趋势：");
                for (auto it = week.rbegin(); it != week.rend(); ++it) {
                    const std::string day = kWeekdays[weekday_of(it->date)];
                    add(it->accuracy == 0 ? day + " —"
                                          : day + " " + bar(rounded(static_cast<double>(it->accuracy) / 10), "▰", "▱") +
                                                " " + n(it->accuracy) + "%");
                }
            }
            add("");
        }
    }

    // The progress section appears only for a non-empty library.
    if (f > 0) {
        const std::int64_t e = percent(y, f);
        add("### 📈 总体进度");
        add("总词库 **" + n(f) + "** 个词，已掌握 **" + n(y) + "** 个（" + n(e) + "%）。");
        add(bar(rounded(static_cast<double>(e) / 10), "🟩", "⬜"));
        add("");
        // The pace is today's reviews divided by the streak, and the estimate divides the
        // unmastered words by it, rounding up. Example: 60 reviewed over a 3-day streak gives 20 a
        // day, and 450 words left then take 23 days. Estimates of 36500 days or more are left out.
        const std::int64_t pace = u > 0 && r > 0 ? rounded(static_cast<double>(r) / static_cast<double>(u)) : 0;
        if (pace > 0 && e < 100) {
            const std::int64_t days = (f - y + pace - 1) / pace;
            if (days > 0 && days < 36500) {
                add("按当前节奏，预计 **" + n(days) + "** 天后可完成全部词库学习。");
                add("");
            }
        }
    }

    std::vector<std::string> todo;
    if (g > 0) todo.push_back("- 🔴 **" + n(g) + "** 个词待复习");
    // When there are stubborn words, their count is shown inside the wrong-words line.
    if (m > 0) todo.push_back("- 🟡 **" + n(m) + "** 个错题待巩固" + (p > 0 ? "（含 " + n(p) + " 个顽固词）" : ""));
    if (!todo.empty()) {
        add("### 📋 待办事项");
        std::string joined;
        // The to-do lines are joined with single newlines into one entry, while all other entries
        // are separated by blank lines.
        for (const auto& t : todo) joined += (joined.empty() ? "" : "\n") + t;
        add(joined);
        add("");
    }

    if (p > 0) {
        add("### 🎯 顽固词攻克计划");
        add("你有 **" + n(p) + "** 个顽固词。建议策略：");
        add("1. **每天选 3-5 个** → 看详情页学习例句和助记");
        add("2. **用造句功能** → 每个顽固词造一个句子");
        add("3. **随身听模式** → 利用碎片时间反复听");
        add("");
    }

    if (u >= 3) {
        // Time is estimated at three seconds per review; for example, 1500 reviews make 4500
        // seconds, shown as 1 hour 15 minutes.
        const std::int64_t seconds = 3 * r, hours = seconds / 3600, minutes = seconds % 3600 / 60;
        const std::string time = hours > 0 ? n(hours) + "小时" + n(minutes) + "分钟" : n(minutes) + "分钟";
        add("### ⏰ 学习投入");
        add("本日学习投入约 **" + time + "**。");
        add(u >= 7 ? "已连续坚持 " + n(u) + " 天，自律带来自由！ 💪" : "已连续坚持 " + n(u) + " 天，开始形成习惯了！🎯");
        add("");
    }

    std::string tip;
    // The first matching case wins, checked in this order: no study, accuracy under 60, accuracy
    // under 80, due words left, no new words, a streak of 14 days or more, a streak of 7 or more,
    // and otherwise a steady note.
    if (r == 0 && h == 0)
        tip = "**💡 小贴士**：先学 10 个新词热身，再做一次复习，5 分钟就能完成。";
    else if (d < 60)
        tip = "**💡 小贴士**：正确率偏低，可以试试：① 看单词详情页的例句 ② 减少每次学习的词量 ③ 使用拼写模式巩固。";
    else if (d < 80)
        tip = "**💡 小贴士**：正确率还可以但还有提升空间。试试写词卡背面的中文，回想英文拼写。";
    else if (g > 0)
        tip = "**💡 小贴士**：优先完成待复习的词，再做新词。复习比学新词更重要。";
    else if (h == 0)
        tip = "**💡 小贴士**：今日复习已完成！试试 AI 阅读理解或对话练习来巩固。";
    else if (u >= 14)
        tip = "**💡 小贴士**：你已经坚持两周以上了！试试用阅读模式在语境中巩固词汇。";
    else if (u >= 7)
        tip = "**💡 小贴士**：你已经坚持了一周！好的习惯正在形成。试试对话练习提升口语。";
    else
        tip = "**💡 小贴士**：今日学习状态稳定。复习、新词、测试保持节奏。";
    if (p > 0) tip += "\n**📌 重点提醒**：" + n(p) + " 个顽固词建议每天处理 3-5 个，分散攻克。";
    add(tip);
    add("");

    // The index wraps modulo the count, so any value picks a quotation.
    add(std::string("> ✨ \"") + kQuotes[quote % kReportQuoteCount]);

    std::string text;
    // Entries are joined with a blank line between each pair, so an empty entry adds extra blank
    // space.
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n\n" : "") + lines[i];
    return text;
}

}  // namespace core
