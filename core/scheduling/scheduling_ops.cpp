// Operations of the review loop: recording answers, the due queue and the scheduler choice.

#include "core/scheduling/algorithm.h"
#include "core/scheduling/due.h"
#include "core/scheduling/review.h"
#include "core/store/args.h"

namespace core {

void register_scheduling_operations(OpRegistry& r) {
    r.add("reviewWord", [](Core& c, const json& a) { return reviewWord(c, arg_int(a, 0, 0), arg_json(a, 1)); });
    r.add("mmsReview", [](Core& c, const json& a) { return mmsReview(c, arg_int(a, 0, 0), arg_text(a, 1)); });
    r.add("advancedReview", [](Core& c, const json& a) { return advancedReview(c, arg_int(a, 0, 0), arg_json(a, 1)); });
    r.add("getDue", [](Core& c, const json&) { return getDue(c.store(), c.clock()); });
    r.add("getAlgorithm", [](Core& c, const json&) { return getAlgorithm(c.store()); });
    r.add("setAlgorithm", [](Core& c, const json& a) { return setAlgorithm(c.store(), arg_text(a, 0)); });
    r.add("getWordAlgorithm", [](Core& c, const json& a) { return getWordAlgorithm(c.store(), arg_int(a, 0, 0)); });
    r.add("setWordAlgorithm",
          [](Core& c, const json& a) { return setWordAlgorithm(c.store(), arg_int(a, 0, 0), arg_text(a, 1)); });
    r.add("setWordAlgorithmBatch", [](Core& c, const json& a) {
        return setWordAlgorithmBatch(c.store(), arg_json(a, 0, json::array()), arg_text(a, 1));
    });
    r.add("abTestAssign", [](Core& c, const json& a) { return abTestAssign(c.store(), arg_int(a, 0, 10)); });
    r.add("compareAlgorithms", [](Core& c, const json&) { return compareAlgorithms(c.store()); });
}

}  // namespace core
