// Operations of the practice screens: the quiz, the vocabulary size test, reading,
// conversation and the chat partner; the grammar checker, the part-of-speech tags and the
// pronunciation checker.

#include "core/base/row.h"
#include "core/library/dictionaries.h"
#include "core/practice/chat_partner.h"
#include "core/practice/conversation.h"
#include "core/practice/grammar.h"
#include "core/practice/pronunciation.h"
#include "core/practice/quiz.h"
#include "core/practice/reading.h"
#include "core/practice/tagger.h"
#include "core/practice/vocab_test.h"
#include "core/runtime/handlers.h"

#include <optional>

namespace core::ops {

namespace {

rec::GrammarIssue record_of(const GrammarIssue& i) { return {i.type, i.message, i.suggestion}; }

std::vector<rec::GrammarIssue> records_of(const std::vector<GrammarIssue>& issues) {
    std::vector<rec::GrammarIssue> out;
    for (const auto& i : issues) out.push_back(record_of(i));
    return out;
}

}  // namespace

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

namespace {

// The article pool and the dialogue file, read once and kept; a failed read is tried again on
// the next call.
class PracticeFiles {
public:
    explicit PracticeFiles(Core& c) : core_(c) {}
    const std::vector<ReadingPassage>& articles() {
        if (!articles_) articles_ = read_article_pool(core_.assets());
        static const std::vector<ReadingPassage> none;
        return articles_ ? *articles_ : none;
    }
    const nlohmann::json& dialogues() {
        if (!dialogues_) dialogues_ = read_dialogue_file(core_.assets());
        static const nlohmann::json none = nlohmann::json::array();
        return dialogues_ ? *dialogues_ : none;
    }

private:
    Core& core_;
    std::optional<std::vector<ReadingPassage>> articles_;
    std::optional<nlohmann::json> dialogues_;
};

}  // namespace

// -- reading and conversation
json generateAiReading(Core& c, const args::generateAiReading& a) {
    return to_json(core::generateAiReading(c.rng(), c.service<PracticeFiles>().articles(), a.level));
}
json readingExtract(Core& c, const args::readingExtract& a) { return core::readingExtract(c.store(), a.text); }
json readingLearn(Core& c, const args::readingLearn& a) { return core::readingLearn(c.store(), a.text); }
json generateConversation(Core& c, const args::generateConversation& a) {
    return to_json(core::generateConversation(c.rng(), c.service<PracticeFiles>().dialogues(), a.topic));
}

// -- the chat partner
rec::ChatReply voiceRespond(Core& c, const args::voiceRespond& a) {
    std::vector<ChatMessage> history;
    if (a.history.is_array()) {
        for (const auto& entry : a.history) {
            if (!entry.is_object()) continue;
            auto text = entry.find("text");
            auto role = entry.find("role");
            history.push_back({role != entry.end() && role->is_string() ? role->get<std::string>() : "",
                               text != entry.end() && text->is_string() ? text->get<std::string>() : ""});
        }
    }
    return {core::voiceRespond(c.rng(), history, a.message)};
}

// -- grammar and pronunciation: these read nothing from the library and store nothing.
// The target word and its meaning are accepted for the callers' sake; the check reads only the
// sentence.
rec::GrammarResult checkSentenceGrammar(Core&, const args::checkSentenceGrammar& a) {
    const GrammarResult r = core::checkSentenceGrammar(a.sentence);
    rec::GrammarResult out{r.correct, records_of(r.issues), std::nullopt};
    if (r.has_feedback) out.feedback_cn = r.feedback_cn;  // none for a blank sentence
    return out;
}
std::vector<rec::GrammarIssue> nlpCheckGrammar(Core&, const args::nlpCheckGrammar& a) {
    return records_of(core::nlpCheckGrammar(a.text));
}
json getPosTags(Core&, const args::getPosTags& a) { return core::to_json(core::getPosTags(a.text)); }
json analyzePronunciation(Core&, const args::analyzePronunciation& a) {
    return core::to_json(core::analyzePronunciation(a.word, a.spoken));
}
std::vector<std::string> getPronunciationHints(Core&, const args::getPronunciationHints& a) {
    return core::getPronunciationHints(a.word);
}

}  // namespace core::ops
