// Operations of the practice screens: the quiz and the vocabulary size test; the grammar
// checker, the part-of-speech tags and the pronunciation checker.

#include "core/library/dictionaries.h"
#include "core/ops/handlers.h"
#include "core/practice/grammar.h"
#include "core/practice/pronunciation.h"
#include "core/practice/quiz.h"
#include "core/practice/tagger.h"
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

// -- grammar and pronunciation: these read nothing from the library and store nothing.
// The target word and its meaning are accepted for the callers' sake; the check reads only the
// sentence.
json checkSentenceGrammar(Core&, const args::checkSentenceGrammar& a) {
    return core::to_json(core::checkSentenceGrammar(a.sentence));
}
json nlpCheckGrammar(Core&, const args::nlpCheckGrammar& a) { return core::to_json(core::nlpCheckGrammar(a.text)); }
json getPosTags(Core&, const args::getPosTags& a) { return core::to_json(core::getPosTags(a.text)); }
json analyzePronunciation(Core&, const args::analyzePronunciation& a) {
    return core::to_json(core::analyzePronunciation(a.word, a.spoken));
}
json getPronunciationHints(Core&, const args::getPronunciationHints& a) { return core::getPronunciationHints(a.word); }

}  // namespace core::ops
