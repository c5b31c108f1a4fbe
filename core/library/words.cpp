#include "core/library/words.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/scheduling/algorithm.h"
#include "core/scheduling/new_word_allowance.h"
#include "core/store/settings.h"
#include "core/store/word_order.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace core {

namespace {

// Placeholders per statement when a list of values is bound; well under SQLite's limit.
constexpr size_t kChunk = 10000;

std::string placeholders(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void append(Params& to, const Params& from) { to.insert(to.end(), from.begin(), from.end()); }

json member(const std::string& english, const json& row = nullptr) {
    json m = json::object();
    m["english"] = row.is_null() ? json(english) : row["english"];
    m["chinese"] = row.is_null() ? json("") : row["chinese"];
    m["part_of_speech"] = row.is_null() ? json("") : row["part_of_speech"];
    m["level"] = row.is_null() ? json("") : row["level"];
    return m;
}

}  // namespace

std::int64_t registerWord(Store& store, const std::string& insert_sql, const Params& params,
                          const std::string& algorithm) {
    store.run(insert_sql, params);
    std::int64_t id = store.last_insert_id();
    if (id != 0) store.run("INSERT OR IGNORE INTO reviews (word_id, algorithm) VALUES (?, ?)", {id, algorithm});
    return id;
}

std::int64_t registerWord(Store& store, const std::string& insert_sql, const Params& params) {
    return registerWord(store, insert_sql, params, getDefaultAlgorithm(store));
}

std::string getWords(Store& store, const std::string& search, const std::string& levels, std::int64_t page,
                     const std::string& sort, std::int64_t page_size) {
    std::string sql =
        "SELECT w.*, r.is_learned, r.ease_factor, r.interval_days, r.next_review, r.total_reviews, r.is_blocked, "
        "r.phase FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE 1=1";
    Params params;
    if (!search.empty()) {
        sql += " AND (w.english LIKE ? OR w.chinese LIKE ?)";
        params.emplace_back("%" + search + "%");
        params.emplace_back("%" + search + "%");
    }
    auto [clause, level_params] = level_clause(levels, "w");
    sql += clause;
    append(params, level_params);
    const std::string order(known_word_sort(sort.empty() ? settings::word_sort(store) : sort));
    sql += word_order(order, WordListing::library);
    if (order == "default") {
        sql += " LIMIT ? OFFSET ?";
        params.emplace_back(page_size);
        params.emplace_back((page - 1) * page_size);
    } else {
        sql += " LIMIT 9999";
    }
    return store.query_json(sql, params);
}

std::string getAllWords(Store& store, const std::string& levels, const std::string& status, const std::string& sort) {
    std::string sql =
        "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, r.is_learned, r.is_blocked, r.phase "
        "FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE 1=1";
    auto [clause, params] = level_clause(levels, "w");
    sql += clause;
    if (status == "learned")
        sql += " AND COALESCE(r.total_reviews, 0) > 0";
    else if (status == "new")
        sql += " AND (r.total_reviews IS NULL OR r.total_reviews = 0)";
    else if (status == "paused")  // taken out of reviewing by a scheduler, until resumed
        sql += " AND (COALESCE(r.is_blocked, 0) = 1 OR r.phase = 'suspended')";
    sql += word_order(sort, WordListing::all_words);
    return store.query_json(sql, params);
}

std::string getNewWords(Store& store, const std::string& day, const std::string& levels) {
    // The day's allowance (a daily_new_words that is not a number counts as the default here).
    const std::int64_t limit = new_word_allowance(store, day, UnreadableDaily::Default).allowance;
    const std::string scope = levels.empty() ? settings::study_level(store) : levels;
    std::string sql =
        "SELECT w.*, COALESCE(r.total_reviews, 0) as total_reviews, COALESCE(r.algorithm, '') as algorithm "
        "FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS NULL OR r.total_reviews = 0)";
    auto [clause, params] = level_clause(scope, "w");
    sql += clause;
    sql += word_order(settings::word_sort(store), WordListing::new_words);
    sql += " LIMIT ?";
    params.emplace_back(limit);
    return store.query_json(sql, params);
}

json addWord(Store& store, const json& record) {
    auto text = [&](const char* field) -> SqlValue {
        if (!record.is_object() || !record.contains(field) || record[field].is_null()) return std::string();
        const json& v = record[field];
        return v.is_string() ? v.get<std::string>() : v.dump();
    };
    // english stays exactly as passed; without one the NOT NULL constraint refuses the row.
    SqlValue english = nullptr;
    if (record.is_object() && record.contains("english") && !record["english"].is_null()) english = text("english");
    SqlValue level = text("level");
    if (std::get<std::string>(level).empty()) level = std::string("custom");
    store.run(
        "INSERT INTO words (english, chinese, phonetic, part_of_speech, example_en, example_cn, level) "
        "VALUES (?,?,?,?,?,?,?)",
        {english, text("chinese"), text("phonetic"), text("part_of_speech"), text("example_en"), text("example_cn"),
         level});
    std::int64_t id = store.last_insert_id();
    store.run("INSERT OR IGNORE INTO reviews (word_id, algorithm) VALUES (?, ?)", {id, getDefaultAlgorithm(store)});
    json out = json::object();
    out["id"] = id;
    out["success"] = true;
    return out;
}

json deleteWord(Store& store, std::int64_t id) {
    store.run("DELETE FROM words WHERE id = ?", {id});
    store.run("DELETE FROM reviews WHERE word_id = ?", {id});
    return json{{"success", true}};
}

json bulkDelete(Store& store, const std::vector<std::int64_t>& ids) {
    const Params values(ids.begin(), ids.end());
    if (!values.empty()) {
        Store::Transaction tx(store);
        for (size_t at = 0; at < values.size(); at += kChunk) {
            Params chunk(values.begin() + static_cast<std::ptrdiff_t>(at),
                         values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), at + kChunk)));
            store.run("DELETE FROM words WHERE id IN (" + placeholders(chunk.size()) + ")", chunk);
            store.run("DELETE FROM reviews WHERE word_id IN (" + placeholders(chunk.size()) + ")", chunk);
        }
        tx.commit();
    }
    json out = json::object();
    out["success"] = true;
    out["count"] = values.size();
    return out;
}

