#pragma once
// The example sentence database examples.db: the written pairs of data/examples/*.tsv, and for a
// shipped word without one, WordNet's English usage examples with an empty Chinese side.

#include "outputs.h"
#include "wordnet.h"

#include <string>
#include <string_view>
#include <vector>

namespace datagen {

struct ExamplePair {
    std::string word;  // lower-case headword
    std::string en;
    std::string cn;  // empty for WordNet's examples
};

inline constexpr size_t kMaxExamples = 3;

// Rows "word<TAB>English<TAB>Chinese" of one example file, in file order, the word lower-cased.
// Throws on a row without three non-empty cells.
std::vector<ExamplePair> read_example_pairs(std::string_view tsv_text);

// The headword and the inflected forms its exchange field names.
std::vector<std::string> word_forms(const DictRow& row);

// The rows of examples.db, by word and then in source order: at most kMaxExamples written pairs
// per word, and for each of `words` without any, up to kMaxExamples WordNet examples that use the
// word or one of its forms.
std::vector<ExamplePair> example_rows(const std::vector<ExamplePair>& written, const std::vector<const DictRow*>& words,
                                      const WordNet& wordnet);

// Bytes of examples.db: table examples (word, sentence_en, sentence_cn) with index idx_w on word.
std::string examples_image(const std::vector<ExamplePair>& rows);

}  // namespace datagen
