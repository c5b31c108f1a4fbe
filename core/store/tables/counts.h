#pragma once
// Counting queries shared by the storage rooms.

#include "core/base/row.h"
#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

// Column `c` of the first row; 0 without rows (no open database).
inline std::int64_t count_of(Store& store, const std::string& sql, const Params& params = {}) {
    auto rows = store.query(sql, params);
    return rows.empty() ? 0 : row_int(rows[0], "c");
}

}  // namespace core
