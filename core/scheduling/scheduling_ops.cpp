// Operations of the review loop: recording answers, the due queue and the scheduler choice.

#include "core/runtime/handlers.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/due.h"
#include "core/scheduling/new_word_allowance.h"
#include "core/scheduling/review.h"

namespace core::ops {

// Forwards the decoded arguments unchanged; answer_ms is passed as given, so a screen that
// measured nothing leaves it empty.
std::variant<rec::ReviewOutcome, rec::SchedulerAnswer> reviewWord(Core& c, const args::reviewWord& a) {
    return core::reviewWord(c, a.word_id, a.grade, a.answer_ms);
}
std::variant<rec::SchedulerResult, rec::SchedulerAnswer> mmsReview(Core& c, const args::mmsReview& a) {
    // The screen's `category` argument is what mmsReview takes as its Answer.
    return core::mmsReview(c, a.word_id, a.category, a.answer_ms);
}
rec::SchedulerAnswer advancedReview(Core& c, const args::advancedReview& a) {
    return core::advancedReview(c, a.word_id, a.response, a.answer_ms);
}
// Needs the whole core, not just the store, because only the last review this core recorded can be
// taken back.
rec::UndoResult undoLastReview(Core& c) { return core::undoLastReview(c); }
// Resuming only touches the word's row, so the store alone is passed.
rec::SuccessResult resumeWord(Core& c, const args::resumeWord& a) { return core::resumeWord(c.store(), a.word_id); }
// The due queue gets the core's clock, so "due" is judged by that clock rather than any other
// source of time.
std::vector<rec::DueEntry> getDue(Core& c) { return core::getDue(c.store(), c.clock()); }
// Both allowance operations are keyed by the clock's current day key, so a grant applies to that
// day's allowance.
rec::NewWordAllowance newWordAllowance(Core& c) { return core::newWordAllowance(c.store(), c.clock().day_key()); }
rec::NewWordAllowance grantExtraNewWords(Core& c) { return core::grantExtraNewWords(c.store(), c.clock().day_key()); }
rec::AlgorithmChoice getAlgorithm(Core& c) { return core::getAlgorithm(c.store()); }
rec::AlgorithmChoice setAlgorithm(Core& c, const args::setAlgorithm& a) {
    return core::setAlgorithm(c.store(), a.algorithm);
}
rec::WordAlgorithm getWordAlgorithm(Core& c, const args::getWordAlgorithm& a) {
    return core::getWordAlgorithm(c.store(), a.word_id);
}
rec::WordAlgorithm setWordAlgorithm(Core& c, const args::setWordAlgorithm& a) {
    return core::setWordAlgorithm(c.store(), a.word_id, a.algorithm);
}
rec::AlgorithmBatch setWordAlgorithmBatch(Core& c, const args::setWordAlgorithmBatch& a) {
    return core::setWordAlgorithmBatch(c.store(), a.word_ids, a.algorithm);
}
rec::AbTestAssignment abTestAssign(Core& c, const args::abTestAssign& a) {
    // block_size goes through as given; the assignment works on the store alone.
    return core::abTestAssign(c.store(), a.block_size);
}
rec::AlgorithmComparison compareAlgorithms(Core& c) { return core::compareAlgorithms(c.store()); }

}  // namespace core::ops
