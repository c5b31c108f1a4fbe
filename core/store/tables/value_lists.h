#pragma once
// Lists of values bound to one `?` each: the marks of a list, and a long list cut into
// statements of at most kChunk values, well under SQLite's limit of bound parameters.

#include "core/store/store.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

inline constexpr size_t kChunk = 10000;

// "?,?,...,?" with n marks.
inline std::string value_marks(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

// Calls `use` with the marks and values of each chunk of `ids`, in order.
template <typename Use>
void for_each_chunk(const std::vector<std::int64_t>& ids, Use&& use) {
    for (size_t at = 0; at < ids.size(); at += kChunk) {
        const auto first = ids.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + kChunk));
        use(value_marks(static_cast<size_t>(last - first)), Params(first, last));
    }
}

}  // namespace core
