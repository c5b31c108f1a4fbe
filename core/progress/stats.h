#pragma once
// Statistics over the learner's history: today's counters, the study streak, the home and
// progress figures, the calendar and week windows, word-list counts and the daily tasks.
// Everything only reads and recomputes on every call. "Today" is the day key (UTC date);
// only the due condition and the calendar's lower bound use local time.

#include "core/runtime/records.h"
#include "core/store/store.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct HomeStats {
    std::int64_t due_count = 0;
    std::int64_t new_count = 0;
    std::int64_t mastered_count = 0;
    std::int64_t total_count = 0;
    std::int64_t streak_days = 0;
    std::int64_t today_reviewed = 0;
    std::int64_t today_correct = 0;
    std::int64_t today_incorrect = 0;
};

struct DayCount {
    std::string date;
    std::int64_t reviewed = 0;
    std::int64_t correct = 0;
};

struct ProgressSummary {
    std::vector<DayCount> daily_stats;  // the 30 most recent rows, newest first
    std::int64_t total_reviewed = 0;
    std::int64_t total_mastered = 0;
    std::int64_t current_streak = 0;
    std::int64_t longest_streak = 0;  // the current run, as the screens expect
};

struct LevelCount {
    json level;  // the stored `words.level`, null kept as null
    std::int64_t count = 0;
    std::int64_t mastered = 0;  // words of the level whose review state is learned
};

// The records the home and progress screens read.
rec::HomeStats record_of(const HomeStats& s);
rec::ProgressSummary record_of(const ProgressSummary& s);
std::vector<rec::LevelCount> record_of(const std::vector<LevelCount>& levels);

// Today's `daily_stats` row, or zeros when it has none.
DailyStats todayStats(Store& store);
// Consecutive day keys with reviews, ending today; 0 when today has none yet.
std::int64_t currentStreak(Store& store);
HomeStats homeStats(Store& store);
ProgressSummary progressSummary(Store& store);
std::int64_t scopedWordCount(Store& store);
std::int64_t scopedLearnedCount(Store& store);
std::vector<LevelCount> levelCounts(Store& store);

// The last `days` day keys, oldest first, each with its counters and percentage correct.
json getProgressCalendar(Store& store, std::int64_t days);
json getProgressExtras(Store& store);
json getWeeklyTrends(Store& store);
json getDailyTasks(Store& store);
rec::NotificationCheck checkNotifications(Store& store);

// Quizzes submitted per day key, as quiz submission stores them; an empty object when the
// key is missing, unreadable or not a JSON object.
json quiz_sessions(KvStore& kv);
// A count stored as JSON or text; 0 for anything that is not a finite number.
double count_value(const json& value);

}  // namespace core
