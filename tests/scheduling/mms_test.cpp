/*
 * Checks the MMS scheduler through run(), which turns a text answer into an MMS answer and
 * schedules it with a seeded random generator at the fixed instant kNow. mmsSchedule both returns
 * a result and updates the state it is given (total reviews, lapses), so tests check both. Day
 * intervals carry a random spread, so expect_spread_of compares them with the interval before the
 * spread. The tests cover new words, learning steps, review-phase moves, suspended and mastered
 * words, factor and difficulty adjustments, the range of the spread, and the use of the local time
 * zone.
 */
#include "core/scheduling/mms.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// 2026-03-01 07:00 UTC; tests run in UTC unless they set a zone.
const std::int64_t kNow = *core::parse_iso_instant("2026-03-01T07:00:00Z");

// A fresh Rng from the seed on every call, so one seed always draws the same spread. s is taken by
// reference because the scheduler also updates its counters, which tests read afterwards.
core::MmsResult run(core::MmsState& s, const std::string& response, std::uint64_t seed = 1) {
    core::Rng rng(seed);
    return core::mmsSchedule(s, core::mms_answer_from_text(response), rng, kNow);
}

// The interval before the spread: the spread moves d by at most 15 % either way.
void expect_spread_of(std::int64_t got, std::int64_t base) {
    // j is 15 % of base rounded half up. Base 353 gives floor(53.45) = 53, allowing 300 to 406.
    // Base 23 allows 20 to 26. Base 1 gives j 0, so exactly 1, and the lower bound never drops
    // below one day.
    auto j = static_cast<std::int64_t>(std::floor(0.15 * static_cast<double>(base) + 0.5));
    EXPECT_GE(got, std::max<std::int64_t>(1, base - j));
    EXPECT_LE(got, base + j);
}

}  // namespace

TEST(Mms, from_new_word_by_response) {
    testing_support::ScopedTz tz("UTC");
    struct Case {
        const char* response;
        double fm;
        const char* phase;
        std::int64_t days_before_spread, minutes, durability;
        const char* next;
    };
    // A new word's first answer sets fm to 3.5, 5.5 or 1.5. Day intervals give a plain date, while
    // a minute interval gives the date with the local hour and minute.
    const Case cases[] = {
        {"familiar", 3.5, "review", 1, 0, 26, "2026-03-02"},
        {"well_familiar", 5.5, "review", 23, 0, -1, nullptr},
        {"uncertain", 1.5, "learning", 0, 1, -1, "2026-03-01 07:01"},
        {"Familiar", 1.5, "learning", 0, 1, -1, "2026-03-01 07:01"},  // case counts: acts as uncertain
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        core::MmsState s;
        auto r = run(s, c.response);
        EXPECT_DOUBLE_EQ(r.fm, c.fm);
        EXPECT_EQ(core::to_text(r.phase), c.phase);
        EXPECT_EQ(r.interval_minutes, c.minutes);
        // Zero-day rows are minute steps, so the spread check is skipped for them.
        if (c.days_before_spread > 0) expect_spread_of(r.interval_days, c.days_before_spread);
        if (c.durability >= 0) {
            EXPECT_EQ(r.memory_durability, c.durability);
        }
        if (c.next) {
            EXPECT_EQ(r.next_review_date, c.next);
        }
        // Each answer counts one review on the caller's state.
        EXPECT_EQ(s.total_reviews, 1);
    }
}

TEST(Mms, learning_steps) {
    struct Case {
        std::int64_t step;
        const char* response;
        std::int64_t step_after, minutes, lapses;
        const char* phase;
    };
    // Learning steps run 10 minutes and then 1440 minutes, and after step 2 the word graduates
    // with fm of at least 3. Forget drops back to step 1, and uncertain stays at step 0 for one
    // minute; both count a lapse.
    const Case cases[] = {
        {0, "familiar", 1, 10, 0, "learning"}, {1, "familiar", 2, 1440, 0, "learning"},
        {2, "familiar", 0, 0, 0, "review"},    {2, "forget", 1, 10, 1, "learning"},
        {0, "uncertain", 0, 1, 1, "learning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + " " + c.response);
        core::MmsState s;
        s.phase = core::Phase::Learning;
        s.fm = 1;
        s.learning_step = c.step;
        auto r = run(s, c.response);
        EXPECT_EQ(core::to_text(r.phase), c.phase);
        EXPECT_EQ(r.learning_step, c.step_after);
        EXPECT_EQ(r.interval_minutes, c.minutes);
        EXPECT_EQ(s.lapses, c.lapses);
        if (std::string(c.phase) == "review") {
            EXPECT_GE(r.fm, 3);
        }
    }
}

TEST(Mms, review_phase_transitions) {
    struct Case {
        double fm;
        std::int64_t lapses;
        const char* response;
        const char* phase;
        double fm_after;
        std::int64_t days_before_spread;
        bool suspend;
    };
    // fm is held at 10, so 9.5 plus well_familiar gives 10 and 353 days. A fourth lapse in review
    // suspends the word with fm 1, while a forget without earlier lapses goes back to learning.
    // Uncertain takes fm 4 to 3 and one day, and familiar takes 6 to 7 and 53 days.
    const Case cases[] = {
        {9.5, 0, "well_familiar", "review", 10, 353, false}, {3, 3, "forget", "suspended", 1, 1, true},
        {3, 0, "forget", "learning", 1, 0, false},           {4, 0, "uncertain", "review", 3, 1, false},
        {6, 0, "familiar", "review", 7, 53, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fm) + " " + c.response);
        core::MmsState s;
        s.phase = core::Phase::Review;
        s.fm = c.fm;
        s.lapses = c.lapses;
        auto r = run(s, c.response);
        EXPECT_EQ(core::to_text(r.phase), c.phase);
        EXPECT_DOUBLE_EQ(r.fm, c.fm_after);
        EXPECT_EQ(r.should_suspend, c.suspend);
        if (c.days_before_spread > 0) expect_spread_of(r.interval_days, c.days_before_spread);
    }
}

