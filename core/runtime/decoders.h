#pragma once
// Named decoders of the enum arguments: each turns one argument, as it arrived (null when it
// was left out), into the value its operation works with. The fallback of each argument (what
// an unknown or malformed value means) is written here and nowhere else; the generated
// operation table calls these by the names the manifest gives.

#include "core/base/practice_enums.h"
#include "core/base/review_enums.h"
#include "core/store/store.h"

namespace core {

// `review`: a grade 0-5 of the classic screen. 0-1 forget, 2-3 uncertain, 4 familiar,
// 5 well familiar, anything else familiar; an MMS review logs the number itself (its whole
// part), anything but a number as 2.
Grade decode_grade(const json& value);

// `advancedReview`: for FSRS a number rounded to a grade (0 forget, 1 uncertain, 2 familiar,
// 3-4 well familiar, 5 mastered, others familiar) or a category text trimmed and lower-cased
// (unknown: familiar); for MMS the JSON's text compared exactly (a category, "unwanted",
// "sticking" as forget, unknown: uncertain), an empty or missing one familiar.
Answer decode_card_answer(const json& value);

// `mmsReview`: the argument as text (numbers and booleans in their JSON form). FSRS reads it
// trimmed and lower-cased (unknown: familiar); MMS reads it exactly, as advancedReview does on
// a word without a review row, and otherwise with an empty text uncertain; the log row of the
// latter takes the quality of the text's exact category (unknown and "unwanted": familiar).
Answer decode_category_text(const json& value);

// setAlgorithm, setWordAlgorithm(Batch): FSRS only for the text "fsrs" exactly, else MMS.
Algorithm decode_requested_algorithm(const json& value);

// quizGenerate: "spelling" or "listening" exactly, anything else the choice quiz.
QuizMode decode_quiz_mode(const json& value);
// quizGenerate, vocabTestGenerate: "learned" exactly is the learned words, anything else all.
WordSource decode_word_source(const json& value);
// createWrongWordsReviewQueue: "frequent" or "stubborn" exactly, anything else the recent ones.
WrongWordsKind decode_wrong_words_kind(const json& value);

}  // namespace core
