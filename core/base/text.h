#pragma once
// Small text helpers shared by the modules: ASCII white space and ASCII case, as headwords,
// lookup keys and response texts use them.

#include <string>
#include <string_view>

namespace core {

// The ASCII white space characters: space, tab, line feed, vertical tab, form feed, return.
inline constexpr std::string_view kAsciiSpace = " \t\n\v\f\r";

inline std::string_view trim(std::string_view text) {
    const size_t b = text.find_first_not_of(kAsciiSpace);
    if (b == std::string_view::npos) return {};
    return text.substr(b, text.find_last_not_of(kAsciiSpace) - b + 1);
}

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Surrounding white space removed, then ASCII lower case.
inline std::string trim_lower(std::string_view text) { return ascii_lower(trim(text)); }

}  // namespace core
