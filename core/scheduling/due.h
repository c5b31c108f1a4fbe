#pragma once
// The due queue: words whose next review has come (local wall-clock time), then new words
// within what is left of the day's new-word allowance.

#include "core/base/clock.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

std::vector<json> dueQueue(Store& store, const Clock& clock, std::int64_t limit);
json getDue(Store& store, const Clock& clock);

}  // namespace core
