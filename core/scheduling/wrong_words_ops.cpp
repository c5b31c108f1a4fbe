// Operations of the wrong-word book and its special review queue.

#include "core/runtime/handlers.h"
#include "core/scheduling/wrong_words.h"

namespace core::ops {

// The wrong-word functions work on the store alone, so only it is passed from the core.
rec::SuccessResult logQuizError(Core& c, const args::logQuizError& a) {
    return core::logQuizError(c.store(), a.word_id, a.user_input, a.correct_word);
}
// The limit goes unchanged to getWrongWords, which uses it as the number of newest events to read.
std::vector<rec::WrongWordRow> getWrongWords(Core& c, const args::getWrongWords& a) {
    return core::getWrongWords(c.store(), a.limit);
}
rec::ErrorAnalysis getErrorAnalysis(Core& c) { return core::getErrorAnalysis(c.store()); }
rec::WrongWordsAdvice getWrongWordsAdvice(Core& c) { return core::getWrongWordsAdvice(c.store()); }
rec::WrongWordsQueueResult createWrongWordsReviewQueue(Core& c, const args::createWrongWordsReviewQueue& a) {
    // kind and limit go through as given; a limit of 0 or less removes the stored queue.
    return core::createWrongWordsReviewQueue(c.store(), a.kind, a.limit);
}
rec::ReviewQueueAnswer getReviewQueue(Core& c) { return core::getReviewQueue(c.store()); }
// Always reports success, whether or not a queue was stored.
rec::SuccessResult clearReviewQueue(Core& c) { return core::clearReviewQueue(c.store()); }

}  // namespace core::ops
