// Operations of the wrong-word book and its special review queue.

#include "core/scheduling/wrong_words.h"
#include "core/store/args.h"
#include "core/store/core.h"

namespace core {

void register_wrong_words_operations(OpRegistry& r) {
    r.add("logQuizError", [](Core& c, const json& a) {
        return logQuizError(c.store(), arg_int(a, 0, 0), arg_text(a, 1), arg_text(a, 2));
    });
    r.add("getWrongWords", [](Core& c, const json& a) { return getWrongWords(c.store(), arg_int(a, 0, 50)); });
    r.add("getErrorAnalysis", [](Core& c, const json&) { return getErrorAnalysis(c.store()); });
    r.add("getWrongWordsAdvice", [](Core& c, const json&) { return getWrongWordsAdvice(c.store()); });
    r.add("createWrongWordsReviewQueue", [](Core& c, const json& a) {
        return createWrongWordsReviewQueue(c.store(), arg_text(a, 0, "recent"), arg_int(a, 1, 30));
    });
    r.add("getReviewQueue", [](Core& c, const json&) { return getReviewQueue(c.store()); });
    r.add(
        "clearReviewQueue", [](Core& c, const json&) { return clearReviewQueue(c.store()); }, false);
}

}  // namespace core
