/*
 * Answers dictionary, note and example queries from SQLite files that the assets supply. open
 * reads a file's bytes once, deserializes them into a read-only in-memory database and caches the
 * connection in open_ by asset key; each lookup then queries that connection and turns any failure
 * into null, an empty array or a zero count instead of an error. lookupWord reads the learner's
 * own store instead of these files and adds two dictionary links built with url_component.
 */
#include "core/library/dictionaries.h"

#include "core/base/row.h"
#include "core/base/text.h"
#include "core/runtime/core.h"
#include "core/store/tables/words.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cctype>
#include <cstring>
#include <mutex>

namespace core {

namespace {

constexpr const char* kEcdict = "/ecdict.db";
constexpr const char* kNotes = "/gpt_words.db";
constexpr const char* kNotesSupplement = "/gpt_words_supplement.db";
constexpr const char* kExamples = "/examples.db";

constexpr const char* kCambridge = "https://dictionary.cambridge.org/dictionary/english-chinese-simplified/";
constexpr const char* kBing = "https://cn.bing.com/dict/search?q=";

std::string text_of(const SQLite::Column& c) { return c.isNull() ? std::string() : c.getString(); }
std::int64_t int_of(const SQLite::Column& c) { return c.isNull() ? 0 : c.getInt64(); }

// The one row count of a COUNT(*) query with an optional key; throws what SQLite throws.
std::int64_t count_of(SQLite::Database& db, const char* sql, const std::string* key = nullptr) {
    SQLite::Statement st(db, sql);
    if (key) st.bind(1, *key);
    // A query that returns no row counts as 0.
    return st.executeStep() ? int_of(st.getColumn(0)) : 0;
}

}  // namespace

// For example, " Apple " becomes "apple", the form every dictionary query below binds.
std::string lookup_key(const std::string& word) { return trim_lower(word); }

std::string url_component(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // Unreserved characters stay as they are; every other byte, including each byte of a
        // multibyte UTF-8 character, becomes %XX with upper-case hex, so "ice cream" gives
        // "ice%20cream".
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

Dictionaries::Dictionaries(const Assets* assets) : assets_(assets) {}

Dictionaries::~Dictionaries() = default;

SQLite::Database* Dictionaries::open(const std::string& key) {
    if (auto it = open_.find(key); it != open_.end()) return it->second.get();
    // Failures are not cached, so a missing or broken asset is read again on every lookup.
    if (!assets_) return nullptr;
    try {
        auto bytes = assets_->read(key);
        if (!bytes || bytes->empty()) return nullptr;
        auto db = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The copy is allocated with SQLite's allocator because FREEONCLOSE hands it to SQLite,
        // which frees it when the connection closes.
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes->size()));
        if (!copy) return nullptr;
        std::memcpy(copy, bytes->data(), bytes->size());
        const auto size = static_cast<sqlite3_int64>(bytes->size());
        if (sqlite3_deserialize(db->getHandle(), "main", copy, size, size,
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) != SQLITE_OK)
            return nullptr;  // SQLite has freed the copy
        // Bytes that are not a database fail here, on the first read.
        SQLite::Statement probe(*db, "SELECT name FROM sqlite_master LIMIT 1");
        probe.executeStep();
        // Cached only after the probe succeeds; on a throw, the connection is dropped and nullptr
        // is returned.
        return (open_[key] = std::move(db)).get();
    } catch (const std::exception&) {
        return nullptr;
    }
}

json Dictionaries::ecdictLookup(const std::string& word) {
    SQLite::Database* db = open(kEcdict);
    if (!db) return nullptr;
    try {
        // Columns are later read by name, so a file missing any of them throws and the whole
        // lookup becomes null.
        SQLite::Statement st(*db, "SELECT * FROM words WHERE word = ?");
        st.bind(1, lookup_key(word));
        if (!st.executeStep()) return nullptr;
        json e = json::object();
        e["word"] = text_of(st.getColumn("word"));
        for (const char* field : {"phonetic", "translation", "pos", "definition"})
            e[field] = text_of(st.getColumn(field));
        for (const char* field : {"collins", "oxford", "bnc", "frq"}) e[field] = int_of(st.getColumn(field));
        // Parsed without exceptions: empty or malformed text gives a discarded value, which the
        // next line replaces with an empty object.
        json exchange = json::parse(text_of(st.getColumn("exchange")), nullptr, false);
        e["exchange"] = exchange.is_object() ? exchange : json::object();
        return e;
    } catch (const std::exception&) {
        return nullptr;
    }
}

