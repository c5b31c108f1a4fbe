#pragma once
// Word enrichment: memory aids from the compiled-in root, suffix, confusable and memory-hint
// tables, example sentences from the word notes, the library and examples.db, and the per-word
// enhancement record cached in the key-value store. Everything is built locally; the
// operations that would reach a remote service answer that the program is offline.

#include "core/library/dictionaries.h"
#include "core/store/store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kEnhancementsKey = "vocab_ai_enhancements";
inline constexpr const char* kEnhancementFailuresKey = "vocab_ai_enhancement_failures";

// MnemonicHints of a word (any case): homophone, rootAnalysis, derivatives, stripHint,
// confusing, each present only when found.
json generateMnemonic(const std::string& word);

// The root text of a word note: what follows the first line naming a root analysis, up to the
// next section, at most 200 characters; empty when the note has none.
std::string note_root_text(const std::string& note);

// `note` is the word's GptWordNote or null.
json getWordMnemonic(const std::string& word, const std::string& chinese, const json& note);
json getWordEtymology(const std::string& word, const json& note);
json getWordSentences(Store& store, const std::string& word);
json getSentences(Store& store, const std::string& word, const std::string& chinese, const json& note);

// The enhancement of a word id, built from the library row, its note, the dictionary and the
// example sentences, cached under "vocab_ai_enhancements". Throws "word not found".
json enhanceWord(Store& store, Dictionaries& dicts, std::int64_t word_id, bool force);
json getEnhancement(Store& store, std::int64_t word_id);
json enhancementStatus(KvStore& kv, const std::optional<std::vector<std::int64_t>>& word_ids);
json clearEnhancement(KvStore& kv, std::optional<std::int64_t> word_id);
json clearEnhancementFailures(KvStore& kv, const std::optional<std::vector<std::int64_t>>& word_ids);
json enrichWords();
json checkLocalStatus();

}  // namespace core
