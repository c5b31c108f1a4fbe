#pragma once
// Fixtures of the word-library tests: a core over built-in files held in memory, the first-run
// import off unless a test asks for it, and small SQLite databases made from SQL.

#include "core/base/assets.h"
#include "test_support.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace library_testing {

using core::json;

// Bytes of an SQLite database built by the statements.
inline std::string database_bytes(const std::vector<std::string>& statements) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const auto& s : statements) db.exec(s);
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db.getHandle(), "main", &size, 0);
    std::string out(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    sqlite3_free(bytes);
    return out;
}

// A core whose built-in files are `assets`; the first-run import stays off unless `auto_import`.
struct LibraryFixture {
    explicit LibraryFixture(bool auto_import = false)
        : f("2026-03-01T07:00:00Z", &assets, core::CoreOptions{auto_import}) {}

    json call(const std::string& key, json args = json::array()) { return f.call(key, std::move(args)); }
    core::Store& store() {
        f.core->ensureDb();
        return f.core->store();
    }
    std::int64_t count(const std::string& sql, const core::Params& params = {}) {
        return store().query(sql, params)[0].begin()->get<std::int64_t>();
    }
    // Adds a word through addWord and returns its id.
    std::int64_t add(const std::string& english, const std::string& level = "custom", const std::string& chinese = "") {
        return call("addWord", json::array({{{"english", english}, {"chinese", chinese}, {"level", level}}}))["id"]
            .get<std::int64_t>();
    }
    // The headwords of a query's rows, in order.
    static std::vector<std::string> words_of(const json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["english"].get<std::string>());
        return out;
    }

    core::MemoryAssets assets;
    testing_support::CoreFixture f;
};

}  // namespace library_testing
