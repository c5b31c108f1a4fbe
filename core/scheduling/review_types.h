#pragma once
// The typed values of a review (core/base/review_enums.h) and the scheduling limits.

#include "core/base/review_enums.h"

#include <cstdint>

namespace core {

// The longest interval either scheduler gives (about a hundred years): beyond it the next
// review date would leave the four-digit years the due condition reads.
inline constexpr std::int64_t kMaxIntervalDays = 36500;

}  // namespace core
