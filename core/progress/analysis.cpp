/*
 * Builds three analysis views over the review history and schedule. The first is a forgetting
 * curve comparing measured recall per interval bucket with FSRS-predicted recall. The second is a
 * review-load forecast against the daily limit, and the third a seven-day outlook of expected
 * reviews and accuracy. All three use the learner's parameters from `fsrsParams` and
 * `predicted_recall`, and the forecast and outlook place each scheduled review by its day offset
 * from today's local date. The `record_of` overloads copy each result into its rec record, adding
 * the minimum thresholds.
 */
#include "core/progress/analysis.h"

#include "core/base/clock.h"
#include "core/base/row.h"
#include "core/store/settings.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace core {

namespace {

std::int64_t rounded(double x) { return static_cast<std::int64_t>(round_half_up(x)); }

// Interval buckets in whole days (inclusive bounds).
struct Bucket {
    const char* label;
    std::int64_t from, to;
};
// The bounds are contiguous and disjoint, so the bucket loop's break picks exactly one bucket for
// any gap of 0 or more.
constexpr Bucket kBuckets[] = {
    {"当天", 0, 0},
    {"1天", 1, 1},
    {"2天", 2, 2},
    {"3天", 3, 3},
    {"4-6天", 4, 6},
    {"7-9天", 7, 9},
    {"10-13天", 10, 13},
    {"14-20天", 14, 20},
    {"21-29天", 21, 29},
    {"30-59天", 30, 59},
    {"60天+", 60, std::numeric_limits<std::int64_t>::max()},
};

// The stability the learner's curve is drawn for: the mean over their FSRS words, or the
// model's first stability after a "familiar" answer when no word has one yet.
double learner_stability(Store& store, const FsrsParams& params) {
    const double s = mean_fsrs_stability(store);
    return s > 0 ? s : params.w[2];
}

// A logged quality as the answer the scheduler saw; a higher grade of the classic screen
// counts as well familiar.
Category category_of_quality(std::int64_t quality) {
    // Any code at or below Forget maps to Forget, and any code above Familiar maps to
    // WellFamiliar.
    if (quality <= to_code(Quality::Forget)) return Category::Forget;
    if (quality == to_code(Quality::Uncertain)) return Category::Uncertain;
    if (quality == to_code(Quality::Familiar)) return Category::Familiar;
    return Category::WellFamiliar;
}

std::int64_t review_limit(Store& store) {
    const auto v = settings::daily_review_limit(store);
    // An absent or non-positive setting falls back to 100 reviews a day.
    return !v || *v <= 0 ? 100 : *v;
}

}  // namespace

double predicted_recall(const FsrsParams& params, double days, double stability) {
    if (stability <= 0) return 0;
    // Recall is (1 + w[13] x t / S) raised to -w[12], clamped to 0..1, with a negative t treated
    // as 0 so that t 0 gives 1. With w[13] 0.5, w[12] 1, t 10 and S 5 it is 2^-1 = 0.5.
    return std::clamp(std::pow(1 + params.w[13] * std::max(0.0, days) / stability, -params.w[12]), 0.0, 1.0);
}

