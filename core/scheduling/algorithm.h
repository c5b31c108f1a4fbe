#pragma once
// Which scheduler a word uses: the learner's default for new words, per-word choice, the
// alternating assignment for comparing the two, and their averages side by side.

#include "core/runtime/records.h"
#include "core/scheduling/review_types.h"
#include "core/store/store.h"

#include <string>
#include <vector>

namespace core {

// Mms only when the stored default (or, without one, `algorithm`) is exactly "mms".
Algorithm default_algorithm(Store& store);
rec::AlgorithmChoice getAlgorithm(Store& store);
rec::AlgorithmChoice setAlgorithm(Store& store, Algorithm algorithm);
rec::WordAlgorithm getWordAlgorithm(Store& store, std::int64_t word_id);
rec::WordAlgorithm setWordAlgorithm(Store& store, std::int64_t word_id, Algorithm algorithm);
rec::AlgorithmBatch setWordAlgorithmBatch(Store& store, const std::vector<std::int64_t>& word_ids, Algorithm algorithm);
rec::AbTestAssignment abTestAssign(Store& store, std::int64_t block_size);
rec::AlgorithmComparison compareAlgorithms(Store& store);

}  // namespace core
