#pragma once
// Analyses of the learner's own history for the analysis screen: the measured forgetting
// curve beside the one the FSRS model predicts, the reviews due on each coming day, and the
// next week's expected reviews and accuracy.

#include "core/runtime/records.h"
#include "core/scheduling/fsrs.h"
#include "core/store/store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

// Reviews with a previous review needed before the measured curve means anything.
inline constexpr std::int64_t kCurveMinReviews = 50;
// Days with reviews needed before a prediction is made.
inline constexpr std::int64_t kTrendMinDays = 7;

// One interval bucket: reviews made `from`..`to` days (rounded) after the word's previous review.
struct CurvePoint {
    std::string label;
    std::int64_t from = 0, to = 0;
    double mean_days = 0;  // mean measured interval of the bucket
    std::int64_t reviews = 0, recalled = 0;
    std::int64_t measured_pct = 0;   // recalled share of the bucket's reviews
    std::int64_t predicted_pct = 0;  // the model's mean recall for the bucket's reviews
};

// The measured curve beside the model's: each measured review is predicted from the
// stability its word had before it, replaying the word's logged answers with the learner's
// FSRS parameters.
struct ForgettingCurve {
    bool enough = false;             // at least kCurveMinReviews measured reviews
    std::int64_t reviews = 0;        // reviews with a previous review
    double stability = 0;            // days; mean stability before the measured reviews
    std::vector<CurvePoint> points;  // non-empty buckets, shortest interval first
};

struct ForecastDay {
    std::string date;  // local date
    std::int64_t due = 0;
    bool over_limit = false;
};

struct PressureForecast {
    std::int64_t limit = 0;         // the daily review limit
    std::vector<ForecastDay> days;  // today first; overdue reviews count today
    std::int64_t total = 0, peak = 0, over_days = 0;
    double average = 0;
    std::string advice;
};

struct TrendDay {
    std::string date;
    std::int64_t expected_reviews = 0;
    std::optional<std::int64_t> expected_accuracy;  // none without reviews that day
};

struct TrendPrediction {
    bool enough = false;  // at least kTrendMinDays days with reviews
    std::int64_t history_days = 0;
    std::vector<TrendDay> days;  // the next seven days, today first
};

// The model's probability of recall `days` after a review of a memory of `stability` days.
double predicted_recall(const FsrsParams& params, double days, double stability);

ForgettingCurve forgettingCurve(Store& store);
PressureForecast pressureForecast(Store& store, std::int64_t days);
TrendPrediction predictTrends(Store& store);

// The records the analysis screen reads.
rec::ForgettingCurve record_of(const ForgettingCurve& c);
rec::PressureForecast record_of(const PressureForecast& f);
rec::TrendPrediction record_of(const TrendPrediction& t);

}  // namespace core
