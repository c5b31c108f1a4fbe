#pragma once
// The wrong-word book: quiz mistakes logged per word, ranked into recent, frequent and
// stubborn groups, a short piece of advice, and the one special review queue built from a
// group (kept as JSON in the key-value store).

#include "core/base/practice_enums.h"
#include "core/runtime/records.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

inline constexpr const char* kReviewQueueKey = "vocab_review_queue";

// Logs one wrong answer and counts it as a lapse of the word. A word id of 0 is looked up by
// the correct answer; with no word found nothing is written and `success` is false.
rec::SuccessResult logQuizError(Store& store, std::int64_t word_id, const std::string& user_input,
                                const std::string& correct_word);

// Error events joined with their words, newest first.
std::vector<rec::WrongWordRow> getWrongWords(Store& store, std::int64_t limit);
rec::ErrorAnalysis getErrorAnalysis(Store& store);
rec::WrongWordsAdvice getWrongWordsAdvice(Store& store);

rec::WrongWordsQueueResult createWrongWordsReviewQueue(Store& store, WrongWordsKind kind, std::int64_t limit);
rec::ReviewQueueAnswer getReviewQueue(Store& store);
rec::SuccessResult clearReviewQueue(Store& store);

// The words of the ids (numbers or numeric text; zeros and others dropped) with their review
// fields, in the order of the list; ids without a word are left out.
std::vector<rec::QueueWord> wordsByIds(Store& store, const json& ids);

}  // namespace core
