// Operations of the wrong-word book and its special review queue.

#include "core/runtime/handlers.h"
#include "core/scheduling/wrong_words.h"

namespace core::ops {

json logQuizError(Core& c, const args::logQuizError& a) {
    return core::logQuizError(c.store(), a.word_id, a.user_input, a.correct_word);
}
json getWrongWords(Core& c, const args::getWrongWords& a) { return core::getWrongWords(c.store(), a.limit); }
json getErrorAnalysis(Core& c) { return core::getErrorAnalysis(c.store()); }
json getWrongWordsAdvice(Core& c) { return core::getWrongWordsAdvice(c.store()); }
json createWrongWordsReviewQueue(Core& c, const args::createWrongWordsReviewQueue& a) {
    return core::createWrongWordsReviewQueue(c.store(), a.kind, a.limit);
}
json getReviewQueue(Core& c) { return core::getReviewQueue(c.store()); }
json clearReviewQueue(Core& c) { return core::clearReviewQueue(c.store()); }

}  // namespace core::ops
