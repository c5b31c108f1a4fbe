/*
 * Tests the Markdown daily report built by core::dailyReportText and the operation that wraps it.
 * It also tests the plan-item marks that learningReport summarises. History fixes the clock and
 * ScopedTz fixes the zone, which together decide the greeting and the date line. Rows written
 * through History::stats supply the counters.
 */
#include "core/progress/report.h"
#include "progress_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::History;
using testing_support::ScopedTz;

namespace {

// Joins the expected parts with a blank line between each, so an empty part yields four newlines
// in a row: {"a", "", "b"} gives a, two newlines, nothing, two newlines, b.
std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n\n" : "") + lines[i];
    return out;
}

}  // namespace

TEST(DailyReport, nothing_studied_yet_in_shanghai_afternoon) {
    ScopedTz tz("Asia/Shanghai");
    History h;  // 07:00 UTC is 15:00 in Shanghai
    EXPECT_EQ(core::dailyReportText(h.store(), 0),
              joined({"## 下午好！📅 2026年3月1日 星期日", "", "📭 **今天还没有开始学习。**",
                      "每天坚持一点点，积少成多。打开 App 先复习 5 个词热热身吧！", "",
                      "**💡 小贴士**：先学 10 个新词热身，再做一次复习，5 分钟就能完成。", "",
                      "> ✨ \"千里之行，始于足下。\"—— 老子"}));
}

TEST(DailyReport, a_studied_day_with_its_week) {
    ScopedTz tz("UTC");
    History h;
    for (int i = 0; i < 10; ++i) h.word();
    // Today has 18 of 20 correct (90%, nine of ten squares) against 5 of 10 yesterday. The run of
    // reviewed days is 3 because the row three days back has no reviews. The week line matches
    // averaging the three days with reviews: 60/3 = 20 words and 53/60 = 88%.
    h.stats(0, 20, 5, 18);
    h.stats(-1, 10, 0, 5);
    h.stats(-2, 30, 0, 30);
    h.stats(-3, 0, 0, 0);
    EXPECT_EQ(core::dailyReportText(h.store(), 10),
              joined({"## 早上好！📅 2026年3月1日 星期日",
                      "",
                      "### 📊 今日学习概览",
                      "| 指标 | 数值 |",
                      "|:-----|:-----|",
                      "| 复习单词 | **20** 个 （昨天 10 个）|",
                      "| 正确率 | **90%** 优秀 🌟 📈 比昨天提升|",
                      "| 🟩🟩🟩🟩🟩🟩🟩🟩🟩⬜ | |",
                      "| 新学单词 | **5** 个 |",
                      "| 错误单词 | 2 个（可去错题本巩固） |",
                      "| 连续学习 | **3** 天 🔥 |",
                      "",
                      "本周平均每天复习 **20** 个词，正确率 **88%**。今日 接近 平均水平。",
                      "\n近7天正确率趋势：",
                      "四 —",
                      "五 ▰▰▰▰▰▰▰▰▰▰ 100%",
                      "六 ▰▰▰▰▰▱▱▱▱▱ 50%",
                      "",
                      "### 📈 总体进度",
                      "总词库 **10** 个词，已掌握 **0** 个（0%）。",
                      "⬜⬜⬜⬜⬜⬜⬜⬜⬜⬜",
                      "",
                      "按当前节奏，预计 **2** 天后可完成全部词库学习。",
                      "",
                      "### ⏰ 学习投入",
                      "本日学习投入约 **1分钟**。",
                      "已连续坚持 3 天，开始形成习惯了！🎯",
                      "",
                      "**💡 小贴士**：今日学习状态稳定。复习、新词、测试保持节奏。",
                      "",
                      "> ✨ \"Learning is a treasure that will follow its owner everywhere.\" — Chinese Proverb"}));
}

TEST(DailyReport, trend_lines_need_three_rows_and_wrong_words_make_a_todo) {
    ScopedTz tz("UTC");
    History h;
    h.word();
    h.stats(0, 4, 0, 2);
    h.stats(-1, 4, 0, 4);
    h.stats(-2, 4, 0, 4);
    h.call("logQuizError", {1, "wx", "w1"});
    // With rows only for today and the two days before, the trend lines stay out, and a row five
    // days back later brings them in. Today's 2 of 4 is 50%, down from yesterday's 100%, and the
    // one logged quiz error becomes a to-do line.
    const std::string two_rows = core::dailyReportText(h.store(), 2);
    EXPECT_EQ(two_rows.find("近7天正确率趋势"), std::string::npos);
    EXPECT_NE(two_rows.find("| 正确率 | **50%** 一般 📉 比昨天下降|"), std::string::npos);
    EXPECT_NE(two_rows.find("### 📋 待办事项\n\n- 🟡 **1** 个错题待巩固"), std::string::npos);
    EXPECT_NE(two_rows.find("**💡 小贴士**：正确率偏低"), std::string::npos);
    EXPECT_NE(two_rows.find("> ✨ \"Practice makes perfect.\""), std::string::npos);
    h.stats(-5, 4, 0, 4);
    EXPECT_NE(core::dailyReportText(h.store(), 2).find("近7天正确率趋势"), std::string::npos);
}

TEST(DailyReport, operation_answers_with_one_of_the_quotations) {
    History h;
    const std::string text = h.call("dailyReport")["report"];
    // rfind from position 0 only checks a prefix, so the report must start with a heading.
    EXPECT_EQ(text.rfind("## ", 0), 0u);
    EXPECT_NE(text.find("\n\n> ✨ \""), std::string::npos);
}

TEST(PlanMarks, a_failed_write_is_an_error_and_the_history_write_is_skipped) {
    History h;
    auto& kv = h.kv;
    kv.fail_writes(true);
    EXPECT_THROW(h.call("updatePlanItemStatus", {"quiz", "completed"}), std::exception);
    kv.fail_writes(false);
    h.call("updatePlanItemStatus", {"quiz", "completed"});
    h.call("updatePlanItemStatus", {"new", "completed"});
    kv.fail_writes(true);
    // The report itself still answers; only the perfect-day entry is not recorded.
    EXPECT_EQ(h.call("learningReport")["plan_summary"]["perfect"], true);
    kv.fail_writes(false);
}

TEST(PlanMarks, unreadable_state_and_history_count_as_empty) {
    History h;
    // Each text is written to both the plan state and the history keys. It is either not JSON, not
    // an object, or an object whose items are not a map of statuses, and every one must read as no
    // completed items and no streak.
    for (const char* text : {"not json", "[1, 2]", R"({"date": "2026-03-01", "items": ["quiz"]})",
                             R"({"date": "2026-03-01", "items": {"quiz": "bogus", "new": 3}})"}) {
        h.store().kv().write(core::kPlanStateKey, text);
        h.store().kv().write(core::kPlanHistoryKey, text);
        const core::json report = h.call("learningReport");
        EXPECT_EQ(report["plan_summary"]["completed"], 0) << text;
        EXPECT_EQ(report["plan_summary"]["streak_days"], 0) << text;
    }
}
