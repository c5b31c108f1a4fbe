// Operations of the review loop: recording answers, the due queue and the scheduler choice.

#include "core/runtime/handlers.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/due.h"
#include "core/scheduling/new_word_allowance.h"
#include "core/scheduling/review.h"

namespace core::ops {

json reviewWord(Core& c, const args::reviewWord& a) { return core::reviewWord(c, a.word_id, a.grade, a.answer_ms); }
json mmsReview(Core& c, const args::mmsReview& a) { return core::mmsReview(c, a.word_id, a.category, a.answer_ms); }
json advancedReview(Core& c, const args::advancedReview& a) {
    return core::advancedReview(c, a.word_id, a.response, a.answer_ms);
}
json undoLastReview(Core& c) { return core::undoLastReview(c); }
json resumeWord(Core& c, const args::resumeWord& a) { return core::resumeWord(c.store(), a.word_id); }
json getDue(Core& c) { return core::getDue(c.store(), c.clock()); }
json newWordAllowance(Core& c) { return core::newWordAllowance(c.store(), c.clock().day_key()); }
json grantExtraNewWords(Core& c) { return core::grantExtraNewWords(c.store(), c.clock().day_key()); }
json getAlgorithm(Core& c) { return core::getAlgorithm(c.store()); }
json setAlgorithm(Core& c, const args::setAlgorithm& a) { return core::setAlgorithm(c.store(), a.algorithm); }
json getWordAlgorithm(Core& c, const args::getWordAlgorithm& a) { return core::getWordAlgorithm(c.store(), a.word_id); }
json setWordAlgorithm(Core& c, const args::setWordAlgorithm& a) {
    return core::setWordAlgorithm(c.store(), a.word_id, a.algorithm);
}
json setWordAlgorithmBatch(Core& c, const args::setWordAlgorithmBatch& a) {
    return core::setWordAlgorithmBatch(c.store(), a.word_ids, a.algorithm);
}
json abTestAssign(Core& c, const args::abTestAssign& a) { return core::abTestAssign(c.store(), a.block_size); }
json compareAlgorithms(Core& c) { return core::compareAlgorithms(c.store()); }

}  // namespace core::ops
