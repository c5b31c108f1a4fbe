// Operations of the statistics, daily tasks, reminder and achievements.

#include "core/progress/achievements.h"
#include "core/progress/stats.h"
#include "core/store/args.h"
#include "core/store/core.h"

namespace core {

void register_progress_operations(OpRegistry& r) {
    r.add("getStatsData", [](Core& c, const json&) { return to_json(homeStats(c.store())); });
    r.add("getProgressData", [](Core& c, const json&) { return to_json(progressSummary(c.store())); });
    r.add("getProgressCalendar",
          [](Core& c, const json& a) { return getProgressCalendar(c.store(), arg_int(a, 0, 90)); });
    r.add("getProgressExtras", [](Core& c, const json&) { return getProgressExtras(c.store()); });
    r.add("getWeeklyTrends", [](Core& c, const json&) { return getWeeklyTrends(c.store()); });
    r.add("getLevelsData", [](Core& c, const json&) { return to_json(levelCounts(c.store())); });
    r.add("getDailyTasks", [](Core& c, const json&) { return getDailyTasks(c.store()); });
    r.add("checkNotifications", [](Core& c, const json&) { return checkNotifications(c.store()); });
    r.add("getAchievementsData", [](Core& c, const json&) { return getAchievementsData(c.store()); });
}

}  // namespace core
