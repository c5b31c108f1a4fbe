/*
 * Library operations over the Store. The listing functions pass their filters to the query helpers
 * and turn the returned rows into records with records_of. addWord and importText insert words
 * with the store's default algorithm, and importText first splits the pasted text with
 * text_tokens. The delete functions remove rows from both the word and the review tables.
 * wordFamily first asks the library for words sharing a family_stem; only when fewer than three
 * turn up does it add words that note_family_words collects from the family sections of a study
 * note, and it returns at most ten.
 */
#include "core/library/words.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/new_word_allowance.h"
#include "core/store/settings.h"
#include "core/store/tables/reviews.h"
#include "core/store/tables/words.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace core {

namespace {

// ASCII letters only, so each byte of a UTF-8 Chinese character counts as a separator in
// text_tokens and in note_family_words.
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Query rows as records: the record's columns, others left out.
template <class Record>
std::vector<Record> records_of(const std::vector<json>& rows) {
    // One record per row, in the same order; rec::read_row fills each record from its row.
    std::vector<Record> out(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) rec::read_row(rows[i], out[i]);
    return out;
}

// Builds a family entry. With a library row, english, chinese, part_of_speech and level all come
// from the row, so english keeps the library's spelling. Without a row, the entry is the note's
// word with the other three fields empty.
json member(const std::string& english, const json& row = nullptr) {
    json m = json::object();
    m["english"] = row.is_null() ? json(english) : row["english"];
    m["chinese"] = row.is_null() ? json("") : row["chinese"];
    m["part_of_speech"] = row.is_null() ? json("") : row["part_of_speech"];
    m["level"] = row.is_null() ? json("") : row["level"];
    return m;
}

}  // namespace

std::vector<rec::LibraryWord> getWords(Store& store, const std::string& search, const std::string& levels,
                                       std::int64_t page, const std::string& sort, std::int64_t page_size) {
    // An empty sort falls back to the word_sort setting, and the level list becomes a filter on
    // the alias "w".
    return records_of<rec::LibraryWord>(library_word_rows(
        store, search, level_clause(levels, "w"), sort.empty() ? settings::word_sort(store) : sort, page, page_size));
}

std::vector<rec::AllWordsRow> getAllWords(Store& store, const std::string& levels, const std::string& status,
                                          const std::string& sort) {
    return records_of<rec::AllWordsRow>(all_word_rows(store, level_clause(levels, "w"), status, sort));
}

std::vector<rec::NewWord> getNewWords(Store& store, const std::string& day, const std::string& levels) {
    // The day's allowance (a daily_new_words that is not a number counts as the default here).
    const std::int64_t limit = new_word_allowance(store, day, UnreadableDaily::Default).allowance;
    const std::string scope = levels.empty() ? settings::study_level(store) : levels;
    return records_of<rec::NewWord>(new_word_rows(store, level_clause(scope, "w"), settings::word_sort(store), limit));
}

json addWord(Store& store, const json& record) {
    // Reads a field as text. A missing or null field, or a record that is not an object, gives "".
    // A non-string value gives its JSON text, so 5 becomes "5" and true becomes "true".
    auto text = [&](const char* field) -> std::string {
        if (!record.is_object() || !record.contains(field) || record[field].is_null()) return std::string();
        const json& v = record[field];
        return v.is_string() ? v.get<std::string>() : v.dump();
    };
    NewWord word;
    // english stays exactly as passed; without one the NOT NULL constraint refuses the row.
    if (record.is_object() && record.contains("english") && !record["english"].is_null())
        word.english = text("english");
    word.chinese = text("chinese");
    word.phonetic = text("phonetic");
    word.part_of_speech = text("part_of_speech");
    word.example_en = text("example_en");
    word.example_cn = text("example_cn");
    // Only a non-empty level replaces the level that NewWord starts with.
    if (const std::string level = text("level"); !level.empty()) word.level = level;
    const std::int64_t id = insert_word(store, word, default_algorithm(store));
    json out = json::object();
    out["id"] = id;
    out["success"] = true;
    return out;
}

json deleteWord(Store& store, std::int64_t id) {
    // Reports success whether or not the id named a word; the word rows go first, then that id's
    // reviews.
    delete_words(store, {id});
    delete_reviews(store, {id});
    return json{{"success", true}};
}

json bulkDelete(Store& store, const std::vector<std::int64_t>& ids) {
    // An empty list touches nothing. count is the number of ids passed, not the number of rows
    // removed, so a repeated or unknown id still counts.
    if (!ids.empty()) {
        Store::Transaction tx(store);
        delete_words(store, ids);
        delete_reviews(store, ids);
        tx.commit();
    }
    json out = json::object();
    out["success"] = true;
    out["count"] = ids.size();
    return out;
}

json deleteLevel(Store& store, const std::string& level) {
    // The count is taken before deleting; an empty or unknown level returns count 0 and no level
    // key.
    const std::int64_t count = level_word_count(store, level);
    json out = json::object();
    out["success"] = true;
    out["count"] = count;
    if (count == 0) return out;
    // One statement per table, whatever the size of the level.
    Store::Transaction tx(store);
    delete_reviews_in_level(store, level);
    delete_level_words(store, level);
    tx.commit();
    out["level"] = level;
    return out;
}

// Example: "Don't stop, DON'T!" gives ["don't", "stop"]. A lone "I" is too short, and the second
// "DON'T" lowercases to a token already seen, so the order of first appearance is kept.
std::vector<std::string> text_tokens(const std::string& text) {
    std::vector<std::string> tokens;
    std::set<std::string> seen;
    size_t i = 0;
    while (i < text.size()) {
        if (!is_letter(text[i]) && text[i] != '\'') {
            ++i;
            continue;
        }
        size_t j = i;
        bool letters = false;
        for (; j < text.size() && (is_letter(text[j]) || text[j] == '\''); ++j) letters = letters || is_letter(text[j]);
        // A run of apostrophes alone is no word.
        if (j - i >= 2 && letters) {
            std::string token = ascii_lower(text.substr(i, j - i));
            if (seen.insert(token).second) tokens.push_back(token);
        }
        i = j;
    }
    return tokens;
}

