#pragma once
// The learning report (today's counters, tomorrow's review pressure, the library, the day's
// study plan with the learner's marks and a history of perfect plan days) and the daily
// report, a short Markdown text written from the same counters. Both are computed on demand;
// the plan's marks and history live in the key-value store under the keys below.

#include "core/runtime/records.h"
#include "core/store/store.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Today's plan marks: {date, items: {key: status}, updated_at}; ignored on any other day.
inline constexpr const char* kPlanStateKey = "vocab_daily_plan_state";
// Perfect plan days: {day key: {date, perfect, completed, total, updated_at}}.
inline constexpr const char* kPlanHistoryKey = "vocab_daily_plan_history";

struct PlanItem {
    std::string key, title, desc, href;
    std::int64_t count = 0;
    bool done = false;
    std::int64_t priority = 0;
    std::string tone;
    std::string status = "active";
    std::string manual_status;  // the learner's mark, empty without one
};

struct PlanAchievement {
    std::string key, title;
    bool earned = false;
};

struct PlanSummary {
    std::int64_t total = 0, completed = 0, skipped = 0, postponed = 0, active = 0, auto_completed = 0, percent = 0;
    bool perfect = false;
    std::int64_t streak_days = 0;
    std::vector<PlanAchievement> achievements;
    std::string message;
};

struct ReportAction {
    std::string title, desc, href, tone;
};

struct LearningReport {
    std::string date;
    std::int64_t reviewed = 0, correct = 0, incorrect = 0, accuracy = 0, new_words = 0, streak_days = 0;
    std::int64_t tomorrow_due = 0, overdue = 0, review_limit = 0, pressure_percent = 0;
    std::string pressure_level;
    std::int64_t total = 0, mastered = 0, due_now = 0, wrong_words = 0, stubborn_words = 0;
    json algorithms;                         // the scheduler comparison, keyed by scheduler
    std::vector<rec::DueEntry> due_preview;  // the first due-queue entries
    std::vector<PlanItem> plan;
    PlanSummary summary;
    std::optional<PlanItem> next_step;
    std::vector<std::string> suggestions;
    std::vector<ReportAction> actions;
};

json to_json(const PlanItem& item);
json to_json(const LearningReport& report);

// Computes the report and records today in the plan history (a perfect day gains its entry,
// any other day loses it); the history write is skipped when the key-value store fails.
LearningReport learningReport(Store& store);

// Today's marks: plan item key to "completed", "skipped" or "postponed".
using PlanMarks = std::map<std::string, std::string>;
PlanMarks planMarks(Store& store);
// Sets (or with "active" or an unknown status, removes) the mark of `item` for today and
// returns today's marks. A failed write is an error: the mark would otherwise look saved.
PlanMarks markPlanItem(Store& store, const std::string& item, const std::string& status);
void clearPlanMarks(Store& store);
json to_json(const PlanMarks& marks);

// The closing quotations of the daily report.
inline constexpr std::size_t kReportQuoteCount = 11;
// The daily report text, closing with quotation `quote` (modulo the count).
std::string dailyReportText(Store& store, std::size_t quote);

}  // namespace core
