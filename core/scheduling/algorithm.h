#pragma once
// Which scheduler a word uses: the learner's default for new words, per-word choice, the
// alternating assignment for comparing the two, and their averages side by side.

#include "core/scheduling/review_types.h"
#include "core/store/store.h"

#include <string>
#include <vector>

namespace core {

// Mms only when the stored default (or, without one, `algorithm`) is exactly "mms".
Algorithm default_algorithm(Store& store);
json getAlgorithm(Store& store);
json setAlgorithm(Store& store, Algorithm algorithm);
json getWordAlgorithm(Store& store, std::int64_t word_id);
json setWordAlgorithm(Store& store, std::int64_t word_id, Algorithm algorithm);
json setWordAlgorithmBatch(Store& store, const std::vector<std::int64_t>& word_ids, Algorithm algorithm);
json abTestAssign(Store& store, std::int64_t block_size);
json compareAlgorithms(Store& store);

}  // namespace core
