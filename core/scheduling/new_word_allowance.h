#pragma once
// The day's new-word allowance: daily_new_words, plus any extra groups the learner asked for
// today, less the words started today. The due queue and the learn screen's list both follow it.

#include "core/runtime/records.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

struct NewWordAllowance {
    std::int64_t daily = 0;          // daily_new_words (0 when it does not read as a number)
    std::int64_t started_today = 0;  // words given their first review on the day
    std::int64_t extra = 0;          // extra words granted for the day only
    std::int64_t allowance = 0;      // new words still allowed on the day, never below 0
    std::int64_t remaining = 0;      // words never reviewed in the study scope (operations only)
};

// How a daily_new_words that does not read as a number counts: as no new words (the due
// queue) or as the default of 20 (the new-word list).
enum class UnreadableDaily { None, Default };

NewWordAllowance new_word_allowance(Store& store, const std::string& day,
                                    UnreadableDaily unreadable = UnreadableDaily::None);

// Grants one more group (daily_new_words, or 20 when that is not above 0) for the day only;
// the grant of an earlier day is dropped. Returns the allowance after it.
NewWordAllowance grant_extra_new_words(Store& store, const std::string& day);

// The operations' records: the allowance with the words left in the study scope.
rec::NewWordAllowance newWordAllowance(Store& store, const std::string& day);
rec::NewWordAllowance grantExtraNewWords(Store& store, const std::string& day);

}  // namespace core
