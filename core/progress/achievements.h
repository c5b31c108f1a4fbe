#pragma once
// Experience level and achievements, computed on demand from stored counters; nothing of
// them is stored except the experience points that quiz submission keeps in `total_xp`.

#include "core/store/store.h"

#include <cstdint>

namespace core {

struct XpLevel {
    std::int64_t xp = 0;
    int level = 0;
    const char* name = "";
    std::int64_t next_level_xp = 0;
    double progress = 0;  // 0-100 towards the next level, not rounded
};

XpLevel xp_level(std::int64_t xp);

json getAchievementsData(Store& store);

}  // namespace core
