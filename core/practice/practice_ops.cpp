// Operations of the practice screens: the quiz and the vocabulary size test.

#include "core/library/dictionaries.h"
#include "core/ops/handlers.h"
#include "core/practice/quiz.h"
#include "core/practice/vocab_test.h"
#include "core/store/row.h"

namespace core::ops {

json quizGenerate(Core& c, const args::quizGenerate& a) {
    Dictionaries& dict = dictionaries(c);
    return core::quizGenerate(c.store(), c.rng(), a.mode, a.count, a.source,
                              [&](const std::string& word) { return lexicon_facts(dict.ecdictLookup(word)); });
}
json quizSubmit(Core& c, const args::quizSubmit& a) { return core::quizSubmit(c.store(), a.correct, a.total); }

json vocabTestGenerate(Core& c, const args::vocabTestGenerate& a) {
    return core::vocabTestGenerate(c.store(), c.rng(), a.per_band, a.pseudo_words, a.source);
}
json vocabTestSubmit(Core&, const args::vocabTestSubmit& a) {
    std::vector<TestAnswer> answers;
    if (a.answers.is_array())
        for (const auto& item : a.answers)
            if (item.is_object())
                answers.push_back({item.value("is_real", false) == true, item.value("known", false) == true});
    return core::vocabTestSubmit(answers);
}

}  // namespace core::ops
