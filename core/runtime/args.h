#pragma once
// Decoding of an operation's positional JSON arguments, as the generated operation table
// uses it: each argument by its position, its name (for messages) and its default. An argument
// left out, or null, takes the default; arguments beyond those declared are ignored.
// What cannot be represented is refused with a message naming the argument, before the
// operation runs, so nothing is written.

#include "core/store/store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Integers: JSON integers; other numbers and numeric text (by its leading number, "12abc" is
// 12) only when whole and within 64 bits; true/false as 1/0; other text is the default.
std::int64_t decode_int(const json& args, size_t i, std::string_view name, std::int64_t fallback);
std::optional<std::int64_t> decode_optional_int(const json& args, size_t i, std::string_view name);
// Numbers as given; numeric text by its leading number; true/false as 1/0; else the default.
double decode_real(const json& args, size_t i, std::string_view name, double fallback);
// Text as given; numbers and booleans in their JSON text form.
std::string decode_text(const json& args, size_t i, std::string_view name, const std::string& fallback);
// true, non-zero numbers and non-empty text count as true.
bool decode_bool(const json& args, size_t i, std::string_view name, bool fallback);
// The argument as JSON, or the default.
json decode_json(const json& args, size_t i, std::string_view name, const json& fallback);
// A list of ids, each decoded as an integer (an item that is not one is refused); anything
// but a list takes the default.
std::vector<std::int64_t> decode_ids(const json& args, size_t i, std::string_view name,
                                     const std::vector<std::int64_t>& fallback);
std::optional<std::vector<std::int64_t>> decode_optional_ids(const json& args, size_t i, std::string_view name);

}  // namespace core
