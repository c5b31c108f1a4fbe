#pragma once
// Standard Base64 (RFC 4648 alphabet, padded, no line breaks) for the database image.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core {

std::string base64_encode(std::string_view bytes);
// nullopt when the text is not valid padded Base64.
std::optional<std::string> base64_decode(std::string_view text);
// The same into a buffer of the caller's (at least base64_decoded_size bytes): false when the
// text is not valid. The size is nullopt when no valid text has the length of `text`.
std::optional<size_t> base64_decoded_size(std::string_view text);
bool base64_decode_to(std::string_view text, char* out);

}  // namespace core
