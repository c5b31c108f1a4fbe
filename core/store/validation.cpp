#include "core/store/validation.h"

#include "core/base/error.h"
#include "core/store/store.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace core {

namespace {

using json = nlohmann::ordered_json;

// Each statement must begin "CREATE TABLE IF NOT EXISTS <name> (", because create_statement finds
// and renames a table by that head.
const std::vector<const char*> kCreateTables = {
    "CREATE TABLE IF NOT EXISTS words (id INTEGER PRIMARY KEY AUTOINCREMENT, english TEXT NOT NULL, "
    "chinese TEXT NOT NULL DEFAULT '', phonetic TEXT DEFAULT '', part_of_speech TEXT DEFAULT '', "
    "example_en TEXT DEFAULT '', example_cn TEXT DEFAULT '', level TEXT DEFAULT 'custom', tags TEXT DEFAULT '', "
    "notes TEXT DEFAULT '', frequency_rank INTEGER DEFAULT 999999, user_id INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS reviews (word_id INTEGER PRIMARY KEY, user_id INTEGER DEFAULT 0, "
    "ease_factor REAL DEFAULT 2.5, interval_days INTEGER DEFAULT 0, repetitions INTEGER DEFAULT 0, "
    "next_review TEXT, last_reviewed TEXT, total_reviews INTEGER DEFAULT 0, is_learned INTEGER DEFAULT 0, "
    "avg_quality REAL DEFAULT 0, algorithm TEXT DEFAULT 'mms', fm REAL DEFAULT 2.5, phase TEXT DEFAULT 'new', "
    "learning_step INTEGER DEFAULT 0, factor REAL DEFAULT 1.0, difficulty INTEGER DEFAULT 5, "
    "interval_minutes INTEGER DEFAULT 0, lapses INTEGER DEFAULT 0, leech_count INTEGER DEFAULT 0, "
    "is_blocked INTEGER DEFAULT 0)",
    // rating: the answer on the common 1-4 scale; reviewed_ms: Unix time in ms beside the local
    // text; answer_ms: how long the learner took; source: screen, import or sync; uid: a key
    // unique across machines, so that two machines' logs merge without a clash.
    "CREATE TABLE IF NOT EXISTS review_log (id INTEGER PRIMARY KEY AUTOINCREMENT, word_id INTEGER, "
    "quality INTEGER DEFAULT 0, reviewed_at TEXT DEFAULT (datetime('now','localtime')), rating INTEGER, "
    "algorithm TEXT, reviewed_ms INTEGER, answer_ms INTEGER, source TEXT NOT NULL DEFAULT 'screen', "
    "uid TEXT NOT NULL UNIQUE DEFAULT (lower(hex(randomblob(16)))))",
    "CREATE TABLE IF NOT EXISTS daily_stats (date TEXT PRIMARY KEY, reviewed INTEGER DEFAULT 0, "
    "new_words INTEGER DEFAULT 0, correct INTEGER DEFAULT 0, incorrect INTEGER DEFAULT 0, "
    "xp_gained INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS spelling_errors (id INTEGER PRIMARY KEY AUTOINCREMENT, word_id INTEGER, "
    "user_input TEXT, correct_word TEXT, error_type TEXT, created_at TEXT DEFAULT (datetime('now','localtime')))",
};

// Tables whose shape changed: an image of a version before `until` may still hold the old
// shape, which its migration replaces.
struct FormerShape {
    int until;
    const char* table;
    const char* create;
};
// Allowed only while version < until. For example, a review_log with just the four old columns
// passes at stored version 3 but counts as misshapen at version 4.
const FormerShape kFormerShapes[] = {
    {4, "review_log",
     "CREATE TABLE review_log (id INTEGER PRIMARY KEY AUTOINCREMENT, word_id INTEGER, quality INTEGER DEFAULT 0, "
     "reviewed_at TEXT DEFAULT (datetime('now','localtime')))"},
};

// The tables that are checked and counted, and the keys of expected_schema. A table created by
// kCreateTables but left out here would be reported as a foreign object.
const char* const kTableList[] = {"words", "reviews", "review_log", "daily_stats", "settings", "spelling_errors"};

// A column as the schema declares it: name, declared type, NOT NULL, default text, key position.
using Column = std::tuple<std::string, std::string, int, std::string, int>;
using Schema = std::map<std::string, std::vector<Column>>;

std::vector<Column> columns_of(SQLite::Database& db, const std::string& table) {
    std::vector<Column> out;
    // "notnull" is quoted because NOTNULL is an SQLite keyword. The table name is bound to the
    // table-valued function, so it needs no quoting. An absent table yields no rows, which callers
    // use to test for absence.
    SQLite::Statement st(db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    st.bind(1, table);
    while (st.executeStep())
        out.emplace_back(st.getColumn(0).getString(), st.getColumn(1).getString(), st.getColumn(2).getInt(),
                         st.getColumn(3).isNull() ? std::string() : st.getColumn(3).getString(),
                         st.getColumn(4).getInt());
    return out;
}

const Schema& expected_schema() {
    // Built once, on the first call, from a throwaway in-memory database. The comparison therefore
    // uses SQLite's own rendering of types and defaults.
    static const Schema schema = [] {
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        for (const char* sql : kCreateTables) db.exec(sql);
        Schema s;
        for (const char* t : kTableList) s[t] = columns_of(db, t);
        return s;
    }();
    return schema;
}

// Whether the table of an image of `version` still has a shape of an earlier version.
bool former_shape(SQLite::Database& db, const std::string& table, std::int64_t version) {
    // The former shapes are built once in the same way. A table may have several, each with its
    // own until. A table absent from kFormerShapes is never excused.
    static const std::map<std::string, std::vector<std::pair<int, std::vector<Column>>>> shapes = [] {
        std::map<std::string, std::vector<std::pair<int, std::vector<Column>>>> out;
        for (const auto& f : kFormerShapes) {
            SQLite::Database scratch(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            scratch.exec(f.create);
            out[f.table].emplace_back(f.until, columns_of(scratch, f.table));
        }
        return out;
    }();
    auto it = shapes.find(table);
    if (it == shapes.end()) return false;
    const auto actual = columns_of(db, table);
    for (const auto& [until, columns] : it->second)
        if (version < until && actual == columns) return true;
    return false;
}

// sqlite_sequence is created by SQLite itself for AUTOINCREMENT tables, so it is allowed although
// no statement names it.
bool known_table(const std::string& name) { return name == "sqlite_sequence" || expected_schema().count(name) > 0; }

// Every object of the image that Lexiwell does not create, as "kind 'name'".
std::vector<std::string> foreign_objects(SQLite::Database& db) {
    std::vector<std::string> out;
    // Every entry of sqlite_master, including views and triggers, in rowid order.
    SQLite::Statement st(db, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY rowid");
    while (st.executeStep()) {
        const std::string type = st.getColumn(0).getString();
        const std::string name = st.getColumn(1).getString();
        const std::string table = st.getColumn(2).getString();
        // The automatic indexes of the text primary keys belong to their tables.
        const bool ok = (type == "table" && known_table(name)) ||
                        (type == "index" && name.rfind("sqlite_autoindex_", 0) == 0 && known_table(table));
        // The rfind at position 0 is a prefix test. A known table's automatic index passes,
        // including the one for review_log's UNIQUE uid. Anything else is reported, for example
        // "trigger 't'".
        if (!ok) out.push_back(type + " '" + name + "'");
    }
    return out;
}

// Tables present whose columns differ from the expected ones.
std::vector<std::string> misshapen_tables(SQLite::Database& db) {
    std::vector<std::string> out;
    for (const auto& [table, columns] : expected_schema()) {
        // An absent table reads as no columns and is skipped here. Missing tables are left to the
        // callers' own checks.
        auto actual = columns_of(db, table);
        if (!actual.empty() && actual != columns) out.push_back(table);
    }
    return out;
}

// For example, {"a", "b"} gives "a, b", and an empty list gives empty text.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

std::int64_t stored_schema_version(SQLite::Database& db) {
    SQLite::Statement st(db, "SELECT value FROM settings WHERE key = 'schema_version'");
    // A missing row, a NULL value or text that stoll cannot parse gives 0, the lowest version,
    // under which every former shape is allowed. stoll reads leading digits, so "3x" reads as 3.
    if (!st.executeStep() || st.getColumn(0).isNull()) return 0;
    try {
        return std::stoll(st.getColumn(0).getString());
    } catch (...) {
        return 0;
    }
}

}  // namespace

const std::vector<const char*>& schema_statements() { return kCreateTables; }

std::string create_statement(const std::string& table, const std::string& as_name) {
    // The head ends with " (" so that a table name cannot match a longer name that starts with it.
    // For example, ("settings", "settings_new") gives "CREATE TABLE settings_new (key TEXT PRIMARY
    // KEY, value TEXT)".
    const std::string head = "CREATE TABLE IF NOT EXISTS " + table + " (";
    for (const char* sql : kCreateTables) {
        const std::string text(sql);
        if (text.rfind(head, 0) == 0) return "CREATE TABLE " + as_name + " (" + text.substr(head.size());
    }
    throw Error("no such table in the schema: " + table);
}

void check_image(SQLite::Database& db, std::int64_t image_size, bool pages) {
    // Nothing stored in the image may run code while it is examined.
    db.exec("PRAGMA trusted_schema = OFF");
    // Adds checks on b-tree pages as they are read, so that more damage surfaces as an error.
    db.exec("PRAGMA cell_size_check = ON");
    std::vector<std::string> problems;
    if (pages) try {
            // A full integrity_check runs up to kFullIntegrityCheckLimit bytes and the faster
            // quick_check above it. Both stop after 20 problems, and a sound image yields the
            // single row "ok".
            SQLite::Statement check(
                db, image_size <= kFullIntegrityCheckLimit ? "PRAGMA integrity_check(20)" : "PRAGMA quick_check(20)");
            while (check.executeStep()) {
                std::string line = check.getColumn(0).getString();
                if (line != "ok") problems.push_back(line);
            }
        } catch (const std::exception& e) {
            throw Error(std::string("the database image is damaged: ") + e.what());
        }
    // Only the first problem goes into the message.
    if (!problems.empty()) throw Error("the database image is damaged: " + problems.front());
    try {
        if (auto foreign = foreign_objects(db); !foreign.empty())
            throw Error("the database image holds objects Lexiwell does not use: " + joined(foreign));
        // Only these two tables are required. Other absent tables pass, since misshapen_tables
        // skips them.
        if (columns_of(db, "words").empty() || columns_of(db, "settings").empty())
            throw Error("the database image is not a Lexiwell database (no words or settings table)");
        const auto version = stored_schema_version(db);
        auto bad = misshapen_tables(db);
        // Tables still in a former shape allowed at the stored version are dropped from the list,
        // for their migration to replace.
        std::erase_if(bad, [&](const std::string& table) { return former_shape(db, table, version); });
        if (!bad.empty()) throw Error("the database image has tables of the wrong shape: " + joined(bad));
        // Checked after the shapes, so a newer image with a changed table reports the wrong shape
        // first.
        if (version > kLatestSchemaVersion)
            throw Error("the database image comes from a newer version of Lexiwell (schema " + std::to_string(version) +
                        ", this version reads up to " + std::to_string(kLatestSchemaVersion) + ")");
    } catch (const Error&) {
        // An Error passes through unchanged. Any other exception, such as one from SQLite, is
        // wrapped with the damaged prefix.
        throw;
    } catch (const std::exception& e) {
        throw Error(std::string("the database image is damaged: ") + e.what());
    }
}

// Does not throw on a failing query: the first exception ends the checks and its message joins
// errors, so the checks and stats after it stay unfilled.
json validate_database(SQLite::Database* db) {
    json v = json::object();
    v["ok"] = false;
    v["errors"] = json::array();
    v["warnings"] = json::array();
    v["stats"] = json::object();
    if (!db) {
        v["errors"].push_back("database is not initialized");
        return v;
    }
    auto count = [&](const std::string& sql) {
        // Reads the first column of the first row, so it suits only single-row aggregate queries.
        SQLite::Statement st(*db, sql);
        st.executeStep();
        return st.getColumn(0).getInt64();
    };
    try {
        for (const char* t : kTableList)
            if (columns_of(*db, t).empty()) v["errors"].push_back(std::string("missing table: ") + t);
        for (const auto& t : misshapen_tables(*db)) v["errors"].push_back("table of the wrong shape: " + t);
        for (const auto& o : foreign_objects(*db)) v["errors"].push_back("unexpected object: " + o);
        for (const char* t : kTableList) {
            if (columns_of(*db, t).empty()) continue;
            v["stats"][std::string(t) + "_count"] = count(std::string("SELECT COUNT(*) FROM ") + t);  // fixed names
        }
        // Duplicates are found case-insensitively through lower(). LIMIT 1 stops at the first
        // duplicate group, so the count is 0 or 1.
        if (count("SELECT COUNT(*) FROM (SELECT 1 FROM words GROUP BY lower(english) HAVING COUNT(*) > 1 LIMIT 1)") > 0)
            v["warnings"].push_back("duplicate words detected");
        // reviews rows whose word is gone, found where the left join leaves w.id NULL.
        auto orphans = count("SELECT COUNT(*) FROM reviews r LEFT JOIN words w ON w.id = r.word_id WHERE w.id IS NULL");
        if (orphans > 0) v["warnings"].push_back(std::to_string(orphans) + " orphan reviews detected");
    } catch (const std::exception& e) {
        std::string msg = e.what();
        v["errors"].push_back(msg.empty() ? "database validation failed" : msg);
    }
    // Warnings do not affect ok; only errors do.
    v["ok"] = v["errors"].empty();
    return v;
}

}  // namespace core
