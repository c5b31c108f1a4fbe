#pragma once
// Regular expressions for the checkers: PCRE2 with UTF-8 and Unicode properties (so \b and \w
// treat Chinese as letters), "$" only at the very end. Offsets are bytes.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace core {

class Regex {
public:
    // Throws std::invalid_argument with PCRE2's message for a malformed pattern.
    explicit Regex(std::string_view pattern, bool caseless = false);

    struct Found {
        size_t start = 0;
        size_t end = 0;
        // Captured parts by number (0 is the whole match); nullopt for a part that took no part.
        std::vector<std::optional<std::string>> groups;
        std::string group(size_t k) const { return k < groups.size() && groups[k] ? *groups[k] : std::string(); }
    };

    // The first match at or after byte `from`.
    std::optional<Found> find(std::string_view subject, size_t from = 0) const;
    // Every non-overlapping match, left to right.
    std::vector<Found> find_all(std::string_view subject) const;
    bool test(std::string_view subject) const { return find(subject).has_value(); }

private:
    struct Free {
        void operator()(pcre2_real_code_8* code) const;
    };
    std::unique_ptr<pcre2_real_code_8, Free> code_;
};

}  // namespace core
