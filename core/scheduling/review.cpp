#include "core/scheduling/review.h"

#include "core/base/error.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/fsrs.h"
#include "core/scheduling/mms.h"
#include "core/store/tables/daily_stats.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/words.h"

#include <optional>
#include <variant>

namespace core {

namespace {

// The last review this core recorded, kept so that `undoLastReview` can take it back.
struct LastReview {
    explicit LastReview(Core&) {}
    std::optional<ReviewUndo> undo;
};

// Writes one review (the word's row, its log row, the day's counters) in one transaction and
// keeps what it wrote over as the core's last review.
void record_review(Core& core, const ReviewState& next, std::int64_t quality, Category answer,
                   std::optional<std::int64_t> answer_ms, bool is_new, bool correct) {
    Store& store = core.store();
    const std::string today = core.clock().day_key();
    auto& last = core.service<LastReview>();
    ReviewUndo undo = undo_before_review(store, next.word_id, today);
    Store::Transaction tx(store);
    replace_review(store, next);
    append_review_log(store, {next.word_id, quality, rating_of(answer), next.algorithm, answer_ms, LogSource::Screen});
    count_review(store, today, is_new, correct);
    undo_after_review(store, undo);
    tx.commit();
    last.undo = std::move(undo);
}

// The result of either scheduler, as advancedReview answers it: `success` and the interval
// first.
json with_success(const json& result, std::int64_t interval) {
    json out = json::object();
    out["success"] = true;
    out["next_interval"] = interval;
    for (const auto& [k, v] : result.items()) out[k] = v;
    return out;
}

// Records one FSRS review of the word whose row (if any) is `row`.
FsrsResult fsrsReview(Core& core, std::int64_t word_id, Category response, const std::optional<ReviewState>& row,
                      std::optional<std::int64_t> answer_ms) {
    Store& store = core.store();
    const std::string today = core.clock().day_key();
    const FsrsResult r = fsrsSchedule(fsrsState(row, today), response, fsrsParams(store), today);
    // A word reset by the schema migration (phase new again) counts as new once more.
    const bool is_new = !row || row->total_reviews == 0 || !row->phase || *row->phase == Phase::New;
    const Quality quality = quality_of(r.response_category);

    ReviewState next;
    next.word_id = word_id;
    next.ease_factor = next.fm = static_cast<double>(r.fm);
    next.interval_days = r.interval_days;
    next.next_review = r.next_review_date;
    next.last_reviewed = today;
    next.is_learned = r.is_learned;
    next.algorithm = Algorithm::Fsrs;
    next.phase = r.phase;
    next.learning_step = 0;
    next.factor = r.stability;
    next.difficulty = r.difficulty;
    next.interval_minutes = 0;
    next.lapses = r.lapses;
    next.is_blocked = r.should_suspend;

    record_review(core, next, to_code(quality), r.response_category, answer_ms, is_new, quality >= Quality::Familiar);
    return r;
}

// Records one MMS review of the word whose row (if any) was `old`; `state` is the state after
// the step (its lapse count is stored).
void recordMmsReview(Core& core, std::int64_t word_id, std::int64_t quality, const MmsResult& result,
                     const MmsState& state, const std::optional<ReviewState>& old,
                     std::optional<std::int64_t> answer_ms) {
    const std::string today = core.clock().day_key();
    const bool first = !old || old->total_reviews == 0;

    ReviewState next;
    next.word_id = word_id;
    next.ease_factor = next.fm = result.fm;
    next.interval_days = result.interval_days;
    next.next_review = result.next_review_date;
    next.last_reviewed = today;
    next.is_learned = result.phase == Phase::Mastered;
    next.algorithm = Algorithm::Mms;
    next.phase = result.phase;
    next.learning_step = result.learning_step;
    next.factor = result.factor;
    next.difficulty = result.difficulty;
    next.interval_minutes = result.interval_minutes;
    next.lapses = state.lapses;
    next.is_blocked = result.should_suspend;

    record_review(core, next, quality, result.response_category, answer_ms, first,
                  quality >= to_code(Quality::WellFamiliar));
}

bool uses_fsrs(const std::optional<ReviewState>& row) { return row && row->algorithm == Algorithm::Fsrs; }

using SchedulerResult = std::variant<FsrsResult, MmsResult>;

// The learn screen's review: the row's algorithm, or the default one for a word without an
// algorithm; MMS reads the row with its fallbacks.
SchedulerResult advanced_review(Core& core, std::int64_t word_id, const Answer& answer,
                                std::optional<std::int64_t> answer_ms) {
    Store& store = core.store();
    const auto row = read_review(store, word_id);
    const Algorithm algorithm = row && row->algorithm ? *row->algorithm : default_algorithm(store);
    if (algorithm == Algorithm::Fsrs) return fsrsReview(core, word_id, answer.fsrs, row, answer_ms);
    MmsState state = mms_state(row, MmsRead::WithFallbacks);
    const MmsResult r = mmsSchedule(state, answer.mms_learn, core.rng(), core.clock().now_ms());
    recordMmsReview(core, word_id, to_code(quality_of(r.response_category)), r, state, row, answer_ms);
    return r;
}

ReviewOutcome outcome_of(const FsrsResult& r) { return {r.interval_days, r.fm, r.next_review_date}; }
ReviewOutcome outcome_of(const MmsResult& r) { return {r.interval_days, r.fm, r.next_review_date}; }

}  // namespace

json to_json(const ReviewOutcome& o) {
    return {{"next_interval", o.interval_days},
            {"ease_factor", std::visit([](auto v) { return json(v); }, o.ease_factor)},
            {"next_review", o.next_review}};
}

json reviewWord(Core& core, std::int64_t word_id, const Grade& grade, std::optional<std::int64_t> answer_ms) {
    const auto row = read_review(core.store(), word_id);
    // A word without a row takes the learn screen's path and answers its full record.
    if (!row) return advancedReview(core, word_id, Answer::of(grade.category), answer_ms);
    if (uses_fsrs(row)) return to_json(outcome_of(fsrsReview(core, word_id, grade.category, row, answer_ms)));
    // The classic screen's grade itself is logged as the quality of an MMS review.
    MmsState state = mms_state(row, MmsRead::Plain);
    const MmsResult r = mmsSchedule(state, grade.category, core.rng(), core.clock().now_ms());
    recordMmsReview(core, word_id, grade.quality, r, state, row, answer_ms);
    return to_json(outcome_of(r));
}

json mmsReview(Core& core, std::int64_t word_id, const Answer& answer, std::optional<std::int64_t> answer_ms) {
    Store& store = core.store();
    const auto row = read_review(store, word_id);
    if (!word_exists(store, word_id)) throw Error("word not found");
    if (uses_fsrs(row)) return to_json(fsrsReview(core, word_id, answer.fsrs, row, answer_ms));
    if (!row) return advancedReview(core, word_id, answer, answer_ms);
    MmsState state = mms_state(row, MmsRead::Plain);
    const MmsResult r = mmsSchedule(state, answer.mms_classic, core.rng(), core.clock().now_ms());
    // The quality is that of the category as given, whatever the step made of it.
    recordMmsReview(core, word_id, to_code(quality_of(answer.mms_logged)), r, state, row, answer_ms);
    return to_json(r);
}

json resumeWord(Store& store, std::int64_t word_id) {
    if (!resume_review(store, word_id)) throw Error("word not found");
    json out = json::object();
    out["success"] = true;
    return out;
}

json undoLastReview(Core& core) {
    auto& last = core.service<LastReview>();
    if (!last.undo) throw Error("没有可以撤销的答题");
    Store& store = core.store();
    Store::Transaction tx(store);
    if (!undo_review(store, *last.undo)) {
        last.undo.reset();
        throw Error("这个词在这次答题之后又有了变化，无法撤销");
    }
    tx.commit();
    json out = json::object();
    out["success"] = true;
    out["word_id"] = last.undo->word_id;
    last.undo.reset();
    return out;
}

json advancedReview(Core& core, std::int64_t word_id, const Answer& response, std::optional<std::int64_t> answer_ms) {
    return std::visit([](const auto& r) { return with_success(to_json(r), r.interval_days); },
                      advanced_review(core, word_id, response, answer_ms));
}

}  // namespace core
