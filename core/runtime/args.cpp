/*
 * Decodes an operation's positional JSON arguments into integers, reals, text, booleans, JSON
 * values and id lists. Every decoder fetches its slot through `at`, so a missing position and an
 * explicit null look the same and take the fallback. Integer decoding goes through `integer_of`,
 * which gives nullopt for null or unreadable text and throws through `refuse` for fractions,
 * out-of-range values and other types; the id decoders run it on each item with an indexed name.
 */
#include "core/runtime/args.h"

#include "core/base/error.h"
#include "core/store/settings.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// Returns a static null by reference, so that a non-array `args` or a position past the end needs
// no copy and reads as null.
const json& at(const json& args, size_t i) {
    static const json null_value = nullptr;
    if (!args.is_array() || i >= args.size()) return null_value;
    return args[i];
}

// The replace handler lets text with invalid UTF-8 be dumped into the message instead of throwing
// while the message is built.
[[noreturn]] void refuse(std::string_view name, const json& given, std::string_view why) {
    throw Error("invalid argument " + std::string(name) + ": " +
                given.dump(-1, ' ', false, json::error_handler_t::replace) + " " + std::string(why));
}

// A double that holds a whole number within 64 bits.
std::int64_t whole(double d, std::string_view name, const json& given) {
    // Rejects fractions such as 2.5; NaN also fails this test, while infinity passes it and is
    // caught by the range check.
    if (std::trunc(d) != d) refuse(name, given, "is not an integer");
    // Within +-2^63, both ends excluded: a number written below -2^63 arrives as the double
    // -2^63 itself, so that value cannot be told apart from one out of range.
    constexpr double limit = 9223372036854775808.0;
    if (!(d > -limit && d < limit)) refuse(name, given, "is out of range");
    return static_cast<std::int64_t>(d);
}

// The integer of one JSON value, or nullopt when it has none (null, text without a number).
std::optional<std::int64_t> integer_of(const json& v, std::string_view name) {
    if (v.is_number_unsigned()) {
        // Refuses unsigned values above the int64 maximum, e.g. 9223372036854775808.
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            refuse(name, v, "is out of range");
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer()) return v.get<std::int64_t>();
    if (v.is_number_float()) return whole(v.get<double>(), name, v);
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        // Text is read by its leading number; a NaN result (e.g. from "abc") becomes nullopt, so
        // the caller's fallback applies.
        double d = read_real(v.get<std::string>());
        if (std::isnan(d)) return std::nullopt;
        return whole(d, name, v);
    }
    if (v.is_null()) return std::nullopt;
    // Arrays and objects end here; `refuse` never returns.
    refuse(name, v, "is not a number");
}

}  // namespace

std::int64_t decode_int(const json& args, size_t i, std::string_view name, std::int64_t fallback) {
    return integer_of(at(args, i), name).value_or(fallback);
}

std::optional<std::int64_t> decode_optional_int(const json& args, size_t i, std::string_view name) {
    return integer_of(at(args, i), name);
}

// No whole-number or range check applies here, and the name is not used.
double decode_real(const json& args, size_t i, std::string_view, double fallback) {
    const json& v = at(args, i);
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        double d = read_real(v.get<std::string>());
        return std::isnan(d) ? fallback : d;
    }
    return fallback;
}

std::string decode_text(const json& args, size_t i, std::string_view, const std::string& fallback) {
    const json& v = at(args, i);
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return fallback;
    // Numbers, booleans, arrays and objects come back as their JSON text, e.g. 12 becomes "12" and
    // true becomes "true".
    return v.dump();
}

bool decode_bool(const json& args, size_t i, std::string_view, bool fallback) {
    const json& v = at(args, i);
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    // Every non-empty string counts as true, including "0" and "false".
    if (v.is_string()) return !v.get<std::string>().empty();
    return fallback;
}

json decode_json(const json& args, size_t i, std::string_view, const json& fallback) {
    const json& v = at(args, i);
    return v.is_null() ? fallback : v;
}

std::optional<std::vector<std::int64_t>> decode_optional_ids(const json& args, size_t i, std::string_view name) {
    const json& v = at(args, i);
    // Anything but a list reads as no list (as null does); its items must each be an id.
    if (!v.is_array()) return std::nullopt;
    std::vector<std::int64_t> ids;
    ids.reserve(v.size());
    for (size_t k = 0; k < v.size(); ++k) {
        // Each item is named with its index, e.g. "ids[2]", so a refusal points at that element.
        const std::string item = std::string(name) + "[" + std::to_string(k) + "]";
        auto id = integer_of(v[k], item);
        if (!id) refuse(item, v[k], "is not an id");
        ids.push_back(*id);
    }
    return ids;
}

std::vector<std::int64_t> decode_ids(const json& args, size_t i, std::string_view name,
                                     const std::vector<std::int64_t>& fallback) {
    auto ids = decode_optional_ids(args, i, name);
    return ids ? std::move(*ids) : fallback;
}

}  // namespace core