json Dictionaries::lookupGptWord(const std::string& word) {
    const std::string key = lookup_key(word);
    // The main notes file is searched first; the supplement is searched only when the main file
    // lacks the word, cannot be opened or fails its query.
    for (const char* file : {kNotes, kNotesSupplement}) {
        SQLite::Database* db = open(file);
        if (!db) continue;
        try {
            SQLite::Statement st(*db, "SELECT word, content FROM words WHERE word = ?");
            st.bind(1, key);
            if (!st.executeStep()) continue;
            json note = json::object();
            note["word"] = text_of(st.getColumn(0));
            note["content"] = text_of(st.getColumn(1));
            return note;
        } catch (const std::exception&) {
            // A file that cannot be queried counts as finding nothing.
        }
    }
    return nullptr;
}

json Dictionaries::lookupExamples(const std::string& word) {
    json pairs = json::array();
    SQLite::Database* db = open(kExamples);
    if (!db) return pairs;
    try {
        SQLite::Statement st(*db, "SELECT sentence_en, sentence_cn FROM examples WHERE word = ?");
        st.bind(1, lookup_key(word));
        while (st.executeStep()) {
            json p = json::object();
            p["en"] = text_of(st.getColumn(0));
            p["cn"] = text_of(st.getColumn(1));
            pairs.push_back(std::move(p));
        }
    } catch (const std::exception&) {
        // A failure partway through discards rows already read rather than returning a partial
        // list.
        return json::array();
    }
    return pairs;
}

json Dictionaries::getGptWordsCoverage() {
    auto rows = [&](const char* file) -> std::int64_t {
        SQLite::Database* db = open(file);
        // A file that is missing or cannot be counted adds 0 to the total instead of failing the
        // answer.
        if (!db) return 0;
        try {
            return count_of(*db, "SELECT COUNT(*) as c FROM words");
        } catch (const std::exception&) {
            return 0;
        }
    };
    json out = json::object();
    out["main"] = rows(kNotes);
    out["supplement"] = rows(kNotesSupplement);
    out["total"] = out["main"].get<std::int64_t>() + out["supplement"].get<std::int64_t>();
    return out;
}

json Dictionaries::getExamplesStatus(const std::string& word) {
    std::int64_t count = 0;
    if (SQLite::Database* db = open(kExamples)) {
        try {
            const std::string key = lookup_key(word);
            count = count_of(*db, "SELECT COUNT(*) as c FROM examples WHERE word = ?", &key);
        } catch (const std::exception&) {
            count = 0;
        }
    }
    json out = json::object();
    // True exactly when at least one example row exists; a missing examples file reads as count 0.
    out["available"] = count > 0;
    out["count"] = count;
    return out;
}

// Delegates to the assets constructor, so the files come from the core's assets.
Dictionaries::Dictionaries(Core& core) : Dictionaries(core.assets()) {}

Dictionaries& dictionaries(Core& core) { return core.service<Dictionaries>(); }

json lookupWord(Store& store, const std::string& word) {
    // Searches the learner's word store, not the dictionary files, with the same trimmed,
    // lower-cased key.
    const auto found = words_spelt(store, lookup_key(word));
    json out = json::object();
    if (found.empty()) {
        // The word is echoed as the caller typed it, untrimmed, next to the error.
        out["word"] = word;
        out["error"] = "not found";
        return out;
    }
    // When several stored words share the key, the first one returned is used.
    const Word& w = found.front();
    const std::string english = w.english;
    out["word"] = english;
    out["chinese"] = w.chinese;
    out["phonetic"] = w.phonetic;
    out["level"] = w.level;
    out["in_vocab"] = true;
    out["emoji"] = "";
    json links = json::object();
    // Links use the stored spelling, not the caller's text, percent-encoded as a URL component.
    links["cambridge"] = kCambridge + url_component(english);
    links["bing"] = kBing + url_component(english);
    out["links"] = links;
    return out;
}

}  // namespace core
