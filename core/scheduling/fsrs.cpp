/*
 * Schedules a word's next review with an FSRS-style model. fsrsParams reads the tuning values from
 * the settings, and fsrsState builds the model's state from a stored review row. fsrsSchedule then
 * turns that state and an answer category into new difficulty, stability, retrievability and
 * interval. to_json writes the result in the shape of a review row. Callers build the parameters
 * and state first and pass both to fsrsSchedule.
 */
#include "core/scheduling/fsrs.h"

#include "core/base/clock.h"
#include "core/base/row.h"
#include "core/store/settings.h"

#include <algorithm>
#include <cmath>

namespace core {

namespace {

double clamp(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

// Grade 1-4 of a category: forgotten, hard, good, easy.
int grade_of(Category c) {
    // Familiar and Unwanted both fall through to grade 3.
    switch (c) {
        case Category::Forget:
            return 1;
        case Category::Uncertain:
            return 2;
        case Category::WellFamiliar:
        case Category::Mastered:
            return 4;
        case Category::Familiar:
        case Category::Unwanted:
            break;
    }
    return 3;
}

}  // namespace

FsrsParams fsrsParams(Store& store) {
    FsrsParams p;
    p.target_retention = settings::fsrs_target_retention(store);
    p.max_interval_days = settings::fsrs_max_interval_days(store);
    p.min_first_good_interval_days = settings::fsrs_min_first_good_interval_days(store);
    p.max_stability = settings::fsrs_max_stability(store);
    p.hard_interval_cap_days = settings::fsrs_hard_interval_cap_days(store);
    return p;
}

FsrsState fsrsState(const std::optional<ReviewState>& row, const std::string& today) {
    FsrsState s;
    if (!row) return s;
    // A stored difficulty of 0 counts as 5. A last review dated after today gives 0 elapsed days,
    // and an unreadable date leaves the default.
    s.difficulty = row->difficulty == 0 ? 5 : row->difficulty;
    s.stability = row->factor;
    if (auto days = days_between(row->last_reviewed, today)) s.elapsed_days = std::max<std::int64_t>(0, *days);
    s.total_reviews = row->total_reviews;
    s.lapses = row->lapses;
    return s;
}

FsrsResult fsrsSchedule(const FsrsState& state, Category response, const FsrsParams& params, const std::string& today) {
    const auto& w = params.w;
    // Unwanted is scheduled as Familiar and is reported as Familiar in the result.
    const Category category = response == Category::Unwanted ? Category::Familiar : response;
    const int g = grade_of(category);
    const double S = state.stability;
    const double D = state.difficulty == 0 ? w[11] : state.difficulty;
    const double t = static_cast<double>(state.elapsed_days);
    const std::int64_t n = state.total_reviews;

    // Power-law forgetting curve: with t = 0 it gives 1, and with no stability it gives 0.
    double R = S <= 0 ? 0 : clamp(std::pow(1 + w[13] * std::max(0.0, t) / S, -w[12]), 0, 1);

    double D2 = D;
    // Forgotten resets difficulty toward w[11], hard raises it by a step scaled with (w[5] - 2),
    // easy lowers it by w[10], and good leaves it as it was.
    if (g == 1)
        D2 = w[11] + w[8] * std::exp(w[9] * (w[11] - D));
    else if (g == 2)
        D2 = D + w[8] * std::exp(w[9] * (w[11] - D)) * (w[5] - 2);
    else if (g == 4)
        D2 = D - w[10];
    D2 = clamp(D2, 1, 10);

    double S2;
    // A first review, or one with no stability yet, takes its stability straight from the weights,
    // e.g. grade 3 uses w[2].
    if (n <= 0 || S <= 0) {
        S2 = std::min(params.max_stability, w[static_cast<size_t>(g - 1)]);
    } else {
        double s = std::max(0.01, S);
        if (g == 1)
            S2 = std::max(0.01, w[14] * s);
        else if (g == 2)
            S2 = std::max(0.01, w[15] * s);
        else if (g == 3)
            S2 = std::max(0.01, s * (1 + w[16] * std::exp(w[10] * (1 - R))));
        else
            S2 = std::max(0.01, s * (1 + w[16] * w[4] * std::exp(w[10] * (1 - R))));
        S2 = std::min(params.max_stability, S2);
    }

    // A forgotten word keeps interval 0, so its next review date is today.
    std::int64_t I = 0;
    if (g != 1) {
        // Solves the forgetting curve for the day retrievability falls to the target. It is at
        // least one day, a first good or easy answer waits at least the minimum, hard is capped,
        // and all intervals are bounded by both maxima.
        double x = S2 * (std::pow(params.target_retention, -1 / w[12]) - 1) / w[13];
        x = std::max(1.0, x);
        if (n <= 0 && g >= 3) x = std::max(x, static_cast<double>(params.min_first_good_interval_days));
        if (g == 2) x = std::min(x, static_cast<double>(params.hard_interval_cap_days));
        x = std::min(x, static_cast<double>(std::min(params.max_interval_days, kMaxIntervalDays)));
        I = std::max<std::int64_t>(1, static_cast<std::int64_t>(round_half_up(x)));
    }

    FsrsResult r;
    r.lapses = state.lapses + (g == 1 ? 1 : 0);
    r.phase = g == 1 ? Phase::Learning : Phase::Review;
    // A word counts as learned once its interval reaches 21 days.
    r.is_learned = g != 1 && I >= 21;
    if (category == Category::Mastered) {
        // Mastered skips the computed interval: it takes the configured maximum, held within 1 to
        // kMaxIntervalDays, and its stability is raised to at least that many days.
        I = std::clamp<std::int64_t>(params.max_interval_days, 1, kMaxIntervalDays);
        S2 = std::max(S2, static_cast<double>(I));
        R = 1;
        r.phase = Phase::Mastered;
        r.is_learned = true;
    } else if (n <= 0) {
        // A first review reports a fixed retrievability per grade, e.g. good gives 0.82 and so fm
        // 82.
        static const double first_r[] = {0.25, 0.55, 0.82, 0.95};
        R = first_r[g - 1];
    }
    R = clamp(R, 0, 1);
    r.fm = static_cast<std::int64_t>(round_half_up(100 * R));
    r.difficulty = round_to(D2, 4);
    r.stability = round_to(S2, 4);
    r.retrievability = round_to(R, 4);
    r.interval_days = I;
    r.next_review_date = add_days(today, I);
    r.response_category = category;
    // Eight lapses mark a leech; ten ask for suspension.
    r.is_leech = r.lapses >= 8;
    r.should_suspend = r.lapses >= 10;
    return r;
}

json to_json(const FsrsResult& r) {
    json j = json::object();
    j["difficulty"] = r.difficulty;
    j["stability"] = r.stability;
    j["retrievability"] = r.retrievability;
    j["interval_days"] = r.interval_days;
    j["interval_minutes"] = 0;
    j["next_review_date"] = r.next_review_date;
    j["phase"] = to_text(r.phase);
    j["lapses"] = r.lapses;
    j["is_learned"] = r.is_learned;
    j["response_category"] = to_text(r.response_category);
    j["fm"] = r.fm;
    // factor repeats stability and memory_durability repeats fm, while interval_minutes and
    // learning_step are always 0.
    j["factor"] = r.stability;
    j["learning_step"] = 0;
    j["memory_durability"] = r.fm;
    j["is_leech"] = r.is_leech;
    j["should_suspend"] = r.should_suspend;
    return j;
}

}  // namespace core
