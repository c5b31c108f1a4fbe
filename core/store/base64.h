#pragma once
// Standard Base64 (RFC 4648 alphabet, padded, no line breaks) for the database image.

#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string base64_encode(std::string_view bytes);
// nullopt when the text is not valid padded Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace core
