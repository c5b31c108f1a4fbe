/*
 * Runs one MMS step. mmsSchedule mutates the word's state first and then builds the result with
 * learning_result, review_result or mastered_result, which all start from base_result; base_result
 * copies the updated state and derives durability and the leech flags from it. Before the phase
 * switch, answers are folded to a value 0-3 and back, so any category other than the three named
 * ones reaches the step as uncertain. A review interval comes from the rounded fm, less a
 * difficulty offset, times the factor, and then gets up to 15% jitter. mms_state builds the state
 * from a stored row, and to_json writes a result out.
 */
#include "core/scheduling/mms.h"

#include "core/base/row.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// Minutes to wait at learning steps 0, 1 and 2. learning_result treats an out-of-range step as 1
// minute, and a step that reaches 3 graduates instead of reading this table.
constexpr std::int64_t kLearningSteps[] = {1, 10, 1440};

// Value 0-3 of an answer; mastered and unwanted are handled before it is asked.
int response_value(Category c) {
    switch (c) {
        case Category::WellFamiliar:
            return 3;
        case Category::Familiar:
            return 2;
        case Category::Forget:
            return 0;
        default:
            return 1;
    }
}

// Inverse of response_value, so together they fold every answer into four categories. Uncertain
// and any unnamed category both give 1 and come back as Uncertain. The clamp keeps the index
// inside the table.
Category category_of(int v) {
    static const Category categories[] = {Category::Forget, Category::Uncertain, Category::Familiar,
                                          Category::WellFamiliar};
    return categories[std::clamp(v, 0, 3)];
}

double fm_change(Category a) {
    switch (a) {
        case Category::WellFamiliar:
            return 3;
        case Category::Familiar:
            return 1;
        case Category::Uncertain:
            return -1;
        case Category::Forget:
            return -2;
        default:
            return 0;
    }
}

// A rounded score r from 1 to 10 picks days[r-1], and anything at or below 1 gives 1 day. Scores
// from 11 to 99 stay at 360 days, and 100 or more gives 36500. E.g. fm 4.5 rounds to 5 and gives
// 15 days.
std::int64_t base_interval(double fm) {
    double r = round_half_up(fm);
    static const std::int64_t days[] = {1, 3, 5, 7, 15, 30, 60, 90, 180, 360};
    for (int bound = 1; bound <= 10; ++bound)
        if (r <= bound) return days[bound - 1];
    return r < 100 ? 360 : 36500;
}

// Offset of an integer difficulty 1-10; a fractional one takes none.
std::int64_t difficulty_offset(double difficulty) {
    if (difficulty != std::floor(difficulty)) return 0;
    // E.g. difficulty 5 gives -7, so the 15 days of fm 5 shrink to 8.
    return -(static_cast<std::int64_t>(difficulty) + 2);
}

// A 0-100 score built from three capped parts: 15 for each review that was not a lapse (up to 60),
// 40 for each unit of factor above 1, and 3 for each fm point (up to 30). E.g. 3 reviews with 1
// lapse, factor 1 and fm 4 give 30 + 0 + 12 = 42.
std::int64_t durability(const MmsState& s) {
    if (s.is_finished || s.fm >= 100) return 100;
    double v = std::min(15.0 * static_cast<double>(std::max<std::int64_t>(0, s.total_reviews - s.lapses)), 60.0) +
               std::max(0.0, (s.factor - 1) * 40) + std::min(3 * s.fm, 30.0);
    return std::min<std::int64_t>(100, static_cast<std::int64_t>(round_half_up(v)));
}

MmsResult base_result(const MmsState& s, Category category) {
    MmsResult r;
    r.fm = s.fm;
    r.phase = s.phase;
    r.learning_step = s.learning_step;
    r.factor = s.factor;
    r.difficulty = s.difficulty;
    r.memory_durability = durability(s);
    // Leech from the third lapse and suspension from the fourth, the same threshold that moves a
    // word into the suspended phase.
    r.is_leech = s.lapses >= 3;
    r.should_suspend = s.lapses >= 4;
    r.response_category = category;
    return r;
}

MmsResult learning_result(const MmsState& s, Category category, std::int64_t now_ms) {
    MmsResult r = base_result(s, category);
    std::int64_t m = s.learning_step >= 0 && s.learning_step < 3 ? kLearningSteps[s.learning_step] : 1;
    r.phase = Phase::Learning;
    r.interval_days = 0;
    r.interval_minutes = m;
    // Unlike review_result's whole day, the next review here is a local date with its minute.
    r.next_review_date = local_format(now_ms + m * 60000, "%Y-%m-%d %H:%M");
    return r;
}

