// The word-part tables behind memory hints: common Latin and Greek roots, derivational suffixes
// and easily confused word pairs. The core's hint operations and the data generator's notes read
// the same tables, so a hint and a note never disagree.
#pragma once

#include <utility>
#include <vector>

namespace core {

struct RootHint {
    const char* root;
    const char* meaning;
    std::vector<const char*> examples;
};

struct SuffixHint {
    const char* suffix;
    const char* label;
    const char* hint;
};

// Order matters: among equally long roots found in a word, the earlier one wins.
const std::vector<RootHint>& root_hints();
// Tried in order; the first suffix a word ends with applies.
const std::vector<SuffixHint>& suffix_hints();
// Each word with the word it is confused with, both ways round.
const std::vector<std::pair<const char*, const char*>>& confusable_pairs();

}  // namespace core
