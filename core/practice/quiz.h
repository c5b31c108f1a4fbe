#pragma once
// The quiz: questions drawn from the learner's library in three modes (choice, spelling,
// listening) and the closing of a finished quiz, which awards experience points and counts the
// quiz for the daily tasks and achievements.

#include "core/base/practice_enums.h"
#include "core/base/rng.h"
#include "core/store/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kQuizSessionsKey = "vocab_quiz_sessions";
inline constexpr const char* kPerfectQuizKey = "vocab_perfect_quiz_count";

// What the built-in dictionary says about a word, as far as choosing distractors needs it.
struct LexiconFacts {
    std::string pos;                    // main part of speech ("n", "v", "adj", ...), empty when unknown
    std::int64_t frequency_rank = 0;    // corpus rank, 0 when unknown
    std::vector<std::string> synonyms;  // WordNet synonyms, lower case
};
using LexiconLookup = std::function<LexiconFacts(const std::string& word)>;

// Facts of an EcdictEntry record (null gives empty facts).
LexiconFacts lexicon_facts(const json& ecdict_entry);

// Questions of one quiz (QuizQuestion records). A count outside 1..50 is clamped (0: 10).
// Choice options never offer a synonym of the answer or the answer's own Chinese text as a
// wrong option, and prefer words of the same part of speech and a similar frequency.
json quizGenerate(Store& store, Rng& rng, QuizMode mode, std::int64_t count, WordSource source,
                  const LexiconLookup& lexicon);

// Closes a quiz: 8 XP per right answer, 50 more for a perfect one, added to `total_xp`, and the
// quiz counted for today (UTC) and, when perfect, as a perfect quiz.
json quizSubmit(Store& store, std::int64_t correct, std::int64_t total);

}  // namespace core
