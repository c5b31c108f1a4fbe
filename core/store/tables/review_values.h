#pragma once
// The typed values stored in `reviews` and `review_log` (phase, algorithm, rating, log source)
// are the review values of core/base/review_enums.h; the rooms include them from here.

#include "core/base/review_enums.h"