ForgettingCurve forgettingCurve(Store& store) {
    const FsrsParams params = fsrsParams(store);
    ForgettingCurve curve;

    constexpr std::size_t n = std::size(kBuckets);
    std::vector<double> gap_sum(n, 0), predicted_sum(n, 0);
    std::vector<std::int64_t> reviews(n, 0), recalled(n, 0);
    double stability_sum = 0;
    // Each word's logged answers are replayed through the learner's FSRS parameters, so that a
    // measured review is predicted from the memory the word had before it, never from the
    // stability that review (or a later one) left behind.
    std::int64_t word = -1;
    FsrsState state;
    std::string last_day;
    for (const auto& r : logged_reviews(store)) {
        // State resets whenever the word id changes, so a word's reviews must arrive together and
        // in day order for the replay to hold.
        if (r.word_id != word) {
            word = r.word_id;
            state = FsrsState{};
            last_day.clear();
        }
        // A missing gap counts as 0 for the state update, but such a review, like each word's
        // first, is never measured.
        const double gap = std::max(0.0, r.gap_days.value_or(0));
        if (r.gap_days && state.total_reviews > 0) {
            // A 6.5-day gap rounds to 7 and lands in "7-9天", while gap_sum adds 6.5, so a bucket's
            // mean_days can fall below its lower bound.
            const std::int64_t days = rounded(gap);
            for (std::size_t i = 0; i < n; ++i)
                if (days >= kBuckets[i].from && days <= kBuckets[i].to) {
                    gap_sum[i] += gap;
                    predicted_sum[i] += predicted_recall(params, gap, state.stability);
                    ++reviews[i];
                    // Familiar or better is a recall; forgotten and uncertain are not.
                    if (r.quality >= to_code(Quality::Familiar)) ++recalled[i];
                    break;
                }
            // This is the stability before this review, the same one the prediction above used.
            stability_sum += state.stability;
            ++curve.reviews;
        }
        // Elapsed days come from the previous logged day. When that cannot be computed, as on a
        // word's first review with an empty last_day, the rounded gap is used instead, floored at
        // 0.
        state.elapsed_days = std::max<std::int64_t>(0, days_between(last_day, r.day).value_or(rounded(gap)));
        // Scheduling runs only after measuring, which keeps this review's outcome out of its own
        // prediction.
        const FsrsResult next = fsrsSchedule(state, category_of_quality(r.quality), params, r.day);
        state.difficulty = next.difficulty;
        state.stability = next.stability;
        state.lapses = next.lapses;
        ++state.total_reviews;
        last_day = r.day;
    }
    // Points are still produced when there are too few reviews; `enough` only flags that.
    curve.enough = curve.reviews >= kCurveMinReviews;
    if (curve.reviews > 0) curve.stability = round_to(stability_sum / static_cast<double>(curve.reviews), 2);
    for (std::size_t i = 0; i < n; ++i) {
        // Empty buckets are left out, so the point list can skip intervals.
        if (reviews[i] == 0) continue;
        const auto count = static_cast<double>(reviews[i]);
        CurvePoint p;
        p.label = kBuckets[i].label;
        p.from = kBuckets[i].from;
        p.to = kBuckets[i].to;
        p.mean_days = round_to(gap_sum[i] / count, 2);
        p.reviews = reviews[i];
        p.recalled = recalled[i];
        // 7 recalled of 9 gives 77.8, reported as 78.
        p.measured_pct = rounded(100.0 * static_cast<double>(recalled[i]) / count);
        p.predicted_pct = rounded(100.0 * predicted_sum[i] / count);
        curve.points.push_back(std::move(p));
    }
    return curve;
}

PressureForecast pressureForecast(Store& store, std::int64_t days) {
    // Clamping to at least 1 day keeps the average's division away from zero.
    days = std::clamp<std::int64_t>(days, 1, 365);
    PressureForecast f;
    f.limit = review_limit(store);
    const std::string today = local_format(store.clock().now_ms(), "%Y-%m-%d");
    for (std::int64_t i = 0; i < days; ++i) f.days.push_back({add_days(today, i), 0, false});
    for (const auto& s : scheduled_reviews(store)) {
        const auto offset = days_between(today, s.next_date);
        // Dates that cannot be parsed, or that fall past the horizon, are skipped; overdue reviews
        // (negative offset) count toward today.
        if (!offset || *offset >= days) continue;
        ++f.days[static_cast<std::size_t>(std::max<std::int64_t>(0, *offset))].due;
    }
    for (auto& d : f.days) {
        d.over_limit = d.due > f.limit;
        f.total += d.due;
        f.peak = std::max(f.peak, d.due);
        if (d.over_limit) ++f.over_days;
    }
    // 45 due over 30 days gives 1.5.
    f.average = round_to(static_cast<double>(f.total) / static_cast<double>(days), 1);

    const std::string n = std::to_string(days), limit = std::to_string(f.limit);
    // Advice is chosen in this order: any day over the limit, then a peak at 80% of the limit or
    // more, then no reviews, then moderate. A peak equal to the limit is not over it, since
    // over_limit is strictly greater, so with limit 100 a peak of 100 or 85 gets the second
    // message.
    if (f.over_days > 0)
        f.advice = "未来 " + n + " 天中有 " + std::to_string(f.over_days) + " 天超过每日复习上限 " + limit +
                   "，最多一天 " + std::to_string(f.peak) + " 个，建议先清复习、少加新词。";
    else if (static_cast<double>(f.peak) >= 0.8 * static_cast<double>(f.limit))
        f.advice = "复习高峰接近每日上限（" + std::to_string(f.peak) + " / " + limit + "），建议控制新词数量。";
    else if (f.total == 0)
        f.advice = "未来 " + n + " 天没有待复习的词，可以放心学习新词。";
    else
        f.advice = "今天复习压力适中，适合学习新词。";
    return f;
}

