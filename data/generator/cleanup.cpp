#include "cleanup.h"

#include <cctype>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace datagen {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        lines.push_back(text.substr(0, nl));
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
    return lines;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Part-of-speech code of a translation prefix (without its dot); "" for prefixes that name no
// part of speech (abbr., pl., pref. ...), nullptr for anything that is not a known prefix.
const char* prefix_code(std::string_view abbreviation) {
    static const std::map<std::string_view, const char*> codes = {
        {"n", "n"},   {"v", "v"},    {"vt", "v"},   {"vi", "v"},   {"aux", "v"}, {"a", "j"},   {"adj", "j"},
        {"adv", "r"}, {"prep", "i"}, {"conj", "c"}, {"pron", "p"}, {"num", "m"}, {"int", "u"}, {"interj", "u"},
        {"art", "a"}, {"abbr", ""},  {"pl", ""},    {"na", ""},    {"vbl", ""},  {"pref", ""}, {"suf", ""},
        {"un", ""},   {"phr", ""},   {"quant", ""}, {"comb", ""},
    };
    auto it = codes.find(abbreviation);
    return it == codes.end() ? nullptr : it->second;
}

// Codes named at the start of one translation line, e.g. "vt.& vi." or "a. & adv.".
std::vector<std::string> line_codes(std::string_view line) {
    std::vector<std::string> codes;
    size_t i = 0;
    auto skip_separators = [&] {
        for (;;) {
            if (i < line.size() && (line[i] == ' ' || line[i] == '&' || line[i] == '/' || line[i] == ','))
                ++i;
            else if (starts_with(line.substr(i), "和"))
                i += std::strlen("和");
            else
                break;
        }
    };
    skip_separators();
    while (i < line.size()) {
        size_t j = i;
        while (j < line.size() && std::isalpha(static_cast<unsigned char>(line[j]))) ++j;
        if (j == i || j >= line.size() || line[j] != '.') break;
        const char* code = prefix_code(line.substr(i, j - i));
        if (!code) break;
        if (*code) {
            bool seen = false;
            for (const auto& c : codes) seen = seen || c == code;
            if (!seen) codes.emplace_back(code);
        }
        i = j + 1;
        skip_separators();
    }
    return codes;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string unescape_lines(std::string_view field) {
    std::string text;
    text.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size() && (field[i + 1] == 'n' || field[i + 1] == 'r')) {
            text += '\n';
            ++i;
        } else {
            text += field[i];
        }
    }
    std::string out;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (line.empty()) continue;
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

std::string normalise_phonetic(std::string_view phonetic) {
    std::string in(phonetic);
    for (size_t at; (at = in.find("(?@)")) != std::string::npos;) in.erase(at, 4);
    std::string out;
    for (size_t i = 0; i < in.size();) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        auto next_is = [&](std::string_view s) { return in.compare(i, s.size(), s) == 0; };
        if (next_is("ә")) {  // Cyrillic schwa
            append_utf8(out, U'ə');
            i += 2;
        } else if (next_is("є") || next_is("ε")) {  // Cyrillic ye, Greek epsilon
            append_utf8(out, U'ɛ');
            i += 2;
        } else if (next_is("\u00a0")) {
            out += ' ';
            i += 2;
        } else if (c == '\'') {
            append_utf8(out, U'ˈ');
            ++i;
        } else if (c == ':') {
            append_utf8(out, U'ː');
            ++i;
        } else if (c == '\\') {
            while (i < in.size() && in[i] == '\\') ++i;
            append_utf8(out, U'ɜ');
        } else if (c == '^') {
            append_utf8(out, U'ɡ');
            ++i;
        } else if (c == ',' || c == '.') {
            // Inside a transcription ECDICT marks secondary stress with a comma or a full stop;
            // before a blank or a hyphen either separates variants ("'ælin, 'ælən", "'ælɒi. ə'lɒi").
            bool separator = i + 1 >= in.size() || in[i + 1] == ' ' || in[i + 1] == '-';
            if (separator)
                out += ',';
            else
                append_utf8(out, U'ˌ');
            ++i;
        } else if (c == '/' || c == '[' || c == ']') {
            ++i;
        } else {
            out += in[i++];
        }
    }
    std::string collapsed;
    for (char ch : trim(out)) {
        if (ch == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += ch;
    }
    while (!collapsed.empty() && (collapsed.back() == ',' || collapsed.back() == ' ')) collapsed.pop_back();
    return collapsed;
}

std::string pos_share(std::string_view translation) {
    std::vector<std::pair<std::string, int>> counts;  // in order of first appearance
    int total = 0;
    for (std::string_view line : split_lines(translation)) {
        for (const auto& code : line_codes(trim(line))) {
            auto it = counts.begin();
            while (it != counts.end() && it->first != code) ++it;
            if (it == counts.end())
                counts.emplace_back(code, 1);
            else
                ++it->second;
            ++total;
        }
    }
    if (total == 0) return "";
    // Whole percentages summing to 100: floors, then the leftover points to the largest
    // remainders (earlier codes first on ties).
    std::vector<int> percent(counts.size()), remainder(counts.size());
    int assigned = 0;
    for (size_t k = 0; k < counts.size(); ++k) {
        percent[k] = counts[k].second * 100 / total;
        remainder[k] = counts[k].second * 100 % total;
        assigned += percent[k];
    }
    for (; assigned < 100; ++assigned) {
        size_t best = 0;
        for (size_t k = 1; k < counts.size(); ++k)
            if (remainder[k] > remainder[best]) best = k;
        ++percent[best];
        remainder[best] = -1;
    }
    std::string out;
    for (size_t k = 0; k < counts.size(); ++k) {
        if (!out.empty()) out += '/';
        out += counts[k].first + ":" + std::to_string(percent[k]);
    }
    return out;
}

bool is_domain_line(std::string_view line) {
    line = trim(line);
    return !line.empty() && line.front() == '[' && line.find(']') != std::string_view::npos;
}

std::string chinese_gloss(std::string_view translation) {
    std::vector<std::string_view> lines = split_lines(translation), kept;
    for (auto line : lines)
        if (!is_domain_line(line)) kept.push_back(line);
    if (kept.empty()) kept = lines;
    std::string out;
    for (auto line : kept) {
        if (!out.empty()) out += '\n';
        out += line;
    }
    return out;
}

}  // namespace datagen