json importText(Store& store, const std::string& text) {
    std::int64_t count = 0;
    auto tokens = text_tokens(text);
    if (!tokens.empty()) {
        const Algorithm algorithm = default_algorithm(store);
        Store::Transaction tx(store);
        for (const auto& token : tokens) {
            // Words already in the library are skipped and not counted; the tokens are already
            // distinct, so one text never inserts the same word twice.
            if (word_id_of(store, token)) continue;
            NewWord word;
            word.english = token;
            insert_word(store, word, algorithm);
            ++count;
        }
        tx.commit();
    }
    json out = json::object();
    out["success"] = true;
    out["count"] = count;
    return out;
}

// Cuts the longest listed ending the word has. "kindness" matches both "s" and "ness", loses four
// letters and gives "kind"; "quickly" gives "quick". A word equal to an ending gives "", which
// wordFamily's three-character minimum then skips.
std::string family_stem(const std::string& word) {
    static const char* const endings[] = {"ed",   "ing", "ly",   "tion", "s",   "es",   "ment",
                                          "ness", "ful", "less", "er",   "est", "able", "ible"};
    size_t longest = 0;
    for (const char* e : endings) {
        std::string_view ending(e);
        if (ending.size() > longest && word.size() >= ending.size() &&
            word.compare(word.size() - ending.size(), ending.size(), ending) == 0)
            longest = ending.size();
    }
    return word.substr(0, word.size() - longest);
}

std::vector<std::string> note_family_words(const std::string& note) {
    // Sections begin at a line starting with "#" or at any "##".
    std::vector<std::string> sections;
    size_t start = 0;
    // i runs up to note.size(), so the text after the last marker is pushed too. At a cut, start
    // moves past both marker characters and ++i skips the second one. Example: "a\n#b" gives "a"
    // and "b". A "#" on the very first line is not a cut, because no newline precedes it.
    for (size_t i = 0; i <= note.size(); ++i) {
        bool cut = i == note.size() || (note.compare(i, 2, "\n#") == 0) || (note.compare(i, 2, "##") == 0);
        if (!cut) continue;
        sections.push_back(note.substr(start, i - start));
        start = i + 2;
        ++i;
    }
    std::vector<std::string> words;
    std::set<std::string> seen;
    // Letters that touch a digit or an underscore are not whole words, so "abc1" yields nothing.
    auto word_char = [](char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; };
    for (const auto& s : sections) {
        // Only sections naming a word family, in Chinese or as "word family" in any ASCII case,
        // are searched. Words are kept lowercased, in order of first occurrence, and without
        // duplicates across sections.
        bool family = s.find("词根") != std::string::npos || s.find("派生") != std::string::npos ||
                      s.find("同根") != std::string::npos || s.find("衍生") != std::string::npos ||
                      ascii_lower(s).find("word family") != std::string::npos;
        if (!family) continue;
        for (size_t i = 0; i < s.size();) {
            if (!is_letter(s[i])) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && is_letter(s[j])) ++j;
            bool whole = (i == 0 || !word_char(s[i - 1])) && (j == s.size() || !word_char(s[j]));
            if (whole && j - i >= 3) {
                std::string w = ascii_lower(s.substr(i, j - i));
                if (seen.insert(w).second) words.push_back(w);
            }
            i = j;
        }
    }
    return words;
}

json wordFamily(Store& store, std::int64_t id, const NoteLookup& lookup_note) {
    json out = json::object();
    out["family"] = json::array();
    // An unknown id gives an empty family.
    const auto found = read_word(store, id);
    if (!found) return out;
    const std::string word = found->english;
    const std::string stem = family_stem(word);

    json family = json::array();
    // A stem under three characters skips the library search, which leaves the note as the only
    // source.
    if (stem.size() >= 3) {
        for (auto& row : words_with_stem(store, stem, word)) family.push_back(std::move(row));
    }
    if (family.size() < 3 && lookup_note) {
        try {
            // The note's words go into a copy, so an exception partway through leaves family
            // holding the library rows alone.
            json extended = family;
            json note = lookup_note(word);
            if (note.is_object() && note.contains("content") && note["content"].is_string()) {
                auto collected = note_family_words(note["content"].get<std::string>());
                // At most ten note words are considered, and this cap applies before the word
                // itself and the words already listed are skipped.
                if (collected.size() > 10) collected.resize(10);
                for (const auto& w : collected) {
                    if (w == ascii_lower(word)) continue;
                    bool listed = false;
                    for (const auto& m : extended) listed = listed || ascii_lower(row_text(m, "english")) == w;
                    if (listed) continue;
                    const auto row = word_summary(store, w);
                    // A note word that word_summary finds in the library is shown with its library
                    // fields; otherwise it appears as a bare entry.
                    extended.push_back(row ? member(w, *row) : member(w));
                }
            }
            family = std::move(extended);
        } catch (...) {
            // The note is a bonus: without it the family holds the library's words only.
        }
    }
    // The reply holds at most ten entries, with the library relatives first.
    for (auto& m : family)
        if (out["family"].size() < 10) out["family"].push_back(std::move(m));
    return out;
}

std::optional<rec::WordDetail> wordDetail(Store& store, std::int64_t id) {
    auto row = word_detail(store, id);
    if (!row) return std::nullopt;
    rec::WordDetail detail;
    rec::read_row(*row, detail);
    return detail;
}

}  // namespace core
