#pragma once
// The vocabulary size test: a yes/no recognition task over library words mixed with
// pseudo-words; claimed pseudo-words are subtracted to correct for guessing.

#include "core/base/practice_enums.h"
#include "core/base/rng.h"
#include "core/store/store.h"

#include <array>
#include <cstdint>
#include <string>

namespace core {

inline constexpr std::array<const char*, 20> kPseudoWords = {
    "flibber", "snorkle", "plimmet", "gronk",   "zibber", "floober", "blimple", "crandle", "drimble", "frinkle",
    "glimmer", "horgle",  "jimple",  "kribble", "lomper", "mintle",  "norgle",  "plinker", "quibble", "sprocket"};

inline constexpr std::array<const char*, 5> kVocabBands = {"cet4", "cet6", "gre", "toefl", "ielts"};

// VocabTest: per_band x 5 library words, each labelled with a random band, and the first
// pseudo_count pseudo-words, shuffled.
json vocabTestGenerate(Store& store, Rng& rng, std::int64_t per_band, std::int64_t pseudo_count, WordSource source);

struct TestAnswer {
    bool is_real = false;
    bool known = false;
};

// VocabEstimate: 20000 x max(0, hit rate - false-alarm rate).
json vocabTestSubmit(const std::vector<TestAnswer>& answers);

}  // namespace core
