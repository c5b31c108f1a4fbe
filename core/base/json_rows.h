#pragma once
// JSON text written straight from query rows, and answers that carry such text through the
// core unchanged until the bridge splices it into its envelope. A list of thousands of rows
// costs its text once instead of a tree of records per row, parsed and dumped again.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

using json = nlohmann::ordered_json;

// The binary subtype that marks a json value as ready JSON text.
inline constexpr std::uint64_t kRawJsonSubtype = 0x4a;

// Appends `text` as a JSON string, exactly as the answers' serializer writes it: quotes,
// backslashes and control characters escaped, other characters as they are, and each invalid
// UTF-8 sequence replaced by U+FFFD.
void append_json_string(std::string& out, std::string_view text);
// Appends a number as the answers' serializer writes it (a non-finite real as null).
void append_json_number(std::string& out, std::int64_t value);
void append_json_number(std::string& out, double value);

// An answer made of ready JSON text (one whole JSON value).
json raw_json(std::string_view text);
bool is_raw_json(const json& value);
// The text of a raw answer; empty for any other value.
std::string_view raw_json_text(const json& value);
// The value itself for in-process callers: a raw answer parsed, anything else unchanged.
json expand_raw(json value);

}  // namespace core
