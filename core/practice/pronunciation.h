#pragma once
// The pronunciation checker: compares what the learner said, as text, with the target word
// letter by letter, and gives a similarity, a per-letter marking, a Chinese verdict and one hint
// (a spelling-to-sound rule, a sound Chinese speakers often replace, or the syllables).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

struct LetterMark {
    std::string letter;  // the learner's letter, "_" where the learner's text is shorter
    bool correct = false;
    bool operator==(const LetterMark&) const = default;
};

struct PronunciationResult {
    bool correct = false;
    std::string feedback;
    std::optional<std::string> suggestion;
    std::vector<LetterMark> details;
    std::vector<std::string> syllables;
    std::optional<std::string> errorType;
};

// {correct, feedback, suggestion?, details, syllables, errorType?}; absent fields are left out.
nlohmann::ordered_json to_json(const PronunciationResult& result);

PronunciationResult analyzePronunciation(std::string_view word, std::string_view user_text);

// Every matching hint of the spelling table in order, then the syllable count and split.
std::vector<std::string> getPronunciationHints(std::string_view word);

// The word, lower-cased, split into syllables at the vowels a, e, i, o, u.
std::vector<std::string> split_syllables(std::string_view word);

}  // namespace core
