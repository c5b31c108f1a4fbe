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

// A domain enum as the record's enum of the same texts.
template <class Record, class Domain>
Record record_enum(Domain value) {
    Record out{};
    rec::from_text(to_text(value), out);
    return out;
}

// The scheduler's verdict into its record (the verdict alone, or as advancedReview answers it).
template <class Out>
Out verdict(const FsrsResult& r) {
    Out o;
    o.difficulty = r.difficulty;
    o.stability = r.stability;
    o.retrievability = r.retrievability;
    o.interval_days = r.interval_days;
    o.interval_minutes = 0;
    o.next_review_date = r.next_review_date;
    o.phase = record_enum<rec::Phase>(r.phase);
    o.lapses = r.lapses;
    o.is_learned = r.is_learned;
    o.response_category = record_enum<rec::Category>(r.response_category);
    o.fm = r.fm;
    o.factor = r.stability;
    o.learning_step = 0;
    o.memory_durability = r.fm;
    o.is_leech = r.is_leech;
    o.should_suspend = r.should_suspend;
    return o;
}

template <class Out>
Out verdict(const MmsResult& r) {
    Out o;
    o.fm = r.fm;
    o.phase = record_enum<rec::Phase>(r.phase);
    o.learning_step = r.learning_step;
    o.factor = r.factor;
    o.difficulty = r.difficulty;
    o.interval_days = r.interval_days;
    o.interval_minutes = r.interval_minutes;
    o.next_review_date = r.next_review_date;
    o.memory_durability = r.memory_durability;
    o.is_leech = r.is_leech;
    o.should_suspend = r.should_suspend;
    o.response_category = record_enum<rec::Category>(r.response_category);
    return o;
}

// advancedReview's answer: the verdict with `success` and the interval first.
rec::SchedulerAnswer answer_of(const FsrsResult& r) {
    auto o = verdict<rec::FsrsAnswer>(r);
    o.success = true;
    o.next_interval = r.interval_days;
    return o;
}
rec::SchedulerAnswer answer_of(const MmsResult& r) {
    auto o = verdict<rec::MmsAnswer>(r);
    o.success = true;
    o.next_interval = r.interval_days;
    return o;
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

rec::ReviewOutcome outcome_of(const FsrsResult& r) { return {r.interval_days, r.fm, r.next_review_date}; }
rec::ReviewOutcome outcome_of(const MmsResult& r) { return {r.interval_days, r.fm, r.next_review_date}; }

}  // namespace

std::variant<rec::ReviewOutcome, rec::SchedulerAnswer> reviewWord(Core& core, std::int64_t word_id, const Grade& grade,
                                                                  std::optional<std::int64_t> answer_ms) {
    const auto row = read_review(core.store(), word_id);
    // A word without a row takes the learn screen's path and answers its full record.
    if (!row) return advancedReview(core, word_id, Answer::of(grade.category), answer_ms);
    if (uses_fsrs(row)) return outcome_of(fsrsReview(core, word_id, grade.category, row, answer_ms));
    // The classic screen's grade itself is logged as the quality of an MMS review.
    MmsState state = mms_state(row, MmsRead::Plain);
    const MmsResult r = mmsSchedule(state, grade.category, core.rng(), core.clock().now_ms());
    recordMmsReview(core, word_id, grade.quality, r, state, row, answer_ms);
    return outcome_of(r);
}

std::variant<rec::SchedulerResult, rec::SchedulerAnswer> mmsReview(Core& core, std::int64_t word_id,
                                                                   const Answer& answer,
                                                                   std::optional<std::int64_t> answer_ms) {
    Store& store = core.store();
    const auto row = read_review(store, word_id);
    if (!word_exists(store, word_id)) throw Error("word not found");
    if (uses_fsrs(row)) return verdict<rec::FsrsResult>(fsrsReview(core, word_id, answer.fsrs, row, answer_ms));
    if (!row) return advancedReview(core, word_id, answer, answer_ms);
    MmsState state = mms_state(row, MmsRead::Plain);
    const MmsResult r = mmsSchedule(state, answer.mms_classic, core.rng(), core.clock().now_ms());
    // The quality is that of the category as given, whatever the step made of it.
    recordMmsReview(core, word_id, to_code(quality_of(answer.mms_logged)), r, state, row, answer_ms);
    return verdict<rec::MmsResult>(r);
}

rec::SuccessResult resumeWord(Store& store, std::int64_t word_id) {
    if (!resume_review(store, word_id)) throw Error("word not found");
    return {true};
}

rec::UndoResult undoLastReview(Core& core) {
    auto& last = core.service<LastReview>();
    if (!last.undo) throw Error("没有可以撤销的答题");
    Store& store = core.store();
    Store::Transaction tx(store);
    if (!undo_review(store, *last.undo)) {
        last.undo.reset();
        throw Error("这个词在这次答题之后又有了变化，无法撤销");
    }
    tx.commit();
    const rec::UndoResult out{true, last.undo->word_id};
    last.undo.reset();
    return out;
}

rec::SchedulerAnswer advancedReview(Core& core, std::int64_t word_id, const Answer& response,
                                    std::optional<std::int64_t> answer_ms) {
    return std::visit([](const auto& r) { return answer_of(r); }, advanced_review(core, word_id, response, answer_ms));
}

}  // namespace core
