#pragma once
// Which scheduler a word uses: the learner's default for new words, per-word choice, the
// alternating assignment for comparing the two, and their averages side by side.

#include "core/scheduling/review_types.h"
#include "core/store/store.h"

#include <string>

namespace core {

// Mms only when the stored default (or, without one, `algorithm`) is exactly "mms".
Algorithm default_algorithm(Store& store);
json getAlgorithm(Store& store);
json setAlgorithm(Store& store, const std::string& algorithm);
json getWordAlgorithm(Store& store, std::int64_t word_id);
json setWordAlgorithm(Store& store, std::int64_t word_id, const std::string& algorithm);
json setWordAlgorithmBatch(Store& store, const json& word_ids, const std::string& algorithm);
json abTestAssign(Store& store, std::int64_t block_size);
json compareAlgorithms(Store& store);

}  // namespace core
