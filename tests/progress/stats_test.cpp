/*
 * Tests the counters behind the home screen, progress pages, calendar, weekly windows, reminders
 * and daily tasks. Core functions are called directly and operations through History::call. Day
 * keys come from the process clock and the time zone. In Shanghai the key can lag the local date:
 * an instant at local 07:30 on 1 March still files under 28 February, while due checks compare
 * with local time. Each test starts a new History set, unless told otherwise, to 07:00 UTC on 1
 * March, and seeds daily_stats, words and reviews rows directly.
 */
#include "core/progress/stats.h"
#include "progress_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::json;
using testing_support::History;
using testing_support::ScopedTz;

namespace {

// Instants of the Shanghai tests: local 07:30 on 1 March is still 28 February by the day key.
constexpr const char* kShanghaiEarly = "2026-02-28T23:30:00Z";

// Returns the task with the given key, or a null json when no task has it.
json task(const json& tasks, const char* key) {
    for (const auto& t : tasks["tasks"])
        if (t["key"] == key) return t;
    return nullptr;
}

}  // namespace

TEST(Stats, empty_database) {
    History h;
    // With no rows at all, new_count is still 20, and dailyTasks already counts the wrong-words
    // task as done, so 1 of 122 target units gives 1 percent.
    EXPECT_EQ(h.call("stats").dump(),
              R"({"due_count":0,"new_count":20,"mastered_count":0,"total_count":0,"streak_days":0,)"
              R"("today_reviewed":0,"today_correct":0,"today_incorrect":0})");
    EXPECT_EQ(h.call("progress").dump(),
              R"({"daily_stats":[],"total_reviewed":0,"total_mastered":0,"current_streak":0,"longest_streak":0})");
    EXPECT_EQ(h.call("progressLevels"), json::array());
    EXPECT_EQ(h.call("weeklyTrends"), json::array());
    EXPECT_EQ(h.call("checkNotifications").dump(), R"({"due_today":0,"should_remind":false})");
    EXPECT_EQ(h.call("progressExtras").dump(),
              R"({"vocab_estimate":0,"total_words":0,"mastered":0,"this_week_reviewed":0,"this_week_new":0,)"
              R"("this_week_correct":0,"last_week_reviewed":0,"last_week_new":0,"avg_quality_7d":0})");
    // todayStats gives an empty date and zero counters when today has no row.
    const core::DailyStats today = core::todayStats(h.store());
    EXPECT_EQ(today.date, "");
    EXPECT_EQ(
        (std::vector<std::int64_t>{today.reviewed, today.new_words, today.correct, today.incorrect, today.xp_gained}),
        std::vector<std::int64_t>(5, 0));

    json calendar = h.call("progressCalendar");
    ASSERT_EQ(calendar.size(), 90u);
    // The 90 days end today, so the first is 89 days back: 30 days of December, 31 of January and
    // 28 of February.
    EXPECT_EQ(calendar.front().dump(), R"({"date":"2025-12-02","reviewed":0,"correct":0,"pct":0})");
    EXPECT_EQ(calendar.back()["date"], "2026-03-01");

    json tasks = h.call("dailyTasks");
    EXPECT_EQ(tasks.dump(),
              R"({"date":"2026-03-01","completed":1,"total":4,"percent":1,"checked_in":true,"perfect_checkin":false,)"
              R"("streak_days":0,"tasks":[)"
              R"({"key":"new_words","title":"学习新词","done":0,"target":20,"href":"/learn","unit":"词"},)"
              R"({"key":"reviews","title":"完成复习","done":0,"target":100,"href":"/review-mms","unit":"词"},)"
              R"({"key":"quiz","title":"完成测验","done":0,"target":1,"href":"/quiz","unit":"次"},)"
              R"({"key":"wrong_words","title":"处理错题","done":1,"target":1,"href":"/wrong-words","unit":"完成"}]})");
}