MmsResult review_result(const MmsState& s, Category category, Rng& rng, std::int64_t now_ms) {
    MmsResult r = base_result(s, category);
    std::int64_t d = base_interval(s.fm);
    // Only difficulties within 1-10 shift the interval, and the result never drops below 1 day.
    // E.g. fm 2 (3 days) with difficulty 5 gives max(1, -4) = 1.
    if (s.difficulty >= 1 && s.difficulty <= 10) d = std::max<std::int64_t>(1, d + difficulty_offset(s.difficulty));
    // The factor may come from another scheduler's row (an FSRS stability); the product is
    // capped before it becomes a whole number.
    if (s.factor != 1)
        d = std::max<std::int64_t>(1, static_cast<std::int64_t>(round_half_up(std::min(
                                          static_cast<double>(d) * s.factor, static_cast<double>(kMaxIntervalDays)))));
    // Jitter applies only above 1 day. It uses two uniform draws in this order, one for the size
    // and one for the direction. E.g. 8 days with a first draw of 0.5 gives j = round(0.6) = 1, so
    // the interval becomes 7 or 9.
    if (d > 1) {
        auto j = static_cast<std::int64_t>(round_half_up(0.15 * static_cast<double>(d) * rng.uniform()));
        d = rng.uniform() < 0.5 ? std::max<std::int64_t>(1, d - j) : d + j;
    }
    d = std::min(d, kMaxIntervalDays);
    // Only the result's step is reset; the state keeps its own learning_step.
    r.learning_step = 0;
    r.interval_days = d;
    r.interval_minutes = 0;
    r.next_review_date = add_days(local_format(now_ms, "%Y-%m-%d"), d);
    return r;
}

// A fixed far-future result. The sentinel date and 36500 days keep the word out of the queue, and
// both leech flags are cleared whatever its lapses.
MmsResult mastered_result(const MmsState& s, Category category) {
    MmsResult r = base_result(s, category);
    r.fm = 100;
    r.phase = Phase::Mastered;
    r.learning_step = 0;
    r.interval_days = 36500;
    r.interval_minutes = 0;
    r.next_review_date = "9999-12-31";
    r.memory_durability = 100;
    r.is_leech = false;
    r.should_suspend = false;
    return r;
}

MmsResult review_step(MmsState& s, Category a, int v, Rng& rng, std::int64_t now_ms) {
    // fm is clamped to 0-10 here, so a word in review never reaches the mastered score of 100
    // through answers.
    s.fm = std::clamp(s.fm + fm_change(a), 0.0, 10.0);
    if (a == Category::Forget) ++s.lapses;
    // On the fourth lapse the result still carries a review interval, but its phase is Suspended
    // and should_suspend is set.
    if (s.lapses >= 4) {
        s.phase = Phase::Suspended;
        s.is_suspended = true;
        return review_result(s, a, rng, now_ms);
    }
    // A low score together with a forget or uncertain answer sends the word back to the first
    // learning step.
    if (s.fm <= 2 && v < 2) {
        s.phase = Phase::Learning;
        s.learning_step = 0;
        return learning_result(s, a, now_ms);
    }
    return review_result(s, a, rng, now_ms);
}

}  // namespace

