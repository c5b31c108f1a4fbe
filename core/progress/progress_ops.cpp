// Operations of the statistics, daily tasks, reminder and achievements.

#include "core/progress/achievements.h"
#include "core/progress/analysis.h"
#include "core/progress/report.h"
#include "core/progress/stats.h"
#include "core/runtime/handlers.h"

#include <random>

namespace core::ops {

// Each handler below takes the Core's store and passes the work to the matching core function. It
// then converts the result to the record or JSON the caller receives. None of them holds state of
// its own.
rec::HomeStats getStatsData(Core& c) { return record_of(homeStats(c.store())); }
rec::ProgressSummary getProgressData(Core& c) { return record_of(progressSummary(c.store())); }
json getProgressCalendar(Core& c, const args::getProgressCalendar& a) {
    return core::getProgressCalendar(c.store(), a.days);
}
json getProgressExtras(Core& c) { return core::getProgressExtras(c.store()); }
json getWeeklyTrends(Core& c) { return core::getWeeklyTrends(c.store()); }
std::vector<rec::LevelCount> getLevelsData(Core& c) { return record_of(levelCounts(c.store())); }
json getDailyTasks(Core& c) { return core::getDailyTasks(c.store()); }
rec::NotificationCheck checkNotifications(Core& c) { return core::checkNotifications(c.store()); }
json getAchievementsData(Core& c) { return core::getAchievementsData(c.store()); }

json getLearningReport(Core& c) { return to_json(learningReport(c.store())); }
// The mark is written first, and the whole learning report is rebuilt afterwards, so the returned
// report already reflects it. The date sent back is today's day key, which is the key the marks
// are stored under. An exception from the write in markPlanItem leaves this handler before the
// reply is built.
json updatePlanItemStatus(Core& c, const args::updatePlanItemStatus& a) {
    const PlanMarks marks = markPlanItem(c.store(), a.item, a.status);
    return {{"success", true},
            {"date", c.store().clock().day_key()},
            {"items", to_json(marks)},
            {"report", to_json(learningReport(c.store()))}};
}
// Removes today's marks and returns the report recomputed without them, so every plan item falls
// back to its automatic status.
json clearPlanItemStatuses(Core& c) {
    clearPlanMarks(c.store());
    return {{"success", true}, {"report", to_json(learningReport(c.store()))}};
}
rec::DailyReport generateDailyReport(Core& c) {
    // Asks the core's random source for an index between 0 and kReportQuoteCount - 1.
    // dailyReportText reduces the index modulo the count anyway, so any value maps to a valid
    // quotation.
    const auto quote = static_cast<std::size_t>(c.rng().between(0, static_cast<std::int64_t>(kReportQuoteCount) - 1));
    return {dailyReportText(c.store(), quote)};
}
rec::ForgettingCurve getForgettingCurve(Core& c) { return record_of(forgettingCurve(c.store())); }
rec::PressureForecast getPressureForecast(Core& c, const args::getPressureForecast& a) {
    return record_of(pressureForecast(c.store(), a.days));
}
rec::TrendPrediction getPredictTrends(Core& c) { return record_of(predictTrends(c.store())); }

}  // namespace core::ops
