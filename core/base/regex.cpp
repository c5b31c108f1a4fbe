// Compiles a pattern once with PCRE2's UTF, Unicode-property and end-only-dollar options and runs
// it over byte offsets of UTF-8 text. find fills a Found with the match bounds and every numbered
// group, and find_all calls find repeatedly from the end of the previous match. The compiled code
// is owned by code_ through the Free deleter.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "core/base/regex.h"

#include <pcre2.h>

#include <stdexcept>

namespace core {

void Regex::Free::operator()(pcre2_real_code_8* code) const { pcre2_code_free(code); }

Regex::Regex(std::string_view pattern, bool caseless) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    // PCRE2_MATCH_INVALID_UTF lets subjects with invalid UTF-8 be searched instead of failing the
    // match.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY | PCRE2_MATCH_INVALID_UTF;
    if (caseless) options |= PCRE2_CASELESS;
    code_.reset(
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &offset, nullptr));
    if (!code_) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        // The message names the pattern, so a bad checker pattern can be found from the error
        // alone.
        throw std::invalid_argument("bad pattern " + std::string(pattern) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
}

std::optional<Regex::Found> Regex::find(std::string_view subject, size_t from) const {
    if (from > subject.size()) return std::nullopt;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr), &pcre2_match_data_free);
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), from, 0, data.get(),
                         nullptr);
    if (rc <= 0) return std::nullopt;  // no match, or a match limit reached: treated alike
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data.get());
    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    Found f;
    f.start = ov[0];
    f.end = ov[1];
    for (uint32_t k = 0; k < pairs; ++k) {
        // Groups past the highest one set and groups that did not take part both become nullopt,
        // so groups.size() is always the pattern's group count plus one.
        if (k >= static_cast<uint32_t>(rc) || ov[2 * k] == PCRE2_UNSET) {
            f.groups.emplace_back(std::nullopt);
            continue;
        }
        f.groups.emplace_back(std::string(subject.substr(ov[2 * k], ov[2 * k + 1] - ov[2 * k])));
    }
    return f;
}

std::vector<Regex::Found> Regex::find_all(std::string_view subject) const {
    std::vector<Found> out;
    size_t from = 0;
    while (from <= subject.size()) {
        auto f = find(subject, from);
        if (!f) break;
        // The next search starts where this match ended, which keeps matches from overlapping.
        from = f->end;
        if (f->end == f->start) {
            // An empty match: step over one whole character.
            from = f->end + 1;
            while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80) ++from;
        }
        out.push_back(std::move(*f));
    }
    return out;
}

}  // namespace core
