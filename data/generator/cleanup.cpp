#include "cleanup.h"

#include <algorithm>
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

// Codes named at the start of one translation line, e.g. "vt.& vi." or "a. & adv.", and where
// the prefixes end (0 when the line has none).
std::vector<std::string> line_codes(std::string_view line, size_t* end = nullptr) {
    std::vector<std::string> codes;
    size_t i = 0, after = 0;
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
        after = i;
        skip_separators();
    }
    if (end) *end = after;
    return codes;
}

// The bracketed field that opens a line, after any part-of-speech prefix: "[计]" of
// "[计] 运行", "art. [计] 累加器" or "n. [动]大黄蜂"; empty when the line has none.
std::string_view domain_field(std::string_view line) {
    line = trim(line);
    size_t end = 0;
    line_codes(line, &end);
    std::string_view rest = trim(line.substr(end));
    if (rest.empty() || rest.front() != '[') return {};
    size_t close = rest.find(']');
    if (close == std::string_view::npos || close == 1) return {};
    return rest.substr(0, close + 1);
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
            // before a blank, a hyphen or a stress mark either separates variants ("'ælin, 'ælən",
            // "'ælɒi. ə'lɒi", "'rɔ:ri,'rəuri").
            bool separator = i + 1 >= in.size() || in[i + 1] == ' ' || in[i + 1] == '-' || in[i + 1] == '\'';
            if (separator)
                out += in[i + 1 < in.size() ? i + 1 : i] == '\'' ? ", " : ",";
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
    // ECDICT writes the long vowel of law and for with the short vowel's letter: ɒ: is ɔː.
    for (size_t at; (at = collapsed.find("ɒː")) != std::string::npos;) collapsed.replace(at, std::strlen("ɒ"), "ɔ");
    // Some entries carry j for the vowel u (ˈwjlənɡɔŋ, ˈəjpən, ˈpjjərei). The consonant j always
    // comes before a vowel, so a j after a j, or before neither a vowel nor a j, is the vowel.
    static const std::string_view vowels[] = {"a", "e", "i", "o", "u", "y", "æ", "ɑ", "ɒ",
                                              "ɔ", "ə", "ɚ", "ɛ", "ɜ", "ɝ", "ɪ", "ʊ", "ʌ"};
    std::string fixed;
    for (size_t i = 0; i < collapsed.size(); ++i) {
        if (collapsed[i] != 'j') {
            fixed += collapsed[i];
            continue;
        }
        std::string_view next = std::string_view(collapsed).substr(i + 1);
        bool before_vowel = std::any_of(std::begin(vowels), std::end(vowels),
                                        [&](std::string_view v) { return next.substr(0, v.size()) == v; });
        bool after_j = i > 0 && collapsed[i - 1] == 'j';
        bool consonant = !after_j && (before_vowel || next.substr(0, 1) == "j");
        fixed += consonant ? 'j' : 'u';
    }
    // ECDICT's older entries write the diphthongs with plain letters (steit, bɒi, gəu, taim,
    // haus); current dictionaries write eɪ, ɔɪ, əʊ, aɪ, aʊ. Longest first, so that əu is not
    // read as a plain u after ə.
    static const std::pair<std::string_view, std::string_view> diphthongs[] = {
        {"əu", "əʊ"}, {"ou", "əʊ"}, {"ɒi", "ɔɪ"}, {"ɔi", "ɔɪ"}, {"ei", "eɪ"}, {"ai", "aɪ"}, {"au", "aʊ"},
    };
    for (const auto& [old_form, current] : diphthongs)
        for (size_t at = 0; (at = fixed.find(old_form, at)) != std::string::npos; at += current.size())
            fixed.replace(at, old_form.size(), current);
    return fixed;
}

std::string unexpected_phonetic_symbols(std::string_view ipa) {
    // Symbols of English dictionaries' IPA (British and American), with the stress and length
    // marks, brackets for optional sounds and the separators of variants.
    static const std::u32string inventory = U"aeiouæɑɒɔəɚɛɜɝɪʊʌbdfghjklmnprstvwxzŋθðʃʒɡʔˈˌː() ,;-";
    std::string out;
    for (size_t i = 0; i < ipa.size();) {
        unsigned char c = static_cast<unsigned char>(ipa[i]);
        size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        len = std::min(len, ipa.size() - i);
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(ipa[i + k]) & 0x3F);
        std::string symbol(ipa.substr(i, len));
        if (inventory.find(cp) == std::u32string::npos && out.find(symbol) == std::string::npos) out += symbol;
        i += len;
    }
    return out;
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

bool is_domain_line(std::string_view line) { return !domain_field(line).empty(); }

std::string mark_domain_blocks(std::string_view translation) {
    std::vector<std::string> general, domain;
    std::string field;  // the open block's field, e.g. "[计]"
    for (std::string_view line : split_lines(translation)) {
        line = trim(line);
        if (line.empty()) continue;
        if (std::string_view f = domain_field(line); !f.empty()) {
            field = f;
            domain.emplace_back(line);
            continue;
        }
        size_t end = 0;
        line_codes(line, &end);
        if (end > 0) field.clear();  // a part-of-speech line closes the block
        if (field.empty())
            general.emplace_back(line);
        else
            domain.push_back(field + " " + std::string(line));
    }
    std::string out;
    for (const auto* part : {&general, &domain})
        for (const auto& line : *part) out += (out.empty() ? "" : "\n") + line;
    return out;
}

std::string chinese_gloss(std::string_view translation, std::string_view fallback) {
    std::string out;
    for (std::string_view line : split_lines(translation))
        if (!is_domain_line(line)) out += (out.empty() ? "" : "\n") + std::string(trim(line));
    if (!out.empty()) return out;
    out = fallback;
    if (out.empty()) return out;
    for (std::string_view line : split_lines(translation)) out += "\n" + std::string(trim(line));
    return out;
}

}  // namespace datagen
