/*
 * Parses WordNet's text database into three maps and answers word lookups from them. `load` feeds
 * each part of speech's data, index and exception files to `add_data`, `add_index` and
 * `add_exceptions`. These fill `synsets_` (keyed by file letter plus offset), `index_`
 * ("pos:lemma" to synset keys in sense order) and `irregular_` (form to base). Every query but
 * `irregular_base` starts from `senses`, which walks `index_` in the caller's part-of-speech order
 * and skips keys with no loaded synset. Both data and index files must therefore be loaded before
 * querying, in either order.
 */
#include "wordnet.h"

#include "cleanup.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace datagen {

namespace {

// Opened in binary mode, so CRLF files keep their '\r', which `for_each_entry_line` strips; a file
// that cannot be opened throws `runtime_error`.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Calls `line` for each line that is not part of the licence header (those start with blanks).
template <class F>
void for_each_entry_line(std::string_view text, F line) {
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view l = text.substr(0, nl);
        // Strips one carriage return so CRLF files split the same as LF files.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        // Empty lines are skipped as well as those starting with a blank.
        if (!l.empty() && l.front() != ' ') line(l);
        if (nl == std::string_view::npos) break;
        text.remove_prefix(nl + 1);
    }
}

// Splits only on spaces, so runs of blanks give no empty tokens; "  a  b " gives ["a", "b"], and a
// tab stays inside a token.
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && s[i] == ' ') ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ') ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Both throw on text that is not a number (`stoul`/`stoi`), and the exception leaves `load`
// unhandled.
int hex(std::string_view s) { return static_cast<int>(std::stoul(std::string(s), nullptr, 16)); }
int dec(std::string_view s) { return std::stoi(std::string(s)); }

// A lemma as written in the data files: blanks for underscores, adjective position marker dropped.
std::string lemma_text(std::string_view w) {
    // The marker is dropped only when the token ends in ')': "galore(ip)" becomes "galore", then
    // "ice_cream" becomes "ice cream".
    if (auto paren = w.find('('); paren != std::string_view::npos && w.back() == ')') w = w.substr(0, paren);
    std::string out(w);
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

// A synset key: the data file's letter (satellites live in the adjective file) and the offset.
std::string key_of(char pos, std::string_view offset) {
    // Maps 's' to 'a', so a pointer at a satellite finds the key made from the adjective file: 's'
    // with "00001740" gives "a00001740".
    return std::string(1, pos == 's' ? 'a' : pos) + std::string(offset);
}

// Trims blanks and semicolons at both ends: "; a lot ; " gives "a lot".
std::string trim_copy(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == ';')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == ';')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

void WordNet::load(const std::filesystem::path& dir) {
    // If a file is missing, `read_file` throws mid-loop and maps filled from earlier files stay
    // filled.
    static const std::pair<char, const char*> parts[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};
    for (const auto& [pos, name] : parts) {
        add_data(pos, read_file(dir / (std::string("data.") + name)));
        add_index(pos, read_file(dir / (std::string("index.") + name)));
        add_exceptions(read_file(dir / (std::string(name) + ".exc")));
    }
}

void WordNet::add_data(char pos, std::string_view text) {
    for_each_entry_line(text, [&](std::string_view line) {
        size_t bar = line.find(" | ");
        auto t = tokens(line.substr(0, bar));
        // Token 0 is the offset, token 2 the synset type, token 3 the hexadecimal lemma count.
        if (t.size() < 4) return;
        Synset s;
        s.type = t[2].empty() ? pos : t[2][0];
        size_t i = 3;
        int words = hex(t[i++]);
        // Lemmas alternate with another token that is skipped; a line that runs short stops early
        // with fewer words.
        for (int k = 0; k < words && i + 1 < t.size(); ++k, i += 2) s.words.push_back(lemma_text(t[i]));
        // With no pointer-count token the whole line is dropped, lemmas included.
        if (i >= t.size()) return;
        int pointers = dec(t[i++]);
        for (int k = 0; k < pointers && i + 3 < t.size(); ++k, i += 4) {
            // Pointers take four tokens each; only antonym pointers ("!") are kept.
            if (t[i] != "!") continue;
            std::string_view st = t[i + 3];
            // The last field holds two hex byte pairs: "0102" means lemma 1 here points at lemma 2
            // of the target. Source 0 never matches a position in `antonyms`, so whole-synset
            // pointers are ignored there.
            s.antonyms.push_back({hex(st.substr(0, 2)), key_of(t[i + 2][0], t[i + 1]), hex(st.substr(2, 2))});
        }
        if (bar != std::string_view::npos) {
            std::string_view gloss = line.substr(bar + 3);
            // The gloss is the text before the first quote: from `a lot; "he ate a lot"` come
            // gloss "a lot" and example "he ate a lot".
            s.gloss = trim_copy(gloss.substr(0, gloss.find('"')));
            for (size_t open; (open = gloss.find('"')) != std::string_view::npos;) {
                size_t close = gloss.find('"', open + 1);
                // An unmatched quote ends the scan; empty quotes add no example.
                if (close == std::string_view::npos) break;
                if (std::string example = trim_copy(gloss.substr(open + 1, close - open - 1)); !example.empty())
                    s.examples.push_back(std::move(example));
                gloss.remove_prefix(close + 1);
            }
        }
        // A repeated key replaces the earlier synset.
        synsets_[key_of(pos, t[0])] = std::move(s);
    });
}