TrendPrediction predictTrends(Store& store) {
    TrendPrediction t;
    t.history_days = days_with_reviews(store);
    t.enough = t.history_days >= kTrendMinDays;
    // With too little history the day list stays empty.
    if (!t.enough) return t;

    const FsrsParams params = fsrsParams(store);
    const double fallback = learner_stability(store, params);
    const std::string today = local_format(store.clock().now_ms(), "%Y-%m-%d");
    constexpr std::int64_t kDays = 7;
    std::vector<double> recall_sum(kDays, 0);
    std::vector<std::int64_t> with_recall(kDays, 0);
    for (std::int64_t i = 0; i < kDays; ++i) t.days.push_back({add_days(today, i), 0, std::nullopt});
    for (const auto& s : scheduled_reviews(store)) {
        const auto offset = days_between(today, s.next_date);
        if (!offset || *offset >= kDays) continue;
        // Overdue cards are counted on today, index 0.
        const auto i = static_cast<std::size_t>(std::max<std::int64_t>(0, *offset));
        ++t.days[i].expected_reviews;
        // Recall is judged on the day of the review, counted from the previous review.
        const auto elapsed = days_between(s.last_reviewed, t.days[i].date);
        // A card whose last review date cannot be paired with the day still counts toward
        // expected_reviews but not toward accuracy.
        if (!elapsed) continue;
        recall_sum[i] +=
            predicted_recall(params, static_cast<double>(*elapsed), s.stability > 0 ? s.stability : fallback);
        ++with_recall[i];
    }
    for (std::size_t i = 0; i < kDays; ++i)
        if (with_recall[i] > 0)
            t.days[i].expected_accuracy = rounded(100.0 * recall_sum[i] / static_cast<double>(with_recall[i]));
    return t;
}

rec::ForgettingCurve record_of(const ForgettingCurve& c) {
    rec::ForgettingCurve out;
    out.enough = c.enough;
    out.min_reviews = kCurveMinReviews;
    out.reviews = c.reviews;
    out.stability = c.stability;
    for (const auto& p : c.points) {
        rec::CurvePoint point;
        point.label = p.label;
        point.from = p.from;
        if (p.to != std::numeric_limits<std::int64_t>::max()) point.to = p.to;  // the open last bucket: null
        point.mean_days = p.mean_days;
        point.reviews = p.reviews;
        point.recalled = p.recalled;
        point.measured_pct = p.measured_pct;
        point.predicted_pct = p.predicted_pct;
        out.points.push_back(std::move(point));
    }
    return out;
}

rec::PressureForecast record_of(const PressureForecast& f) {
    rec::PressureForecast out;
    out.limit = f.limit;
    for (const auto& d : f.days) out.days.push_back({d.date, d.due, d.over_limit});
    out.total = f.total;
    out.peak = f.peak;
    out.over_days = f.over_days;
    out.average = f.average;
    out.advice = f.advice;
    return out;
}

rec::TrendPrediction record_of(const TrendPrediction& t) {
    rec::TrendPrediction out;
    out.enough = t.enough;
    out.min_days = kTrendMinDays;
    out.history_days = t.history_days;
    for (const auto& d : t.days) {
        out.days.push_back({d.date, d.expected_reviews, d.expected_accuracy});
    }
    return out;
}

}  // namespace core
