/*
 * Turns ECDICT source entries plus WordNet into cleaned dictionary rows, then derives the word
 * lists and the ecdict.db bytes from those rows. dictionary_row is run per entry first, and
 * everything else reads its output. build_list filters, orders and deduplicates rows for one
 * ListSpec, and shipped_words reruns it for every spec to find the rows that ship.
 * dictionary_image writes the rows into an in-memory SQLite database and serialises it through
 * database_image.
 */
#include "outputs.h"

#include "cleanup.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>

namespace datagen {

namespace {

// Items are separated by ", ", and an empty vector gives an empty string.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

// The code and percentage pairs of a share string ("v:67/n:33").
std::vector<std::pair<char, int>> shares(const std::string& share) {
    // Parses "v:67/n:33" into ('v', 67), ('n', 33). A part shorter than three characters or
    // without ':' at index 1 is skipped, and atoi yields 0 for a non-numeric percentage.
    std::vector<std::pair<char, int>> out;
    size_t i = 0;
    while (i < share.size()) {
        size_t slash = share.find('/', i);
        std::string part = share.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        if (part.size() > 2 && part[1] == ':') out.emplace_back(part[0], std::atoi(part.c_str() + 2));
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    return out;
}

}  // namespace

std::string wordnet_pos_order(const std::string& share) {
    auto parts = shares(share);
    // Because the sort is stable, equal shares keep their order in the string.
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string order;
    for (const auto& [code, pct] : parts) {
        // The share code 'j' becomes WordNet's 'a', and codes outside "nvar" are dropped. For
        // example, "n:50/j:50/v:10" sorts to n, j, v, which gives "nav" and then "navr" below.
        char pos = code == 'j' ? 'a' : code;
        if (std::string("nvar").find(pos) != std::string::npos && order.find(pos) == std::string::npos) order += pos;
    }
    // The result always holds each of n, v, a and r exactly once, so an empty share gives "nvar".
    for (char pos : std::string("nvar"))
        if (order.find(pos) == std::string::npos) order += pos;
    return order;
}

std::string inflection_sense(const std::string& exchange) {
    // The order of this table fixes the order of the joined names: "1:pd" gives 过去式 before 过去分词.
    static const std::pair<char, const char*> names[] = {{'p', "过去式"},       {'d', "过去分词"}, {'i', "现在分词"},
                                                         {'3', "第三人称单数"}, {'r', "比较级"},   {'t', "最高级"},
                                                         {'s', "复数"}};
    std::string lemma, forms;
    size_t i = 0;
    while (i < exchange.size()) {
        size_t slash = exchange.find('/', i);
        std::string part = exchange.substr(i, slash == std::string::npos ? std::string::npos : slash - i);
        // rfind(prefix, 0) == 0 is a prefix test, and a later part with the same prefix overwrites
        // an earlier one.
        if (part.rfind("0:", 0) == 0) lemma = part.substr(2);
        if (part.rfind("1:", 0) == 0) forms = part.substr(2);
        if (slash == std::string::npos) break;
        i = slash + 1;
    }
    std::string named;
    for (const auto& [code, name] : names)
        if (forms.find(code) != std::string::npos) named += (named.empty() ? "" : "和") + std::string(name);
    return lemma.empty() || named.empty() ? "" : lemma + "的" + named;
}

namespace {

// The first English definition as a gloss line: "n. a starlike object" (ECDICT sometimes drops
// the point after the part of speech), cut at its first ";".
std::string definition_sense(const std::string& definition) {
    // Only the first line of the definition is considered.
    std::string line = definition.substr(0, definition.find('\n'));
    // These are the lines dictionary_row appends, and they can come first when the definition was
    // otherwise empty.
    if (line.rfind("Synonyms:", 0) == 0 || line.rfind("Antonyms:", 0) == 0) return "";
    // Only a single letter followed by a space is fixed, so "n a star" becomes "n. a star".
    if (line.size() > 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ' ') line.insert(1, ".");
    line = line.substr(0, line.find(';'));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

DictRow dictionary_row(const SourceEntry& e, const WordNet& wordnet) {
    DictRow r;
    r.word = e.word;
    r.phonetic = normalise_phonetic(e.phonetic);
    const std::string translation = unescape_lines(e.translation);
    // The part-of-speech share is computed on the unescaped translation before domain marking.
    r.translation = mark_domain_blocks(translation);
    r.pos = pos_share(translation);
    r.collins = e.collins;
    r.oxford = e.oxford;
    r.bnc = e.bnc;
    r.frq = e.frq;
    r.tag = e.tag;
    r.exchange = e.exchange;
    // The irregular base gives an exchange with a lemma but no "1:" forms, so inflection_sense
    // returns empty for it.
    if (r.exchange.empty())
        if (auto base = wordnet.irregular_base(e.word)) r.exchange = "0:" + *base;

    // The share-ordered parts of speech steer which WordNet senses come first, with at most six
    // definition lines.
    const std::string order = wordnet_pos_order(r.pos);
    r.definition = unescape_lines(e.definition);
    // WordNet glosses are used only for an empty ECDICT definition. Synonym and antonym lines, up
    // to kMaxSynonyms each, are appended either way.
    if (r.definition.empty()) {
        for (const auto& line : wordnet.definitions(e.word, order, 6))
            r.definition += (r.definition.empty() ? "" : "\n") + line;
    }
    auto synonyms = wordnet.synonyms(e.word, order, kMaxSynonyms);
    if (!synonyms.empty()) r.definition += (r.definition.empty() ? "" : "\n") + ("Synonyms: " + joined(synonyms));
    auto antonyms = wordnet.antonyms(e.word, order, kMaxSynonyms);
    if (!antonyms.empty()) r.definition += (r.definition.empty() ? "" : "\n") + ("Antonyms: " + joined(antonyms));

    // The inflection sense takes priority over the first English definition as the fallback passed
    // to chinese_gloss.
    std::string fallback = inflection_sense(r.exchange);
    if (fallback.empty()) fallback = definition_sense(r.definition);
    r.gloss = chinese_gloss(r.translation, fallback);
    return r;
}

const std::vector<ListSpec>& list_specs() {
    auto tagged = [](const char* tag) {
        return [tag](const DictRow& r) {
            // Space padding makes this a whole-token match: " cet4 gk " contains " gk ", but a tag
            // such as "gkx" does not.
            std::string padded = " " + r.tag + " ";
            return padded.find(std::string(" ") + tag + " ") != std::string::npos;
        };
    };
    // The specs are built once. coca_freq admits frq 1 to 20000 and carries no frequency_rank.
    static const std::vector<ListSpec> specs = {
        {"cet4", tagged("cet4"), true},
        {"cet6", tagged("cet6"), true},
        {"gre", tagged("gre"), true},
        {"ielts", tagged("ielts"), true},
        {"toefl", tagged("toefl"), true},
        {"gaokao", tagged("gk"), true},
        {"zhongkao", tagged("zk"), true},
        {"npee", tagged("ky"), true},
        {"coca_freq", [](const DictRow& r) { return r.frq >= 1 && r.frq <= 20000; }, false},
        {"oxford_3000", [](const DictRow& r) { return r.oxford == 1; }, true},
    };
    return specs;
}

nlohmann::ordered_json build_list(const ListSpec& spec, const std::vector<DictRow>& rows) {
    std::vector<const DictRow*> members;
    std::set<std::string> lower_forms;
    for (const auto& r : rows) {
        // Rows without a gloss never enter, so lower_forms counts only glossed members.
        if (!spec.member(r) || r.gloss.empty()) continue;
        members.push_back(&r);
        if (ascii_lower(r.word) == r.word) lower_forms.insert(r.word);
    }
    auto key = [](const DictRow* r) {
        // A rank of 0 or less becomes INT_MAX, so unranked rows sort after ranked ones, with ties
        // broken by bnc and then by headword.
        return std::make_tuple(r->frq > 0 ? r->frq : INT_MAX, r->bnc > 0 ? r->bnc : INT_MAX, r->word);
    };
    std::stable_sort(members.begin(), members.end(), [&](auto* a, auto* b) { return key(a) < key(b); });

    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    std::set<std::string> seen;
    for (const DictRow* r : members) {
        std::string lower = ascii_lower(r->word);
        // "May" is dropped when "may" is a member. "NASA" with no "nasa" is kept, and a later
        // "Nasa" is then dropped by seen.
        if (lower != r->word && lower_forms.count(lower)) continue;
        if (!seen.insert(lower).second) continue;
        nlohmann::ordered_json e;
        e["english"] = r->word;
        e["chinese"] = r->gloss;
        e["phonetic"] = r->phonetic;
        e["part_of_speech"] = r->pos;
        // Unranked entries get 99999 plus the count of entries already emitted, so their ranks
        // stay distinct and rise in list order.
        if (spec.rank_field) e["frequency_rank"] = r->frq > 0 ? r->frq : 99999 + static_cast<int>(entries.size());
        e["level"] = spec.name;
        e["tags"] = r->tag;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string list_text(const nlohmann::ordered_json& entries) {
    std::string out = "[";
    // Each entry is dumped compact on its own line.
    for (size_t i = 0; i < entries.size(); ++i) out += (i ? ",\n" : "\n") + entries[i].dump();
    return out + "\n]\n";
}

std::vector<const DictRow*> shipped_words(const std::vector<DictRow>& rows) {
    std::map<std::string, const DictRow*> by_word;
    // emplace keeps the first row for each exact headword. Every listed word comes from rows, so
    // at() below finds it.
    for (const auto& r : rows) by_word.emplace(r.word, &r);
    std::map<std::string, const DictRow*> shipped;  // lower-case headword -> row
    for (const auto& spec : list_specs())
        for (const auto& e : build_list(spec, rows)) {
            const std::string word = e["english"].get<std::string>();
            // The first list in list_specs order that ships a lower-case form decides its row, and
            // the map yields rows ordered by lower-case headword.
            shipped.emplace(ascii_lower(word), by_word.at(word));
        }
    std::vector<const DictRow*> out;
    for (const auto& [key, row] : shipped) out.push_back(row);
    return out;
}

std::string dictionary_image(std::vector<DictRow> rows) {
    // Sorting by headword fixes the insertion order, which together with VACUUM keeps the image
    // byte-identical across runs.
    std::sort(rows.begin(), rows.end(), [](const DictRow& a, const DictRow& b) { return a.word < b.word; });
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA page_size = 4096");
    db.exec("PRAGMA encoding = 'UTF-8'");
    db.exec(
        "CREATE TABLE words (word TEXT PRIMARY KEY, phonetic TEXT, translation TEXT, pos TEXT, definition TEXT, "
        "collins INTEGER, oxford INTEGER, bnc INTEGER, frq INTEGER, exchange TEXT)");
    {
        SQLite::Transaction tx(db);
        SQLite::Statement insert(db, "INSERT INTO words VALUES (?,?,?,?,?,?,?,?,?,?)");
        for (const auto& r : rows) {
            insert.bind(1, r.word);
            insert.bind(2, r.phonetic);
            insert.bind(3, r.translation);
            insert.bind(4, r.pos);
            insert.bind(5, r.definition);
            // An absent collins or oxford value is stored as NULL, while bnc and frq are always
            // stored as integers, including 0.
            if (r.collins)
                insert.bind(6, *r.collins);
            else
                insert.bind(6);
            if (r.oxford)
                insert.bind(7, *r.oxford);
            else
                insert.bind(7);
            insert.bind(8, r.bnc);
            insert.bind(9, r.frq);
            insert.bind(10, r.exchange);
            insert.exec();
            // reset lets the prepared statement run again, and the next row's binds replace these.
            insert.reset();
        }
        // If anything throws before the commit, the Transaction destructor rolls back.
        tx.commit();
    }
    return database_image(db);
}

std::string database_image(SQLite::Database& db) {
    // VACUUM rebuilds the database compactly before it is serialised.
    db.exec("VACUUM");
    sqlite3_int64 size = 0;
    // With flags 0, SQLite returns a fresh copy that must be freed with sqlite3_free. owner frees
    // it after the bytes are copied into the string.
    unsigned char* bytes = sqlite3_serialize(db.getHandle(), "main", &size, 0);
    if (!bytes) throw std::runtime_error("cannot serialize the dictionary database");
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> owner(bytes, &sqlite3_free);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

}  // namespace datagen
