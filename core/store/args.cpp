/*
 * Reads positional arguments from a JSON array. Each accessor falls back when args is not an
 * array, the index is past its end, or the value is null. The integer, real and boolean readers
 * also convert numbers, booleans and text between each other.
 */
#include "core/store/args.h"

#include "core/store/settings.h"

#include <cmath>

namespace core {

const json& arg_at(const json& args, size_t i) {
    // A static null lets a missing argument be returned by reference.
    static const json null_value = nullptr;
    if (!args.is_array() || i >= args.size()) return null_value;
    return args[i];
}

bool has_arg(const json& args, size_t i) { return !arg_at(args, i).is_null(); }

double arg_real(const json& args, size_t i, double fallback) {
    const json& v = arg_at(args, i);
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        // Text is read by read_real; when that gives NaN, the fallback is used.
        double d = read_real(v.get<std::string>());
        return std::isnan(d) ? fallback : d;
    }
    return fallback;
}

std::int64_t arg_int(const json& args, size_t i, std::int64_t fallback) {
    const json& v = arg_at(args, i);
    if (v.is_number_integer()) return v.get<std::int64_t>();
    double d = arg_real(args, i, std::nan(""));
    if (std::isnan(d) || !std::isfinite(d)) return fallback;
    // Non-integer values truncate toward zero: 3.9 gives 3, and -2.5 gives -2.
    return static_cast<std::int64_t>(std::trunc(d));
}

std::string arg_text(const json& args, size_t i, const std::string& fallback) {
    const json& v = arg_at(args, i);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return fallback;
    // Other values are given as their JSON text: 5 gives "5", and true gives "true".
    return v.dump();
}

bool arg_bool(const json& args, size_t i, bool fallback) {
    const json& v = arg_at(args, i);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    // Any non-empty text is true, including "false" and "0"; arrays and objects take the fallback.
    if (v.is_string()) return !v.get<std::string>().empty();
    return fallback;
}

json arg_json(const json& args, size_t i, const json& fallback) {
    const json& v = arg_at(args, i);
    return v.is_null() ? fallback : v;
}

}  // namespace core
