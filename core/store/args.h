#pragma once
// Decoding of an operation's positional JSON arguments, with the defaults and conversions the
// operations share. Arguments left out (or null) take the default.

#include "core/store/store.h"

#include <cstdint>
#include <string>

namespace core {

const json& arg_at(const json& args, size_t i);
bool has_arg(const json& args, size_t i);
// Numbers as given; numeric text by its leading number; anything else the default.
std::int64_t arg_int(const json& args, size_t i, std::int64_t fallback);
double arg_real(const json& args, size_t i, double fallback);
// Text as given; numbers and booleans in their JSON text form.
std::string arg_text(const json& args, size_t i, const std::string& fallback = "");
// true, non-zero numbers and non-empty text count as true.
bool arg_bool(const json& args, size_t i, bool fallback);
// The argument as JSON, or the default.
json arg_json(const json& args, size_t i, const json& fallback = nullptr);

}  // namespace core
