#pragma once
// The wrong-word book: quiz mistakes logged per word, ranked into recent, frequent and
// stubborn groups, a short piece of advice, and the one special review queue built from a
// group (kept as JSON in the key-value store).

#include "core/base/practice_enums.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

inline constexpr const char* kReviewQueueKey = "vocab_review_queue";

// Logs one wrong answer and counts it as a lapse of the word. A word id of 0 is looked up by
// the correct answer; with no word found nothing is written and `success` is false.
json logQuizError(Store& store, std::int64_t word_id, const std::string& user_input, const std::string& correct_word);

// Error events joined with their words, newest first.
json getWrongWords(Store& store, std::int64_t limit);
json getErrorAnalysis(Store& store);
json getWrongWordsAdvice(Store& store);

json createWrongWordsReviewQueue(Store& store, WrongWordsKind kind, std::int64_t limit);
json getReviewQueue(Store& store);
json clearReviewQueue(Store& store);

// The words of the ids (numbers or numeric text; zeros and others dropped) with their review
// fields, in the order of the list; ids without a word are left out.
json wordsByIds(Store& store, const json& ids);

}  // namespace core
