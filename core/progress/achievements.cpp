/*
 * Derives the experience level and the achievement list from counters read afresh from the store
 * on each call. `read_counters` gathers library, review, mastery, error, daily, streak, XP and
 * quiz counts through the table helpers and the key-value store. `getAchievementsData` checks each
 * fixed achievement against those counters and adds the level that `xp_level` computes from the
 * stored XP. Nothing here writes back to the store.
 */
#include "core/progress/achievements.h"

#include "core/base/row.h"
#include "core/progress/stats.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/spelling_errors.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace core {

namespace {

struct LevelStep {
    std::int64_t lowest;
    const char* name;
};

// Thresholds must stay ascending, because `xp_level` takes the highest entry whose lowest XP does
// not exceed the total.
const LevelStep kLevels[] = {
    {0, "新手"},    {100, "学徒"},  {250, "进阶"},  {500, "能手"},  {1000, "达人"},
    {2000, "专家"}, {3500, "大师"}, {5500, "宗师"}, {8000, "传奇"}, {12000, "神话"},
};
// Index of the last entry of kLevels; it has to change whenever the table grows or shrinks.
constexpr int kTopLevel = 9;

// The stored text of a key-value entry; nothing when absent or unreadable.
std::optional<std::string> kv_text(KvStore& kv, const char* key) {
    // Any exception from the read is treated as an absent entry, so one bad key cannot fail the
    // whole achievements view.
    try {
        return kv.read(key);
    } catch (...) {
        return std::nullopt;
    }
}

// The counters the achievements are earned by, all over the whole library.
struct Counters {
    std::int64_t words = 0;        // W
    std::int64_t reviews = 0;      // R
    std::int64_t mastered = 0;     // M
    std::int64_t error_words = 0;  // E
    std::int64_t today = 0;        // D
    std::int64_t streak = 0;       // S
    std::int64_t xp = 0;           // X
    // Q and P are doubles because they are summed from `count_value` results.
    double quizzes = 0;            // Q
    double perfect = 0;            // P
};

// A missing total_xp counts as 0 XP.
std::int64_t stored_xp(Store& store) { return settings::total_xp(store).value_or(0); }

Counters read_counters(Store& store) {
    Counters c;
    c.words = word_count(store);
    c.reviews = review_log_count(store);
    c.mastered = learned_count(store, std::nullopt);
    c.error_words = words_with_errors(store);
    c.today = todayStats(store).reviewed;
    c.streak = currentStreak(store);
    c.xp = stored_xp(store);
    const json sessions = quiz_sessions(store.kv());
    // The quiz sessions are an object keyed by day, and Q is the sum of their counts over all
    // days.
    for (const auto& [day, count] : sessions.items()) c.quizzes += count_value(count);
    // The stored text is wrapped as a JSON string before `count_value` reads it.
    if (auto text = kv_text(store.kv(), "vocab_perfect_quiz_count")) c.perfect = count_value(json(*text));
    return c;
}

}  // namespace

XpLevel xp_level(std::int64_t xp) {
    XpLevel out;
    out.xp = xp;
    // Scanning from the top level down, the first level whose floor is at or below xp wins. An xp
    // below 0 matches nothing and leaves level 0.
    for (int l = kTopLevel; l >= 0; --l)
        if (kLevels[l].lowest <= xp) {
            out.level = l;
            break;
        }
    out.name = kLevels[out.level].name;
    const std::int64_t floor_xp = kLevels[out.level].lowest;
    // At the top level the next threshold is the level's own floor, so progress is reported as
    // 100. For xp 300: level 2 (floor 250), next 500, progress 100 x 50 / 250 = 20.
    out.next_level_xp = kLevels[std::min(out.level + 1, kTopLevel)].lowest;
    out.progress = out.next_level_xp > floor_xp
                       ? 100.0 * static_cast<double>(xp - floor_xp) / static_cast<double>(out.next_level_xp - floor_xp)
                       : 100.0;
    return out;
}

json getAchievementsData(Store& store) {
    const Counters c = read_counters(store);
    struct Achievement {
        const char* id;
        const char* name;
        const char* desc;
        bool earned;
    };
    const Achievement table[] = {
        {"first_import", "初次导入", "导入第一批单词", c.words > 0},
        {"first_review", "初次复习", "完成第一次复习", c.reviews > 0},
        {"first_quiz", "初次测验", "完成第一次测验", c.quizzes > 0},
        {"today_checkin", "今日打卡", "完成今日学习", c.today > 0},
        {"streak_3", "初露锋芒", "连续学习 3 天", c.streak >= 3},
        {"streak_7", "持之以恒", "连续学习 7 天", c.streak >= 7},
        {"streak_30", "月满则盈", "连续学习 30 天", c.streak >= 30},
        {"perfect_quiz", "满分过关", "测验全部答对", c.perfect > 0},
        {"xp_100", "小试牛刀", "获得 100 XP", c.xp >= 100},
        {"xp_1000", "千锤百炼", "获得 1000 XP", c.xp >= 1000},
        {"master_100", "百词斩", "掌握 100 个单词", c.mastered >= 100},
        {"master_500", "词海达人", "掌握 500 个单词", c.mastered >= 500},
        {"wrong_clean", "零失误", "没有错词记录", c.words > 0 && c.error_words == 0},
    };
    json achievements = json::array();
    for (const auto& a : table)
        achievements.push_back({{"id", a.id}, {"name", a.name}, {"icon", ""}, {"desc", a.desc}, {"earned", a.earned}});

    const XpLevel level = xp_level(c.xp);
    return {{"xp", level.xp},
            {"level", level.level},
            {"level_name", level.name},
            {"next_level_xp", level.next_level_xp},
            {"progress", number_json(level.progress)},
            {"achievements", std::move(achievements)}};
}

}  // namespace core