MmsResult mmsSchedule(MmsState& s, Category response, Rng& rng, std::int64_t now_ms) {
    // Both answers end the word. Only a mastered answer counts as a review, so an unwanted word
    // keeps its review count.
    if (response == Category::Mastered || response == Category::Unwanted) {
        s.phase = Phase::Mastered;
        s.is_finished = true;
        s.fm = 100;
        if (response == Category::Mastered) ++s.total_reviews;
        return mastered_result(s, response);
    }
    const int v = response_value(response);
    // Every other answer counts, including one that leaves a suspended word frozen.
    ++s.total_reviews;
    const Category a = category_of(v);
    switch (s.phase) {
        case Phase::New:
            s.fm = std::max(0.0, s.fm + fm_change(a));
            // E.g. a fresh word (fm 0) answered familiar gets fm 2, which means 3 base days, cut
            // to 1 day by difficulty 5.
            if (v >= 2) {
                s.phase = Phase::Review;
                s.fm = std::max(s.fm, 2.0);
                return review_result(s, a, rng, now_ms);
            }
            s.phase = Phase::Learning;
            s.learning_step = 0;
            return learning_result(s, a, now_ms);
        case Phase::Learning:
            s.fm = std::max(0.0, s.fm + fm_change(a));
            if (v >= 2) {
                // From step 0, good answers wait 10 minutes and then 1 day. The third good answer
                // graduates the word to review with fm at least 3.
                ++s.learning_step;
                if (s.learning_step >= 3) {
                    s.phase = Phase::Review;
                    s.fm = std::max(s.fm, 3.0);
                    return review_result(s, a, rng, now_ms);
                }
                return learning_result(s, a, now_ms);
            }
            // A bad answer moves back one step, never below 0, and counts as a lapse.
            if (s.learning_step > 0) --s.learning_step;
            ++s.lapses;
            if (s.lapses >= 4) {
                // Suspended as in the review phase, so that the word leaves the queue visibly
                // rather than staying "learning" with a review that never comes.
                s.phase = Phase::Suspended;
                s.is_suspended = true;
                // learning_result sets Learning, so the phase is overwritten afterwards; the word
                // keeps the delay of its current step.
                MmsResult r = learning_result(s, a, now_ms);
                r.phase = Phase::Suspended;
                return r;
            }
            return learning_result(s, a, now_ms);
        case Phase::Mastered:
            if (a == Category::Forget || a == Category::Uncertain) {
                s.phase = Phase::Review;
                s.is_finished = false;
                // fm drops by 20 but not below 5, so from 100 it becomes 80. review_result is
                // called directly, without review_step's 0-10 clamp, so base_interval gives 360
                // days.
                s.fm = std::max(s.fm - 20, 5.0);
                ++s.lapses;
                return review_result(s, a, rng, now_ms);
            }
            // A familiar or better answer keeps the word mastered; total_reviews has already
            // counted this answer.
            return mastered_result(s, a);
        case Phase::Suspended:
            // While the flag is set the answer is ignored and recorded as forget. The state
            // changes only in its review count.
            if (s.is_suspended) {
                MmsResult r = base_result(s, Category::Forget);
                r.phase = Phase::Suspended;
                r.learning_step = 0;
                r.interval_days = 9999;
                r.interval_minutes = 0;
                r.next_review_date = "9999-12-31";
                r.is_leech = true;
                r.should_suspend = true;
                return r;
            }
            // With the flag cleared, the word resumes review as if answered familiar, with fm and
            // lapses unchanged.
            s.phase = Phase::Review;
            return review_result(s, Category::Familiar, rng, now_ms);
        case Phase::Review:
            break;
    }
    return review_step(s, a, v, rng, now_ms);
}

MmsState mms_state(const std::optional<ReviewState>& row, MmsRead read) {
    if (!row) {
        MmsState fresh;
        // A fresh word starts at fm 0 rather than the struct's default of 2.5.
        fresh.fm = 0;
        return fresh;
    }
    MmsState s;
    s.fm = row->fm;
    s.phase = row->phase.value_or(Phase::Review);
    s.learning_step = row->learning_step;
    s.factor = row->factor;
    s.difficulty = row->difficulty;
    s.interval_days = row->interval_days;
    s.interval_minutes = 0;
    s.lapses = row->lapses;
    s.leech_count = row->leech_count;
    s.total_reviews = row->total_reviews;
    // Both flags follow the stored is_blocked.
    s.is_suspended = s.is_blocked = row->is_blocked;
    s.is_finished = row->is_learned;
    if (read == MmsRead::Plain) return s;

    // A stored 0 counts as missing. fm falls back to ease_factor and then to 2.5, and a missing
    // phase becomes New instead of Plain's Review.
    auto or_else = [](double v, double fallback) { return v == 0 ? fallback : v; };
    s.fm = or_else(s.fm, or_else(row->ease_factor, 2.5));
    s.phase = row->phase.value_or(Phase::New);
    s.factor = or_else(s.factor, 1);
    s.difficulty = or_else(s.difficulty, 5);
    // Only this path restores the stored minutes; Plain leaves them at 0.
    s.interval_minutes = row->interval_minutes;
    return s;
}

json to_json(const MmsResult& r) {
    json j = json::object();
    j["fm"] = r.fm;
    j["phase"] = to_text(r.phase);
    j["learning_step"] = r.learning_step;
    j["factor"] = r.factor;
    j["difficulty"] = r.difficulty;
    j["interval_days"] = r.interval_days;
    j["interval_minutes"] = r.interval_minutes;
    j["next_review_date"] = r.next_review_date;
    j["memory_durability"] = r.memory_durability;
    j["is_leech"] = r.is_leech;
    j["should_suspend"] = r.should_suspend;
    j["response_category"] = to_text(r.response_category);
    return j;
}

}  // namespace core
