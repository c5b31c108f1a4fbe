#pragma once
// The storage of the learner's spelling and quiz mistakes: every statement on `spelling_errors`.

#include "core/store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// One mistake to log; its time is the column default.
struct SpellingError {
    std::int64_t word_id = 0;
    std::string user_input;
    std::string correct_word;
    std::string error_type;
};

void log_spelling_error(Store& store, const SpellingError& error);
// The latest `limit` mistakes, newest first (ties by id), each with its word's columns (word_id,
// english, chinese, phonetic, part_of_speech, level), what was typed, the word's review counters
// (0 without a row) and how many mistakes the word has in all (error_count).
std::vector<json> recent_spelling_errors(Store& store, std::int64_t limit);
// Number of distinct words with a mistake.
std::int64_t words_with_errors(Store& store);
// Every mistake gone (a reset of the learner's progress).
void clear_spelling_errors(Store& store);

}  // namespace core
