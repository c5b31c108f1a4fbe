#pragma once
// Shared helpers for the checks of the authored content under data/: reading files,
// TSV rows, CJK detection, whole-word search and the ECDICT rows the content refers to.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace content {

namespace fs = std::filesystem;

// Repository root, fixed at compile time by the build.
inline fs::path source_dir() { return fs::path(LEXIWELL_SOURCE_DIR); }

// Folder holding ecdict.csv, wordroot.txt, ...: $LEXIWELL_ECDICT_DIR, else the build's setting.
inline fs::path ecdict_dir() {
    if (const char* env = std::getenv("LEXIWELL_ECDICT_DIR"); env && *env) return env;
    return fs::path(LEXIWELL_ECDICT_DIR);
}

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline nlohmann::json read_json(const fs::path& path) { return nlohmann::json::parse(read_file(path)); }

// Rows of a tab-separated file; blank lines are skipped, a trailing CR is dropped.
inline std::vector<std::vector<std::string>> read_tsv(const fs::path& path) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(read_file(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> cells;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        rows.push_back(std::move(cells));
    }
    return rows;
}

// True when the UTF-8 text holds at least one CJK unified ideograph.
inline bool has_cjk(std::string_view text) {
    for (size_t i = 0; i + 2 < text.size(); ++i) {
        auto b0 = static_cast<unsigned char>(text[i]);
        if ((b0 & 0xF0) != 0xE0) continue;
        unsigned cp = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                      (static_cast<unsigned char>(text[i + 2]) & 0x3F);
        if (cp >= 0x4E00 && cp <= 0x9FFF) return true;
    }
    return false;
}

inline std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Lower-cased word tokens of an English text: runs of letters, digits, apostrophes and
// inner hyphens ("well-known" stays one token and also yields "well" and "known").
inline std::vector<std::string> word_tokens(std::string_view text) {
    std::vector<std::string> out;
    std::string cur;
    auto flush = [&] {
        while (!cur.empty() && (cur.back() == '\'' || cur.back() == '-')) cur.pop_back();
        while (!cur.empty() && (cur.front() == '\'' || cur.front() == '-')) cur.erase(cur.begin());
        if (cur.empty()) return;
        out.push_back(cur);
        if (cur.find('-') != std::string::npos) {
            std::string part;
            for (char c : cur + "-") {
                if (c == '-') {
                    if (!part.empty()) out.push_back(part);
                    part.clear();
                } else
                    part += c;
            }
        }
        cur.clear();
    };
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '\'' || ch == '-' || c >= 0x80)
            cur += static_cast<char>(std::tolower(c));
        else
            flush();
    }
    flush();
    return out;
}

// Number of words of an English sentence, counted as blank-separated pieces.
inline size_t word_count(std::string_view text) {
    std::istringstream in{std::string(text)};
    size_t n = 0;
    for (std::string w; in >> w;) ++n;
    return n;
}

// True when `phrase` (one or more words) occurs in `text` on whole-word boundaries,
// ignoring ASCII case.
inline bool contains_whole(std::string_view text, std::string_view phrase) {
    std::string t = ascii_lower(text), p = ascii_lower(phrase);
    if (p.empty()) return false;
    for (size_t pos = t.find(p); pos != std::string::npos; pos = t.find(p, pos + 1)) {
        bool left = pos == 0 || !std::isalnum(static_cast<unsigned char>(t[pos - 1]));
        size_t end = pos + p.size();
        bool right = end >= t.size() || !std::isalnum(static_cast<unsigned char>(t[end]));
        if (left && right) return true;
    }
    return false;
}

struct DictEntry {
    std::string word;
    std::string phonetic;
    std::string translation;  // lines separated by real line feeds
    std::string exchange;     // "p:went/d:gone/..."
    std::set<std::string> tags;
    int frq = 0;
    int oxford = 0;
};

// Splits one CSV record (quoted fields, doubled quotes) into its cells.
inline std::vector<std::string> split_csv_line(std::string_view line) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                cells.back() += '"';
                ++i;
            } else if (c == '"')
                quoted = false;
            else
                cells.back() += c;
        } else if (c == '"')
            quoted = true;
        else if (c == ',')
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// ECDICT rows carrying any of the given tags (all rows when `any_tag` is empty), with the data
// generator's headword fixes applied: a misspelt entry is gone and its tags belong to the
// correct one.
inline std::map<std::string, DictEntry> load_ecdict(const std::set<std::string>& any_tag = {}) {
    std::ifstream in(ecdict_dir() / "ecdict.csv", std::ios::binary);
    if (!in) throw std::runtime_error("cannot open ecdict.csv in " + ecdict_dir().string());
    std::map<std::string, std::string> fixes;
    for (const auto& row : read_tsv(source_dir() / "data" / "headword_fixes.tsv"))
        if (row.size() == 2 && row[0].front() != '#') fixes[row[0]] = row[1];
    std::set<std::string> fixed_words;
    for (const auto& [wrong, right] : fixes) fixed_words.insert({wrong, right});
    std::map<std::string, DictEntry> out, held;
    auto selected = [&](const DictEntry& e) {
        return any_tag.empty() ||
               std::any_of(any_tag.begin(), any_tag.end(), [&](const std::string& t) { return e.tags.count(t) > 0; });
    };
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto c = split_csv_line(line);
        if (c.size() < 11) continue;
        DictEntry e;
        e.word = c[0];
        e.phonetic = c[1];
        std::istringstream tags(c[7]);
        for (std::string t; tags >> t;) e.tags.insert(t);
        if (std::atoi(c[6].c_str()) > 0) e.tags.insert("oxford");  // the Oxford 3000 mark, as a tag
        const bool fixed = fixed_words.count(e.word) > 0;
        if (!fixed && !selected(e)) continue;
        for (size_t i = 0; i < c[3].size(); ++i) {
            if (c[3][i] == '\\' && i + 1 < c[3].size() && c[3][i + 1] == 'n') {
                e.translation += '\n';
                ++i;
            } else if (c[3][i] != '\r')
                e.translation += c[3][i];
        }
        e.oxford = std::atoi(c[6].c_str());
        e.frq = std::atoi(c[9].c_str());
        e.exchange = c[10];
        (fixed ? held : out)[e.word] = std::move(e);
    }
    for (const auto& [wrong, right] : fixes) {
        auto bad = held.find(wrong);
        if (bad == held.end()) continue;
        auto good = held.find(right);
        if (good == held.end()) {
            good = held.emplace(right, bad->second).first;
            good->second.word = right;
        } else {
            good->second.tags.insert(bad->second.tags.begin(), bad->second.tags.end());
        }
    }
    for (auto& [word, e] : held)
        if (!fixes.count(word) && selected(e)) out[word] = std::move(e);
    return out;
}

// The word itself and every inflected form its `exchange` field lists (past, participles,
// third person, plural, comparative, superlative), lower-cased.
inline std::set<std::string> word_forms(const DictEntry& e) {
    std::set<std::string> forms{ascii_lower(e.word)};
    std::string_view ex = e.exchange;
    while (!ex.empty()) {
        size_t slash = ex.find('/');
        std::string_view item = ex.substr(0, slash);
        if (item.size() > 2 && item[1] == ':' && std::string_view("pdi3srt").find(item[0]) != std::string_view::npos)
            forms.insert(ascii_lower(item.substr(2)));
        if (slash == std::string_view::npos) break;
        ex.remove_prefix(slash + 1);
    }
    return forms;
}

}  // namespace content
