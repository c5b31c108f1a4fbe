/*
 * Applies the hand-written correction tables during generation. read_table parses a tab-separated
 * key/value file into a sorted map. apply_headword_fixes uses one such map on the selected source
 * entries before dictionary rows exist, and apply_phonetic_fixes uses another on the finished
 * rows. phonetic_symbol_report then lists every row for which unexpected_phonetic_symbols returns
 * a non-empty string.
 */
#include "corrections.h"

#include "cleanup.h"
#include "outputs.h"

#include <algorithm>
#include <stdexcept>

namespace datagen {

std::map<std::string, std::string> read_table(std::string_view text) {
    std::map<std::string, std::string> out;
    size_t number = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        // The counter counts every physical line, comment and blank lines included, so the number
        // in the error message is the line of the file itself.
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size())
            throw std::runtime_error("table line " + std::to_string(number) + " is not key<TAB>value");
        // A repeated key keeps the value of its later line.
        out[std::string(line.substr(0, tab))] = std::string(line.substr(tab + 1));
    }
    return out;
}

void apply_headword_fixes(std::vector<SourceEntry>& entries, const std::map<std::string, std::string>& fixes) {
    for (const auto& [wrong, right] : fixes) {
        // Each fix handles only the first entry with the misspelt word, and the map's ordering
        // means fixes run sorted by the misspelt key.
        auto bad = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.word == wrong; });
        if (bad == entries.end()) continue;
        auto good = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.word == right; });
        if (good == entries.end()) {
            bad->word = right;
            continue;
        }
        // Tags are merged with the correct entry's tags first, then any new tokens of the misspelt
        // one: good "cet4 gre" plus bad "cet4 ky" gives "cet4 gre ky".
        std::string tags = good->tag;
        std::string_view rest = bad->tag;
        while (!rest.empty()) {
            size_t sp = rest.find(' ');
            std::string t(rest.substr(0, sp));
            if (!t.empty() && !good->has_tag(t)) tags += (tags.empty() ? "" : " ") + t;
            rest.remove_prefix(sp == std::string_view::npos ? rest.size() : sp + 1);
        }
        good->tag = tags;
        // The misspelt entry is erased only after `good` is used for the last time, because
        // erasing shifts the elements behind it.
        entries.erase(bad);
    }
}

void apply_phonetic_fixes(std::vector<DictRow>& rows, const std::map<std::string, std::string>& fixes) {
    for (auto& r : rows)
        if (auto it = fixes.find(r.word); it != fixes.end()) r.phonetic = it->second;
}

std::vector<std::string> phonetic_symbol_report(const std::vector<DictRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        if (std::string odd = unexpected_phonetic_symbols(r.phonetic); !odd.empty()) out.push_back(r.word + ": " + odd);
    return out;
}

}  // namespace datagen
