#pragma once
// Reading columns out of a query row, with the fallback for NULL or a missing column.

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>

namespace core {

using json = nlohmann::ordered_json;

inline bool row_has(const json& row, const char* column) {
    return row.is_object() && row.contains(column) && !row[column].is_null();
}

inline double row_num(const json& row, const char* column, double fallback = 0) {
    if (!row_has(row, column)) return fallback;
    const json& v = row[column];
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        try {
            return std::stod(v.get<std::string>());
        } catch (...) {
            return fallback;
        }
    }
    return fallback;
}

inline std::int64_t row_int(const json& row, const char* column, std::int64_t fallback = 0) {
    return static_cast<std::int64_t>(row_num(row, column, static_cast<double>(fallback)));
}

inline std::string row_text(const json& row, const char* column, const std::string& fallback = "") {
    if (!row_has(row, column)) return fallback;
    const json& v = row[column];
    return v.is_string() ? v.get<std::string>() : v.dump();
}

// Nearest integer, halves rounded up.
inline double round_half_up(double x) { return std::floor(x + 0.5); }
// Rounded to `places` decimal places, halves up.
inline double round_to(double x, int places) {
    double scale = std::pow(10.0, places);
    return std::floor(x * scale + 0.5) / scale;
}

}  // namespace core