void WordNet::add_index(char pos, std::string_view text) {
    for_each_entry_line(text, [&](std::string_view line) {
        auto t = tokens(line);
        if (t.size() < 4) return;
        size_t synsets = static_cast<size_t>(dec(t[2]));
        size_t pointers = static_cast<size_t>(dec(t[3]));
        // Skips the lemma, pos and the two counts, the pointer symbols, then two more counts to
        // reach the offsets.
        size_t first = 4 + pointers + 2;
        if (first + synsets > t.size()) return;
        // A repeated lemma line appends its keys to those already stored.
        auto& keys = index_[std::string(1, pos) + ":" + std::string(t[0])];
        for (size_t k = 0; k < synsets; ++k) keys.push_back(key_of(pos, t[first + k]));
    });
}

void WordNet::add_exceptions(std::string_view text) {
    for_each_entry_line(text, [&](std::string_view line) {
        auto t = tokens(line);
        if (t.size() < 2) return;
        // `emplace` keeps the first base seen for a form, so later lines and later files cannot
        // replace it.
        irregular_.emplace(lemma_text(t[0]), lemma_text(t[1]));
    });
}

std::vector<const WordNet::Synset*> WordNet::senses(const std::string& word, std::string_view pos_order) const {
    // The index is searched in lower case with underscores, but the lemma check below compares the
    // word as given. "Ice cream" finds "n:ice_cream" yet keeps only synsets listing "Ice cream"
    // exactly. A letter repeated in `pos_order` visits its senses twice.
    std::string lemma = ascii_lower(word);
    for (char& c : lemma)
        if (c == ' ') c = '_';
    std::vector<const Synset*> out;
    for (char pos : pos_order) {
        auto it = index_.find(std::string(1, pos) + ":" + lemma);
        if (it == index_.end()) continue;
        for (const auto& key : it->second) {
            auto s = synsets_.find(key);
            if (s == synsets_.end()) continue;
            for (const auto& w : s->second.words)
                if (w == word) {
                    out.push_back(&s->second);
                    break;
                }
        }
    }
    return out;
}

std::vector<std::string> WordNet::synonyms(const std::string& word, std::string_view pos_order, size_t max) const {
    std::vector<std::string> out;
    // Seeding with the lowercased word keeps the word and its case variants out.
    std::set<std::string> seen = {ascii_lower(word)};
    for (const Synset* s : senses(word, pos_order)) {
        for (const auto& w : s->words) {
            if (out.size() >= max) return out;
            // The word screen splits the list at "," and "/" and ends it at "." or ";".
            if (w.find_first_of(".;,/") != std::string::npos) continue;
            // Duplicates are compared in lower case; the first spelling met is the one kept.
            if (seen.insert(ascii_lower(w)).second) out.push_back(w);
        }
    }
    return out;
}

std::vector<std::string> WordNet::antonyms(const std::string& word, std::string_view pos_order, size_t max) const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const Synset* s : senses(word, pos_order)) {
        int position = 0;
        for (size_t k = 0; k < s->words.size(); ++k)
            if (s->words[k] == word) position = static_cast<int>(k) + 1;
        for (const auto& p : s->antonyms) {
            // Once `max` is reached, the loop keeps going but adds nothing.
            if (p.source != position || out.size() >= max) continue;
            auto t = synsets_.find(p.target);
            // Skips targets not loaded and lemma numbers outside the target's list.
            if (t == synsets_.end() || p.target_word < 1 || static_cast<size_t>(p.target_word) > t->second.words.size())
                continue;
            const std::string& w = t->second.words[static_cast<size_t>(p.target_word) - 1];
            if (w.find_first_of(".;,/") != std::string::npos) continue;
            if (seen.insert(ascii_lower(w)).second) out.push_back(w);
        }
    }
    return out;
}

std::vector<std::string> WordNet::definitions(const std::string& word, std::string_view pos_order, size_t max) const {
    std::vector<std::string> out;
    for (const Synset* s : senses(word, pos_order)) {
        if (out.size() >= max) break;
        if (s->gloss.empty()) continue;
        // Type 's' with gloss "abundant" gives "s. abundant"; senses with no gloss do not count
        // toward `max`.
        out.push_back(std::string(1, s->type) + ". " + s->gloss);
    }
    return out;
}

std::vector<std::string> WordNet::examples(const std::string& word, std::string_view pos_order,
                                           const std::vector<std::string>& forms, size_t max) const {
    auto holds_form = [&](const std::string& text) {
        const std::string lower = ascii_lower(text);
        for (const auto& form : forms) {
            const std::string f = ascii_lower(form);
            // A match needs a non-letter or the text's edge on both sides. Form "go" matches
            // "let's go." but not "going" or "ago"; empty forms never match.
            for (size_t at = lower.find(f); !f.empty() && at != std::string::npos; at = lower.find(f, at + 1)) {
                auto letter = [&](size_t i) { return std::isalpha(static_cast<unsigned char>(lower[i])) != 0; };
                bool starts = at == 0 || !letter(at - 1);
                bool ends = at + f.size() >= lower.size() || !letter(at + f.size());
                if (starts && ends) return true;
            }
        }
        return false;
    };
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const Synset* s : senses(word, pos_order))
        for (const auto& e : s->examples)
            if (out.size() < max && holds_form(e) && seen.insert(e).second) out.push_back(e);
    return out;
}

std::optional<std::string> WordNet::irregular_base(const std::string& word) const {
    auto it = irregular_.find(word);
    // The lookup is exact and case-sensitive; an entry mapping a form to itself gives nullopt.
    if (it == irregular_.end() || it->second == word) return std::nullopt;
    return it->second;
}

}  // namespace datagen