TEST(Stats, no_open_database_gives_zeros) {
    testing_support::CoreFixture f;  // never opened
    core::Store& s = f.core->store();
    // ensureDb is never called, yet these functions return zero or empty results instead of
    // throwing.
    EXPECT_EQ(core::currentStreak(s), 0);
    EXPECT_EQ(core::scopedWordCount(s), 0);
    EXPECT_EQ(core::homeStats(s).due_count, 0);
    EXPECT_TRUE(core::levelCounts(s).empty());
    EXPECT_EQ(core::progressSummary(s).total_reviewed, 0);
}

TEST(Streak, counts_consecutive_days_ending_today) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> days;  // (offset from today, reviewed)
        int streak;
    };
    // A streak counts back from today while each day has a row with reviews above zero. A missing
    // day, a row with zero reviews, or no review today ends it, and in these cases the longest
    // streak equals the current one.
    const Case cases[] = {
        {"nothing", {}, 0},
        {"yesterday only", {{-1, 4}}, 0},
        {"yesterday and today", {{-1, 4}, {0, 1}}, 2},
        {"today only", {{0, 1}}, 1},
        {"gap breaks the run", {{0, 1}, {-1, 1}, {-3, 5}}, 2},
        {"row without reviews today", {{0, 0}, {-1, 3}}, 0},
        {"row without reviews in the run", {{0, 2}, {-1, 0}, {-2, 3}}, 1},
        {"across a month end", {{0, 1}, {-1, 1}, {-2, 1}, {-3, 1}}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        for (auto [offset, reviewed] : c.days) h.stats(offset, reviewed, 0, reviewed);
        EXPECT_EQ(core::currentStreak(h.store()), c.streak);
        json p = h.call("progress");
        EXPECT_EQ(p["current_streak"], c.streak);
        EXPECT_EQ(p["longest_streak"], c.streak);
        EXPECT_EQ(h.call("stats")["streak_days"], c.streak);
    }
}

TEST(Streak, shanghai_early_morning_reviews_count_for_the_previous_evening) {
    ScopedTz tz("Asia/Shanghai");
    History h("2026-02-27T12:00:00Z");  // local 20:00 on 27 February
    std::int64_t a = h.word(), b = h.word(), c = h.word(), d = h.word();
    h.call("advancedReview", json::array({a, "familiar"}));

    core::process_clock().set_fixed(core::parse_iso_instant("2026-02-28T12:00:00Z"));  // local 20:00 on 28th
    h.call("advancedReview", json::array({b, "familiar"}));
    core::process_clock().set_fixed(core::parse_iso_instant(kShanghaiEarly));  // local 07:30 on 1 March
    h.call("advancedReview", json::array({c, "forget"}));
    // The reviews at local 20:00 on the 27th, 20:00 on the 28th and 07:30 on 1 March fall on two
    // day keys, 27 and 28 February. Today therefore holds two reviews and the streak is two, and
    // the 28th shows one of two correct because c was forgotten.
    EXPECT_EQ(h.call("stats")["today_reviewed"], 2);
    EXPECT_EQ(h.call("stats")["streak_days"], 2);
    json cal = h.call("progressCalendar", json::array({2}));
    EXPECT_EQ(cal.dump(), R"([{"date":"2026-02-27","reviewed":1,"correct":1,"pct":100},)"
                          R"({"date":"2026-02-28","reviewed":2,"correct":1,"pct":50}])");

    core::process_clock().set_fixed(core::parse_iso_instant("2026-03-01T00:30:00Z"));  // local 08:30: a new day
    // Once the day key moves to 1 March, the streak is 0 until a review is made that day; after
    // one it counts 3 days.
    EXPECT_EQ(h.call("stats")["streak_days"], 0);
    h.call("advancedReview", json::array({d, "familiar"}));
    EXPECT_EQ(h.call("stats")["streak_days"], 3);
    EXPECT_EQ(h.call("progressCalendar", json::array({1}))[0]["date"], "2026-03-01");
}