json deleteLevel(Store& store, const std::string& level) {
    auto found = store.query("SELECT COUNT(*) as c FROM words WHERE level = ?", {level});
    std::int64_t count = found.empty() ? 0 : row_int(found[0], "c");
    json out = json::object();
    out["success"] = true;
    out["count"] = count;
    if (count == 0) return out;
    // One statement per table, whatever the size of the level.
    Store::Transaction tx(store);
    store.run("DELETE FROM reviews WHERE word_id IN (SELECT id FROM words WHERE level = ?)", {level});
    store.run("DELETE FROM words WHERE level = ?", {level});
    tx.commit();
    out["level"] = level;
    return out;
}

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
        const std::string algorithm = getDefaultAlgorithm(store);
        Store::Transaction tx(store);
        for (const auto& token : tokens) {
            if (!store.query("SELECT id FROM words WHERE english = ?", {token}).empty()) continue;
            registerWord(store, "INSERT INTO words (english, level, frequency_rank) VALUES (?, 'custom', 999999)",
                         {token}, algorithm);
            ++count;
        }
        tx.commit();
    }
    json out = json::object();
    out["success"] = true;
    out["count"] = count;
    return out;
}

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
    for (size_t i = 0; i <= note.size(); ++i) {
        bool cut = i == note.size() || (note.compare(i, 2, "\n#") == 0) || (note.compare(i, 2, "##") == 0);
        if (!cut) continue;
        sections.push_back(note.substr(start, i - start));
        start = i + 2;
        ++i;
    }
    std::vector<std::string> words;
    std::set<std::string> seen;
    auto word_char = [](char c) { return is_letter(c) || (c >= '0' && c <= '9') || c == '_'; };
    for (const auto& s : sections) {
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
    auto found = store.query("SELECT english FROM words WHERE id = ?", {id});
    if (found.empty()) return out;
    const std::string word = row_text(found[0], "english");
    const std::string stem = family_stem(word);

    json family = json::array();
    if (stem.size() >= 3) {
        for (auto& row : store.query("SELECT english, chinese, part_of_speech, level FROM words "
                                     "WHERE english LIKE ? AND english != ? ORDER BY frequency_rank LIMIT 10",
                                     {stem + "%", word}))
            family.push_back(std::move(row));
    }
    if (family.size() < 3 && lookup_note) {
        try {
            json extended = family;
            json note = lookup_note(word);
            if (note.is_object() && note.contains("content") && note["content"].is_string()) {
                auto collected = note_family_words(note["content"].get<std::string>());
                if (collected.size() > 10) collected.resize(10);
                for (const auto& w : collected) {
                    if (w == ascii_lower(word)) continue;
                    bool listed = false;
                    for (const auto& m : extended) listed = listed || ascii_lower(row_text(m, "english")) == w;
                    if (listed) continue;
                    auto rows =
                        store.query("SELECT english, chinese, part_of_speech, level FROM words WHERE english = ?", {w});
                    extended.push_back(rows.empty() ? member(w) : member(w, rows[0]));
                }
            }
            family = std::move(extended);
        } catch (...) {
            // The note is a bonus: without it the family holds the library's words only.
        }
    }
    for (auto& m : family)
        if (out["family"].size() < 10) out["family"].push_back(std::move(m));
    return out;
}

json wordDetail(Store& store, std::int64_t id) {
    auto rows = store.query(
        "SELECT w.*, r.ease_factor, r.interval_days, r.repetitions, r.total_reviews, r.is_learned, r.next_review, "
        "r.is_blocked, r.phase, r.algorithm FROM words w LEFT JOIN reviews r ON w.id=r.word_id WHERE w.id=?",
        {id});
    return rows.empty() ? json(nullptr) : rows[0];
}

}  // namespace core
