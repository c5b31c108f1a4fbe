#pragma once
// The due queue: words whose next review has come (local wall-clock time), then new words
// within what is left of the day's new-word allowance.

#include "core/base/clock.h"
#include "core/runtime/records.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// At most `limit` entries: the due words first, then new words.
std::vector<rec::DueEntry> dueQueue(Store& store, const Clock& clock, std::int64_t limit);
std::vector<rec::DueEntry> getDue(Store& store, const Clock& clock);

}  // namespace core