TEST(Calendar, days_oldest_first_with_percentages) {
    History h;
    h.stats(0, 3, 1, 2);
    h.stats(-1, 0, 0, 0);
    h.stats(-3, 7, 0, 7);  // outside a three-day window
    struct Case {
        json args;
        size_t size;
        std::string last;
    };
    // The day count may be a numeric string. Zero or a negative value gives an empty calendar,
    // unreadable text falls back to 90 days, and a huge value is capped at 36500. Percentages
    // round, so 2 of 3 gives 67.
    const Case cases[] = {
        {json::array({3}), 3, R"({"date":"2026-03-01","reviewed":3,"correct":2,"pct":67})"},
        {json::array({"7"}), 7, R"({"date":"2026-03-01","reviewed":3,"correct":2,"pct":67})"},
        {json::array({0}), 0, ""},
        {json::array({-4}), 0, ""},
        {json::array({"many"}), 90, R"({"date":"2026-03-01","reviewed":3,"correct":2,"pct":67})"},
        {json::array({1000000000}), 36500, R"({"date":"2026-03-01","reviewed":3,"correct":2,"pct":67})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        json cal = h.call("progressCalendar", c.args);
        ASSERT_EQ(cal.size(), c.size);
        if (c.size) {
            EXPECT_EQ(cal.back().dump(), c.last);
        }
    }
    EXPECT_EQ(h.call("progressCalendar", json::array({3})).dump(),
              R"([{"date":"2026-02-27","reviewed":0,"correct":0,"pct":0},)"
              R"({"date":"2026-02-28","reviewed":0,"correct":0,"pct":0},)"
              R"({"date":"2026-03-01","reviewed":3,"correct":2,"pct":67}])");
    // Widening to four days brings in the row three days back.
    EXPECT_EQ(h.call("progressCalendar", json::array({4}))[0]["reviewed"], 7);
}

TEST(WeekWindows, this_week_holds_eight_day_keys_and_last_week_seven) {
    // Day k back reviews 2^k words, so each sum names exactly the days it covers.
    for (const char* tz : {"UTC", "Asia/Shanghai"}) {
        SCOPED_TRACE(tz);
        ScopedTz zone(tz);
        History h(kShanghaiEarly);
        // Day k gets 2^k reviews and k new words, and only even days have correct answers, so each
        // sum names the days it covers. 255 is 2^0 to 2^7, eight day keys, and 32512 is 2^8 to
        // 2^14, seven more. Both zones use the same instant, whose day key is 28 February in each.
        for (int k = 0; k <= 15; ++k) h.stats(-k, std::int64_t(1) << k, k, k % 2 ? 0 : std::int64_t(1) << k);
        json e = h.call("progressExtras");
        EXPECT_EQ(e["this_week_reviewed"], 255);  // days 0-7
        EXPECT_EQ(e["this_week_new"], 28);        // 0+1+...+7
        EXPECT_EQ(e["this_week_correct"], 1 + 4 + 16 + 64);
        EXPECT_EQ(e["last_week_reviewed"], 32512);  // days 8-14
        EXPECT_EQ(e["last_week_new"], 77);          // 8+...+14

        json trends = h.call("weeklyTrends");
        ASSERT_EQ(trends.size(), 8u);
        EXPECT_EQ(trends.front()["date"], "2026-02-21");
        EXPECT_EQ(trends.back().dump(), R"({"date":"2026-02-28","reviewed":1,"new_words":0,"correct_pct":100})");
        // trends[6] is one day back, an odd day, so it has no correct answers and 0 percent.
        EXPECT_EQ(trends[6]["correct_pct"], 0);
    }
}

TEST(WeekWindows, trends_round_and_skip_missing_days) {
    History h;
    h.stats(0, 3, 2, 2);
    h.stats(-2, 0, 0, 0);
    h.stats(-8, 5, 0, 5);
    // The day one back has no row and is skipped, while the day two back has a zero row and is
    // listed at 0%. The row eight days back lies outside the eight-day window, and 2 of 3 rounds
    // to 67.
    EXPECT_EQ(h.call("weeklyTrends").dump(), R"([{"date":"2026-02-27","reviewed":0,"new_words":0,"correct_pct":0},)"
                                             R"({"date":"2026-03-01","reviewed":3,"new_words":2,"correct_pct":67}])");
}

TEST(Stats, due_counts_follow_the_due_condition_and_scope) {
    ScopedTz tz("Asia/Shanghai");
    History h(kShanghaiEarly);  // local 2026-03-01 07:30, day key 2026-02-28
    struct Case {
        const char* level;
        const char* next_review;
        const char* phase;
        int blocked;
        bool due;
    };
    // A word is due when its phase is review or learning, it is not blocked, and next_review is at
    // or before local now to the minute. A bare date compares as local midnight. Mastered or
    // suspended words are not due, nor is a new word without a schedule.
    const Case cases[] = {
        {"cet4", "2026-02-20", "review", 0, true},
        {"cet4", "2026-03-01", "review", 0, true},          // local midnight has passed
        {"cet4", "2026-03-01 07:30", "learning", 0, true},  // this very minute
        {"cet4", "2026-03-01 07:31", "learning", 0, false},
        {"cet4", "2026-03-02", "review", 0, false},
        {"cet4", "2020-01-01", "mastered", 0, false},
        {"cet4", "2020-01-01", "suspended", 0, false},
        {"cet4", "2020-01-01", "review", 1, false},
        {"cet4", nullptr, "new", 0, false},
    };
    int due = 0;
    for (const auto& c : cases) {
        h.word(c.level, c.next_review, c.phase, 0, c.blocked);
        due += c.due;
    }
    std::int64_t outside = h.word("cet6", "2026-02-01");
    std::int64_t orphan = h.word("cet4", "2026-02-01");
    // The orphan keeps its reviews row while its words row is removed.
    h.store().run("DELETE FROM words WHERE id = ?", {orphan});
    h.setting("study_level", "cet4");

    EXPECT_EQ(h.call("stats")["due_count"], due);
    // checkNotifications counts due review rows in every level, including the one whose word is
    // gone. stats counts only in-scope words that still exist, and with no scope the cet6 word
    // joins but the orphan stays out.
    EXPECT_EQ(h.call("checkNotifications").dump(),
              json({{"due_today", due + 2}, {"should_remind", true}}).dump());  // outside scope and orphan count too
    h.setting("study_level", "");
    EXPECT_EQ(h.call("stats")["due_count"], due + 1);
    (void)outside;

    h.stats(0, 1, 0, 1);  // something reviewed today: no reminder
    // A daily_stats row with reviews today turns the reminder off even though words are still due.
    EXPECT_EQ(h.call("checkNotifications")["should_remind"], false);
}

TEST(Stats, counts_of_words_learned_and_levels) {
    History h;
    // The first three cet4 words are learned and scheduled; the other seven are new.
    for (int i = 0; i < 10; ++i) h.word("cet4", i < 3 ? "2026-03-10" : nullptr, "review", i < 3);
    for (int i = 0; i < 5; ++i) h.word("cet6", "2026-03-10", "review", 1);
    h.store().run("INSERT INTO review_log (word_id, quality) VALUES (1, 2), (2, 3)");

    json levels = h.call("levelMastery");
    EXPECT_EQ(levels.dump(), R"([{"level":"cet4","count":10,"total":10,"mastered":3},)"
                             R"({"level":"cet6","count":5,"total":5,"mastered":5}])");
    EXPECT_EQ(h.call("progressLevels"), levels);

    struct Case {
        const char* scope;
        int total, mastered, estimate;
    };
    // The estimate is the mastered words plus 30% of the other words in scope, rounded: all levels
    // give 8 + round(7 × 0.3) = 10. Levels in study_level are split on commas with spaces trimmed.
    const Case cases[] = {
        {"", 15, 8, 10},     // 8 + round(7 * 0.3)
        {"cet4", 10, 3, 5},  // 3 + round(2.1)
        {" cet6 , cet4", 15, 8, 10},
        {"cet6", 5, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        h.setting("study_level", c.scope);
        json s = h.call("stats"), e = h.call("progressExtras");
        EXPECT_EQ(s["total_count"], c.total);
        EXPECT_EQ(s["mastered_count"], c.mastered);
        EXPECT_EQ(e["total_words"], c.total);
        EXPECT_EQ(e["mastered"], c.mastered);
        EXPECT_EQ(e["vocab_estimate"], c.estimate);
        json p = h.call("progress");
        EXPECT_EQ(p["total_mastered"], 8);  // never scoped
        EXPECT_EQ(p["total_reviewed"], 2);
    }
    // Halves round up: 5 unlearned words in scope give 1.5 known.
    for (int i = 0; i < 5; ++i) h.word("cet6");
    EXPECT_EQ(h.call("progressExtras")["vocab_estimate"], 5 + 2);
}

TEST(Stats, progress_summary_lists_the_thirty_newest_rows) {
    History h;
    // Rows fall on every other day with reviewed k + 1, so the list runs newest first, and the gap
    // after today keeps the current streak at 1.
    for (int k = 0; k < 40; k += 1) h.stats(-2 * k, k + 1, 0, k);
    json p = h.call("progress");
    ASSERT_EQ(p["daily_stats"].size(), 30u);
    EXPECT_EQ(p["daily_stats"][0].dump(), R"({"date":"2026-03-01","reviewed":1,"correct":0})");
    EXPECT_EQ(p["daily_stats"][29]["reviewed"], 30);
    EXPECT_EQ(p["current_streak"], 1);
}

TEST(DailyTasks, targets_and_completion) {
    struct Case {
        const char* name;
        int due;                         // words due now
        int reviewed, new_words;         // today's counters
        const char* daily_new_words;     // nullptr: unset
        const char* daily_review_limit;  // nullptr: unset
        const char* quiz_sessions;       // nullptr: key absent
        int wrong_words;                 // distinct words in spelling_errors
        std::vector<int> done, target;   // per task in order
        int completed, percent;
        const char* wrong_unit;
    };
    // New-word progress is capped at its target, and review progress is today's reviewed minus
    // today's new words. The review target is the number due capped by the limit, or the limit
    // itself when nothing is due. Zero or unreadable settings fall back to 20 and 100, and
    // negative ones become 1. Only today's quiz entry counts, once. The wrong-words task is done
    // only when no errors exist, and otherwise its unit shows the count.
    const Case cases[] = {
        {"nothing due, 30 reviews",
         0,
         30,
         0,
         nullptr,
         nullptr,
         nullptr,
         0,
         {0, 30, 0, 1},
         {20, 100, 1, 1},
         1,
         25,
         "完成"},
        {"12 due", 12, 0, 0, nullptr, nullptr, nullptr, 0, {0, 0, 0, 1}, {20, 12, 1, 1}, 1, 3, "完成"},
        {"5 of 12 reviewed", 7, 5, 0, nullptr, nullptr, nullptr, 0, {0, 5, 0, 1}, {20, 7, 1, 1}, 1, 21, "完成"},
        {"due above the limit", 150, 0, 0, nullptr, nullptr, nullptr, 0, {0, 0, 0, 1}, {20, 100, 1, 1}, 1, 1, "完成"},
        {"new words beyond the target",
         0,
         30,
         25,
         nullptr,
         "10",
         nullptr,
         0,
         {20, 5, 0, 1},
         {20, 10, 1, 1},
         2,
         81,
         "完成"},
        {"zero settings fall back", 0, 0, 0, "0", "0", nullptr, 0, {0, 0, 0, 1}, {20, 100, 1, 1}, 1, 1, "完成"},
        {"non-numeric settings fall back",
         0,
         0,
         0,
         "many",
         "x",
         nullptr,
         0,
         {0, 0, 0, 1},
         {20, 100, 1, 1},
         1,
         1,
         "完成"},
        {"negative settings", 0, 0, 0, "-3", "-5", nullptr, 0, {0, 0, 0, 1}, {1, 1, 1, 1}, 1, 25, "完成"},
        {"quiz today",
         0,
         0,
         0,
         nullptr,
         nullptr,
         R"({"2026-03-01":2,"2026-02-28":1})",
         0,
         {0, 0, 1, 1},
         {20, 100, 1, 1},
         2,
         2,
         "完成"},
        {"quiz only yesterday",
         0,
         0,
         0,
         nullptr,
         nullptr,
         R"({"2026-02-28":3})",
         0,
         {0, 0, 0, 1},
         {20, 100, 1, 1},
         1,
         1,
         "完成"},
        {"unreadable quiz counts",
         0,
         0,
         0,
         nullptr,
         nullptr,
         "{not json",
         0,
         {0, 0, 0, 1},
         {20, 100, 1, 1},
         1,
         1,
         "完成"},
        {"wrong words logged", 0, 0, 0, nullptr, nullptr, nullptr, 3, {0, 0, 0, 0}, {20, 100, 1, 1}, 0, 0, "3 个"},
        {"all done", 2, 7, 5, "5", nullptr, R"({"2026-03-01":1})", 0, {5, 2, 1, 1}, {5, 2, 1, 1}, 4, 100, "完成"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        // Each word scheduled here is already overdue, so exactly c.due words are due.
        for (int i = 0; i < c.due; ++i) h.word("cet4", "2026-02-01");
        // Two error rows per word make the expected count a count of distinct words.
        for (int i = 0; i < c.wrong_words; ++i)
            h.store().run(
                "INSERT INTO spelling_errors (word_id, user_input, correct_word, error_type) "
                "VALUES (?, 'x', 'y', 'quiz'), (?, 'x', 'y', 'quiz')",
                {std::int64_t(i + 1), std::int64_t(i + 1)});
        if (c.reviewed) h.stats(0, c.reviewed, c.new_words, c.reviewed);
        if (c.daily_new_words) h.setting("daily_new_words", c.daily_new_words);
        if (c.daily_review_limit) h.setting("daily_review_limit", c.daily_review_limit);
        if (c.quiz_sessions) h.kv.write("vocab_quiz_sessions", c.quiz_sessions);

        json t = h.call("dailyTasks");
        const char* keys[] = {"new_words", "reviews", "quiz", "wrong_words"};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(keys[i]);
            json one = task(t, keys[i]);
            EXPECT_EQ(one["done"], c.done[i]);
            EXPECT_EQ(one["target"], c.target[i]);
        }
        EXPECT_EQ(task(t, "wrong_words")["unit"], c.wrong_unit);
        EXPECT_EQ(t["completed"], c.completed);
        // percent rounds the sum of each task's done, capped at its target, over the sum of
        // targets; 5 of 12 reviewed gives (0+5+0+1)/(20+7+1+1) = 6/29, so 21%.
        EXPECT_EQ(t["percent"], c.percent);
        EXPECT_EQ(t["perfect_checkin"], c.completed == 4);
        int sum = 0;
        for (int i = 0; i < 4; ++i) sum += std::min(c.done[i], c.target[i]);
        EXPECT_EQ(t["checked_in"], sum > 0);
        // Today's row is written only when something was reviewed, and its presence makes the
        // streak 1.
        EXPECT_EQ(t["streak_days"], c.reviewed > 0 ? 1 : 0);
    }
}