TEST(Mms, suspended_and_mastered_words) {
    // Only a suspended state with is_suspended set stays frozen: every answer gives 9999 days, the
    // far date and the forget category.
    core::MmsState blocked;
    blocked.phase = core::Phase::Suspended;
    blocked.is_suspended = true;
    blocked.fm = 4;
    for (const char* response : {"familiar", "well_familiar", "forget"}) {
        auto r = run(blocked, response);
        EXPECT_EQ(r.interval_days, 9999);
        EXPECT_EQ(r.next_review_date, "9999-12-31");
        EXPECT_EQ(r.response_category, core::Category::Forget);
        EXPECT_EQ(r.phase, core::Phase::Suspended);
    }
    // Without the flag, a suspended phase returns to review, and the forget answer is reported as
    // familiar.
    core::MmsState unblocked;
    unblocked.phase = core::Phase::Suspended;
    auto back = run(unblocked, "forget");
    EXPECT_EQ(back.phase, core::Phase::Review);
    EXPECT_EQ(back.response_category, core::Category::Familiar);

    core::MmsState mastered;
    mastered.phase = core::Phase::Mastered;
    mastered.fm = 100;
    mastered.is_finished = true;
    // A forget on a finished mastered word takes fm from 100 to 80, adds a lapse, leaves the
    // mastered phase, and gives the same 353-day base as fm 10.
    auto lapse = run(mastered, "forget");
    EXPECT_EQ(lapse.phase, core::Phase::Review);
    EXPECT_DOUBLE_EQ(lapse.fm, 80);
    expect_spread_of(lapse.interval_days, 353);
    EXPECT_EQ(mastered.lapses, 1);
    auto next = run(mastered, "familiar");  // the review step clamps fm back to 10
    EXPECT_DOUBLE_EQ(next.fm, 10);

    // Without is_finished, a mastered word keeps its phase and far date after a well_familiar
    // answer.
    core::MmsState kept;
    kept.phase = core::Phase::Mastered;
    kept.fm = 100;
    auto stays = run(kept, "well_familiar");
    EXPECT_EQ(stays.phase, core::Phase::Mastered);
    EXPECT_EQ(stays.next_review_date, "9999-12-31");

    // Both answers retire a new word for 36500 days with durability 100, but only mastered counts
    // as a review.
    for (const char* response : {"mastered", "unwanted"}) {
        core::MmsState s;
        auto r = run(s, response);
        EXPECT_EQ(r.phase, core::Phase::Mastered);
        EXPECT_EQ(r.interval_days, 36500);
        EXPECT_EQ(r.memory_durability, 100);
        EXPECT_EQ(s.total_reviews, std::string(response) == "mastered" ? 1 : 0);
    }
}

TEST(Mms, interval_adjustments) {
    struct Case {
        double factor, difficulty, fm;
        std::int64_t days_before_spread;
    };
    // The base comes from the fm after the answer: 23 for 6, 15 for 5 and 5 for 3. Factor scales
    // it, with 0 giving one day, and only a whole difficulty from 1 to 10 shifts it.
    const Case cases[] = {
        {0, 5, 6, 1},     // factor 0: one day
        {2, 5, 6, 46},    // factor 2 doubles 23
        {1, 4.5, 5, 15},  // fractional difficulty: no offset
        {1, 10, 3, 1},    // 5 - 12 clamps to 1
        {1, 0, 5, 15},    // difficulty outside 1-10: no offset
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + "/" + std::to_string(c.difficulty));
        core::MmsState s;
        s.phase = core::Phase::Review;
        s.factor = c.factor;
        s.difficulty = c.difficulty;
        s.fm = c.fm - 1;  // "familiar" adds 1
        auto r = run(s, "familiar");
        expect_spread_of(r.interval_days, c.days_before_spread);
    }
}

TEST(Mms, spread_is_uniform_within_fifteen_percent) {
    std::set<std::int64_t> seen;
    // Over 200 seeds every result stays inside the spread, more than 20 distinct values appear,
    // and values fall both below and above 353, so the spread goes both ways.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        core::MmsState s;
        s.phase = core::Phase::Review;
        s.fm = 9;  // familiar -> 10 -> 353 days
        auto r = run(s, "familiar", seed);
        expect_spread_of(r.interval_days, 353);
        seen.insert(r.interval_days);
    }
    EXPECT_GT(seen.size(), 20u);
    EXPECT_LT(*seen.begin(), 353);
    EXPECT_GT(*seen.rbegin(), 353);
}

TEST(Mms, learning_step_uses_local_time) {
    // kNow is 15:00 in this zone, so the one-minute learning step shows 15:01, and the one-day
    // interval counts from the local date.
    testing_support::ScopedTz tz("Asia/Shanghai");
    core::MmsState s;
    auto r = run(s, "uncertain");
    EXPECT_EQ(r.next_review_date, "2026-03-01 15:01");
    core::MmsState r2;
    r2.phase = core::Phase::Review;
    r2.fm = 2;
    auto day = run(r2, "familiar");
    EXPECT_EQ(day.next_review_date, "2026-03-02");  // one day after the local date
}
