/*
 * Tests the achievements operation called through History. It checks the level block derived from
 * the total_xp setting and the list of thirteen badges. The earned flag of each badge is computed
 * from the rows and key-value entries present at the moment of the call. Each case starts a new
 * History, so the flags reflect only what that case wrote.
 */
#include "core/progress/achievements.h"
#include "progress_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using core::json;
using testing_support::History;

TEST(Achievements, level_from_experience_points) {
    struct Case {
        const char* stored;  // total_xp; nullptr: unset
        int xp, level;
        const char* name;
        int next;
        double progress;
    };
    // The table implies thresholds of 100 for level 1, 250 for level 2, 8000 for level 8 and 12000
    // for the top level. Progress is the percentage of the way from the current threshold to the
    // next, so 150 XP gives 50/150 and 300 XP gives 50/250 = 20. At the top, next_level_xp stays
    // 12000 and progress stays 100, and a non-numeric value reads as 0 XP.
    const Case cases[] = {
        {nullptr, 0, 0, "新手", 100, 0},
        {"99", 99, 0, "新手", 100, 99},
        {"100", 100, 1, "学徒", 250, 0},
        {"150", 150, 1, "学徒", 250, 100.0 * 50 / 150},
        {"300", 300, 2, "进阶", 500, 20},
        {"5500", 5500, 7, "宗师", 8000, 0},
        {"11999", 11999, 8, "传奇", 12000, 99.975},
        {"12000", 12000, 9, "神话", 12000, 100},
        {"50000", 50000, 9, "神话", 12000, 100},
        {"lots", 0, 0, "新手", 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(unset)");
        History h;
        if (c.stored) h.setting("total_xp", c.stored);
        json a = h.call("achievements");
        EXPECT_EQ(a["xp"], c.xp);
        EXPECT_EQ(a["level"], c.level);
        EXPECT_EQ(a["level_name"], c.name);
        EXPECT_EQ(a["next_level_xp"], c.next);
        EXPECT_DOUBLE_EQ(a["progress"].get<double>(), c.progress);
        EXPECT_EQ(a["achievements"].size(), 13u);
    }
}

TEST(Achievements, earned_from_the_counters_of_the_moment) {
    struct Case {
        const char* name;
        std::function<void(History&)> setup;
        std::set<std::string> earned;
    };
    // Writes a row with 2 reviewed and 2 correct for each day from `from` to `to` days back, so a
    // `from` of 1 leaves today without a row.
    auto reviewed_days = [](History& h, int from, int to) {
        for (int k = from; k <= to; ++k) h.stats(-k, 2, 0, 2);
    };
    // The cases show that wrong_clean needs at least one word and no logged error, that streak
    // badges need a run including today, that first_review follows review_log rows rather than
    // review counts, and that the XP badges follow total_xp alone.
    const Case cases[] = {
        {"empty library", [](History&) {}, {}},
        {"words, no errors", [](History& h) { h.word(); }, {"first_import", "wrong_clean"}},
        {"words with an error",
         [](History& h) {
             h.word();
             h.call("logQuizError", json::array({1, "x", "w1"}));
         },
         {"first_import"}},
        {"streak of seven", [&](History& h) { reviewed_days(h, 0, 6); }, {"today_checkin", "streak_3", "streak_7"}},
        {"seven days but none today", [&](History& h) { reviewed_days(h, 1, 7); }, {}},
        {"streak of thirty",
         [&](History& h) { reviewed_days(h, 0, 29); },
         {"today_checkin", "streak_3", "streak_7", "streak_30"}},
        {"review logged",
         [](History& h) { h.store().run("INSERT INTO review_log (word_id, quality) VALUES (1, 2)"); },
         {"first_review"}},
        {"learned words",
         [](History& h) {
             for (int i = 0; i < 100; ++i) h.word("cet4", "2026-04-01", "review", 1);
         },
         {"first_import", "wrong_clean", "master_100"}},
        {"after a reset with 150 XP", [](History& h) { h.setting("total_xp", "150"); }, {"xp_100"}},
        {"quizzes and a perfect one",
         [](History& h) {
             // Session counts are keyed by day; positive counts earn first_quiz, while the case
             // with a count of zero earns nothing.
             h.kv.write("vocab_quiz_sessions", R"({"2026-01-01":2,"2026-02-01":1})");
             h.kv.write("vocab_perfect_quiz_count", "1");
             h.setting("total_xp", "1000");
         },
         {"first_quiz", "perfect_quiz", "xp_100", "xp_1000"}},
        {"unreadable quiz keys",
         [](History& h) {
             // Values that do not parse are treated as zero and earn nothing.
             h.kv.write("vocab_quiz_sessions", "not json");
             h.kv.write("vocab_perfect_quiz_count", "none");
         },
         {}},
        {"quiz counts of zero", [](History& h) { h.kv.write("vocab_quiz_sessions", R"({"2026-03-01":0})"); }, {}},
    };
    // The list must come back in exactly this order, whatever is earned.
    const char* order[] = {"first_import", "first_review", "first_quiz",   "today_checkin", "streak_3",
                           "streak_7",     "streak_30",    "perfect_quiz", "xp_100",        "xp_1000",
                           "master_100",   "master_500",   "wrong_clean"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        History h;
        c.setup(h);
        json list = h.call("achievements")["achievements"];
        ASSERT_EQ(list.size(), 13u);
        for (size_t i = 0; i < 13; ++i) {
            EXPECT_EQ(list[i]["id"], order[i]);
            EXPECT_EQ(list[i]["icon"], "");
            EXPECT_EQ(list[i]["earned"].get<bool>(), c.earned.count(order[i]) == 1) << order[i];
        }
    }
}

TEST(Achievements, record_texts) {
    History h;
    json a = h.call("achievements");
    EXPECT_EQ(a["achievements"][4].dump(),
              R"({"id":"streak_3","name":"初露锋芒","icon":"","desc":"连续学习 3 天","earned":false})");
    EXPECT_EQ(a["achievements"][12].dump(),
              R"({"id":"wrong_clean","name":"零失误","icon":"","desc":"没有错词记录","earned":false})");
    std::string keys;
    // The expected key order is not alphabetical, so the test relies on core::json keeping keys in
    // insertion order.
    for (const auto& [key, value] : a.items()) keys += key + " ";
    EXPECT_EQ(keys, "xp level level_name next_level_xp progress achievements ");
}
