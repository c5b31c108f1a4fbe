#pragma once
// The grammar checker: pattern rules for the typical errors of Chinese-speaking learners of
// English (articles, third-person -s, tenses, prepositions, word order, confusable words), then,
// for sentences of five words or more, a few checks over the part-of-speech tagger's output.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace core {

struct GrammarIssue {
    std::string type;
    std::string message;
    std::string suggestion;
    bool operator==(const GrammarIssue&) const = default;
};

struct GrammarResult {
    bool correct = true;
    std::vector<GrammarIssue> issues;
    std::string feedback_cn;
    bool has_feedback = false;  // a blank sentence gets no summary at all
};

nlohmann::ordered_json to_json(const GrammarIssue& issue);
nlohmann::ordered_json to_json(const std::vector<GrammarIssue>& issues);
// {correct, issues, feedback_cn}; feedback_cn is left out for a blank sentence.
nlohmann::ordered_json to_json(const GrammarResult& result);

// The rule families in order, then the tagger stage for five words or more.
GrammarResult checkSentenceGrammar(std::string_view sentence);

// The rule families alone, in order (the first step of checkSentenceGrammar).
std::vector<GrammarIssue> checkGrammarRules(std::string_view sentence);

// The tagger stage alone.
std::vector<GrammarIssue> nlpCheckGrammar(std::string_view text);

// The third-person -s form of a verb: a final y becomes ies; after o, ch, sh, s, x or z add es
// (z only when `with_z`); otherwise add s.
std::string third_person_s(std::string_view verb, bool with_z = true);

}  // namespace core
