/*
 * Checks the FSRS scheduler from the raw JSON answer through to its result. step() decodes an
 * answer with decode_card_answer, keeps only the fsrs reading and schedules it from a given state
 * on the fixed day kToday. The tests cover first answers, a chain of five familiar answers where
 * each result becomes the next state, later answers with clamped values, a row with reviews but no
 * stability, the answer mapping, and the lapse thresholds for leech and suspension. Further tests
 * read parameters from stored settings with their clamps and fallbacks, and build a state from a
 * stored review row.
 */
#include "core/scheduling/fsrs.h"

#include "core/runtime/decoders.h"
#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

using core::json;

namespace {

// A fixed day keeps next_review_date, which is this day plus the interval, the same on every run.
const std::string kToday = "2026-03-01";

// Runs the answer through the decoder the learn screen uses and gives only its fsrs reading to the
// scheduler; p defaults to FsrsParams' own values.
core::FsrsResult step(core::FsrsState s, const json& response, core::FsrsParams p = {}) {
    return core::fsrsSchedule(s, core::decode_card_answer(response).fsrs, p, kToday);
}

}  // namespace

// From an empty state, forget counts a lapse and sets interval 0 and the learning phase, while
// mastered jumps straight to 36500 days of stability and interval, fm 100 and is_learned.
TEST(Fsrs, first_review_by_response) {
    struct Case {
        const char* response;
        double stability, difficulty;
        std::int64_t interval, fm, lapses;
        const char* phase;
        bool learned;
    };
    const Case cases[] = {
        {"familiar", 1.5171, 5, 1, 82, 0, "review", false},
        {"forget", 0.4492, 5.5867, 0, 25, 1, "learning", false},
        {"uncertain", 0.6225, 4.4014, 1, 55, 0, "review", false},
        {"well_familiar", 3.0363, 4.6418, 1, 95, 0, "review", false},
        {"mastered", 36500, 4.6418, 36500, 100, 0, "mastered", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        auto r = step({}, c.response);
        EXPECT_NEAR(r.stability, c.stability, 1e-4);
        EXPECT_NEAR(r.difficulty, c.difficulty, 1e-4);
        EXPECT_EQ(r.interval_days, c.interval);
        EXPECT_EQ(r.fm, c.fm);
        EXPECT_EQ(r.lapses, c.lapses);
        EXPECT_EQ(core::to_text(r.phase), c.phase);
        EXPECT_EQ(r.is_learned, c.learned);
        // An interval of 0 puts the next review on kToday itself.
        EXPECT_EQ(r.next_review_date, core::add_days(kToday, c.interval));
    }
}

TEST(Fsrs, five_familiar_reviews_each_when_due) {
    core::FsrsState s;
    std::vector<std::int64_t> intervals;
    bool learned = false;
    for (int i = 0; i < 5; ++i) {
        auto r = step(s, "familiar");
        intervals.push_back(r.interval_days);
        learned = r.is_learned;
        if (i == 1) {
            EXPECT_NEAR(r.stability, 3.8671, 1e-4);
        }
        // Feeds the result back with elapsed_days equal to the interval just given, so each answer
        // arrives exactly when due; the test counts total_reviews itself.
        s = {r.difficulty, r.stability, r.interval_days, s.total_reviews + 1, r.lapses};
    }
    // Intervals grow 1, 1, 4, 9, 23, and the fifth answer marks the word learned.
    EXPECT_EQ(intervals, (std::vector<std::int64_t>{1, 1, 4, 9, 23}));
    EXPECT_TRUE(learned);
}

TEST(Fsrs, later_reviews_and_clamps) {
    struct Case {
        core::FsrsState state;
        const char* response;
        double stability, difficulty;
        std::int64_t interval;
        double retrievability;
    };
    // A negative expectation means the field is not checked. State fields are difficulty,
    // stability, elapsed days, total reviews and lapses. So the last row replays the chain's
    // second step: stability 1.5171 after one day gives retrievability 0.8377 and grows to 3.8671.
    // The rows starting from difficulty 1 and 10 end at 10 and 9.9954.
    const Case cases[] = {
        {{5, 10, 5, 3, 0}, "forget", 3.1, -1, 0, -1},
        {{5, 10, 5, 3, 0}, "uncertain", 5.026, -1, 1, -1},
        {{5, 10, 4, 3, 0}, "well_familiar", 26.4498, -1, 10, 0.896},
        {{1, 10, 4, 3, 0}, "forget", -1, 10, 0, -1},
        {{10, 10, 4, 3, 0}, "uncertain", -1, 9.9954, 1, -1},
        {{5, 1.5171, 1, 1, 0}, "familiar", 3.8671, 5, 1, 0.8377},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        auto r = step(c.state, c.response);
        if (c.stability >= 0) {
            EXPECT_NEAR(r.stability, c.stability, 1e-4);
        }
        if (c.difficulty >= 0) {
            EXPECT_NEAR(r.difficulty, c.difficulty, 1e-4);
        }
        EXPECT_EQ(r.interval_days, c.interval);
        if (c.retrievability >= 0) {
            EXPECT_NEAR(r.retrievability, c.retrievability, 1e-3);
        }
    }
}

TEST(Fsrs, reviewed_word_without_stability_restarts_from_initial_stability) {
    // As left by the schema migration: reviews counted, stability 0.
    auto r = step({5, 0, 30, 6, 0}, "familiar");
    // A zero stability restarts at a first answer's 1.5171 even after six reviews, but fm and
    // retrievability stay 0.
    EXPECT_NEAR(r.stability, 1.5171, 1e-9);
    EXPECT_EQ(r.fm, 0);
    EXPECT_EQ(r.retrievability, 0);
    core::FsrsParams p;
    p.min_first_good_interval_days = 5;
    EXPECT_EQ(step({5, 0, 30, 6, 0}, "familiar", p).interval_days, 1);  // no minimum first interval
    // min_first_good_interval_days applies only to a truly empty state: 5 days there, but 1 day
    // for the migrated row above.
    EXPECT_EQ(step({}, "familiar", p).interval_days, 5);
}

// Text is matched after trimming and without regard to case, and unknown text, empty text, null
// and arrays give familiar. Numbers 0 to 5 are grades, with 3 and 4 both well_familiar and 5
// mastered. 2.6 reads as well_familiar and 0.4 as forget, so fractions are not truncated, and 7
// and -1 fall back to familiar.
TEST(Fsrs, response_mapping) {
    struct Case {
        json response;
        const char* category;
    };
    const Case cases[] = {
        {"Familiar ", "familiar"},
        {"known", "familiar"},
        {"", "familiar"},
        {nullptr, "familiar"},
        {0, "forget"},
        {1, "uncertain"},
        {2, "familiar"},
        {3, "well_familiar"},
        {4, "well_familiar"},
        {5, "mastered"},
        {2.6, "well_familiar"},
        {0.4, "forget"},
        {7, "familiar"},
        {-1, "familiar"},
        {" FORGET", "forget"},
        {json::array(), "familiar"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(core::to_text(core::decode_card_answer(c.response).fsrs), c.category) << c.response.dump();
}

TEST(Fsrs, leech_and_suspend_thresholds) {
    struct Case {
        std::int64_t lapses_before;
        bool leech, suspend;
    };
    // Each row adds one lapse with a forget: 7 lapses after the answer make a leech, and 10 also
    // ask for suspension.
    const Case cases[] = {{6, false, false}, {7, true, false}, {8, true, false}, {9, true, true}};
    for (const auto& c : cases) {
        auto r = step({5, 5, 3, 4, c.lapses_before}, "forget");
        EXPECT_EQ(r.lapses, c.lapses_before + 1);
        EXPECT_EQ(r.is_leech, c.leech) << c.lapses_before;
        EXPECT_EQ(r.should_suspend, c.suspend) << c.lapses_before;
    }
}

TEST(Fsrs, parameters_from_settings) {
    struct Case {
        const char* key;
        const char* stored;
        double expected;
    };
    // Retention below 0.7 rises to 0.7, above 0.98 falls to 0.98, and unparsable text or 0 falls
    // back to 0.9. A maximum interval of 0 or above 36500 gives 36500, and "365days" keeps its
    // leading number. A minimum first interval of 0 gives 1 but -4 gives 0. The hard cap stops at
    // 30, and a maximum stability of 0.5 rises to 1.
    const Case cases[] = {
        {"fsrs_target_retention", "0.5", 0.7},
        {"fsrs_target_retention", "abc", 0.9},
        {"fsrs_target_retention", "0.99", 0.98},
        {"fsrs_target_retention", "0", 0.9},
        {"fsrs_max_interval_days", "0", 36500},
        {"fsrs_max_interval_days", "99999", 36500},
        {"fsrs_max_interval_days", "365days", 365},
        {"fsrs_min_first_good_interval_days", "0", 1},
        {"fsrs_min_first_good_interval_days", "-4", 0},
        {"fsrs_hard_interval_cap_days", "45", 30},
        {"fsrs_max_stability", "0.5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        // A fresh fixture per row, so one stored setting never carries into the next.
        testing_support::CoreFixture f;
        f.core->ensureDb();
        core::setSetting(f.core->store(), c.key, c.stored);
        auto p = core::fsrsParams(f.core->store());
        // Picks the parameter named by the row's key, cast to double so one comparison serves
        // every row.
        double got = std::string(c.key) == "fsrs_target_retention"    ? p.target_retention
                     : std::string(c.key) == "fsrs_max_interval_days" ? static_cast<double>(p.max_interval_days)
                     : std::string(c.key) == "fsrs_min_first_good_interval_days"
                         ? static_cast<double>(p.min_first_good_interval_days)
                     : std::string(c.key) == "fsrs_hard_interval_cap_days"
                         ? static_cast<double>(p.hard_interval_cap_days)
                         : p.max_stability;
        EXPECT_DOUBLE_EQ(got, c.expected);
    }
}

TEST(Fsrs, state_from_row) {
    core::ReviewState row;
    row.difficulty = 0;
    row.factor = 3.5;
    row.last_reviewed = "2026-02-26";
    row.total_reviews = 4;
    row.lapses = 2;
    // A stored difficulty of 0 reads as 5, stability comes from factor, and elapsed_days counts
    // whole days from last_reviewed to kToday, here 3.
    auto s = core::fsrsState(row, kToday);
    EXPECT_EQ(s.difficulty, 5);
    EXPECT_EQ(s.stability, 3.5);
    EXPECT_EQ(s.elapsed_days, 3);
    EXPECT_EQ(s.total_reviews, 4);
    EXPECT_EQ(s.lapses, 2);
    for (const char* last : {"", "garbage", "2026-03-05"}) {  // absent, not a date, in the future
        row.last_reviewed = last;
        EXPECT_EQ(core::fsrsState(row, kToday).elapsed_days, 0) << last;
    }
    // With no row at all, the state starts at difficulty 5 and no reviews.
    auto empty = core::fsrsState(std::nullopt, kToday);
    EXPECT_EQ(empty.difficulty, 5);
    EXPECT_EQ(empty.total_reviews, 0);
}
