// Operations of the statistics, daily tasks, reminder and achievements.

#include "core/ops/handlers.h"
#include "core/progress/achievements.h"
#include "core/progress/stats.h"

namespace core::ops {

json getStatsData(Core& c) { return to_json(homeStats(c.store())); }
json getProgressData(Core& c) { return to_json(progressSummary(c.store())); }
json getProgressCalendar(Core& c, const args::getProgressCalendar& a) {
    return core::getProgressCalendar(c.store(), a.days);
}
json getProgressExtras(Core& c) { return core::getProgressExtras(c.store()); }
json getWeeklyTrends(Core& c) { return core::getWeeklyTrends(c.store()); }
json getLevelsData(Core& c) { return to_json(levelCounts(c.store())); }
json getDailyTasks(Core& c) { return core::getDailyTasks(c.store()); }
json checkNotifications(Core& c) { return core::checkNotifications(c.store()); }
json getAchievementsData(Core& c) { return core::getAchievementsData(c.store()); }

}  // namespace core::ops
