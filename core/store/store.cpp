#include "core/store/store.h"

#include "core/store/base64.h"
#include "core/store/error.h"
#include "core/store/validation.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace core {

namespace {

struct Migration {
    int version;
    const char* name;
};
const Migration kMigrations[] = {
    {1, "baseline_schema"},
    {2, "scheduler_learning_metadata"},
    {3, "migrate_all_to_fsrs"},
};
constexpr size_t kHistoryCap = 50;

void bind_all(SQLite::Statement& st, const Params& params) {
    int i = 1;
    for (const auto& p : params) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>)
                    st.bind(i);
                else
                    st.bind(i, v);
            },
            p);
        ++i;
    }
}

json column_value(const SQLite::Column& col) {
    switch (col.getType()) {
        case SQLITE_INTEGER:
            return col.getInt64();
        case SQLITE_FLOAT:
            return col.getDouble();
        case SQLITE_NULL:
            return nullptr;
        default:
            return col.getString();
    }
}

// Decimal integer at the start of the text, as the settings reader takes it; 0 otherwise.
int leading_int(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

Store::Store(KvStore& kv, Clock& clock, const Assets* assets) : kv_(kv), clock_(clock), assets_(assets) {}

Store::~Store() = default;

std::vector<json> Store::query(const std::string& sql, const Params& params) {
    std::vector<json> rows;
    if (!db_) return rows;
    SQLite::Statement st(*db_, sql);
    bind_all(st, params);
    const int n = st.getColumnCount();
    while (st.executeStep()) {
        json row = json::object();
        for (int c = 0; c < n; ++c) row[st.getColumnName(c)] = column_value(st.getColumn(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

void Store::run(const std::string& sql, const Params& params) {
    if (!db_) return;
    exec_direct(sql, params);
    persist_pending_ = true;
}

void Store::exec_direct(const std::string& sql, const Params& params) {
    SQLite::Statement st(*db_, sql);
    bind_all(st, params);
    while (st.executeStep()) {
    }
}

std::int64_t Store::last_insert_id() const { return db_ ? db_->getLastInsertRowid() : 0; }

std::string Store::exportImage() {
    if (!db_) return "";
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db_->getHandle(), "main", &size, 0);
    if (!bytes) throw Error(sqlite3_errmsg(db_->getHandle()));
    std::unique_ptr<unsigned char, decltype(&sqlite3_free)> owner(bytes, &sqlite3_free);
    return base64_encode(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)));
}

void Store::persist() {
    persist_pending_ = false;
    if (!db_ || !damage_.empty()) return;
    try {
        kv_.write(kImageKey, exportImage());
    } catch (...) {
        persist_pending_ = true;  // the next burst tries again
        throw;
    }
}

void Store::flush() {
    if (persist_pending_) persist();
}

Store::DbHandle Store::open_empty() {
    return std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                              install_sql_clock());
}

Store::DbHandle Store::open_image(const std::string& bytes) {
    auto db = open_empty();
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
    if (!copy) throw Error("out of memory");
    std::memcpy(copy, bytes.data(), bytes.size());
    int rc = sqlite3_deserialize(db->getHandle(), "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                                 static_cast<sqlite3_int64>(bytes.size()),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) throw Error(sqlite3_errstr(rc));
    return db;
}

void Store::open() {
    if (db_) return;
    DbHandle db;
    if (auto stored = kv_.read(kImageKey); stored && !stored->empty()) {
        try {
            auto bytes = base64_decode(*stored);
            if (!bytes) throw Error("the stored database image is not valid Base64");
            db = open_image(*bytes);
            check_image(*db, static_cast<std::int64_t>(bytes->size()));
        } catch (const std::exception& e) {
            if (kv_.read(kDamagedImageKey) != stored) kv_.write(kDamagedImageKey, *stored);
            damage_ = e.what();
            db = open_empty();
        }
    } else if (auto seed = assets_ ? assets_->read("/vocab.db") : std::nullopt) {
        db = open_image(*seed);
    } else {
        db = open_empty();
    }
    db_ = std::move(db);
    try {
        migrate(false);
        persist();
    } catch (...) {
        db_.reset();
        persist_pending_ = false;
        throw;
    }
}

void Store::create_tables() {
    for (const char* sql : schema_statements()) db_->exec(sql);
}

MigrationResult Store::migrate(bool persist_after) {
    MigrationResult result;
    if (!db_) return result;
    create_tables();

    auto setting = [&](const char* key, const char* fallback) {
        auto rows = query("SELECT value FROM settings WHERE key = ?", {std::string(key)});
        if (rows.empty() || !rows[0]["value"].is_string()) return std::string(fallback);
        return rows[0]["value"].get<std::string>();
    };
    const std::string stored_version_text = setting("schema_version", "0");
    const int stored_version = leading_int(stored_version_text);
    json history = json::parse(setting("migration_history", "[]"), nullptr, false);
    if (!history.is_array()) history = json::array();

    for (const auto& m : kMigrations) {
        if (m.version <= stored_version) continue;
        if (m.version == 2) {
            create_tables();
        } else if (m.version == 3) {
            db_->exec(
                "UPDATE reviews SET algorithm = 'fsrs', fm = 2.5, phase = 'new', learning_step = 0, factor = 0, "
                "difficulty = 5, interval_days = 0, interval_minutes = 0, next_review = date('now','localtime') "
                "WHERE algorithm = 'mms' OR algorithm = ''");
            exec_direct("INSERT OR REPLACE INTO settings (key, value) VALUES ('algorithm', 'fsrs')");
            exec_direct("INSERT OR REPLACE INTO settings (key, value) VALUES ('default_algorithm', 'fsrs')");
        }
        json record = json::object();
        record["version"] = m.version;
        record["name"] = m.name;
        record["applied_at"] = clock_.iso_utc();
        result.applied.push_back(record);
    }

    if (!result.applied.empty() || stored_version != kLatestSchemaVersion) {
        for (const auto& r : result.applied) history.push_back(r);
        if (history.size() > kHistoryCap) history.erase(history.begin(), history.end() - kHistoryCap);
        exec_direct("INSERT OR REPLACE INTO settings (key, value) VALUES ('schema_version', ?)",
                    {std::to_string(kLatestSchemaVersion)});
        exec_direct("INSERT OR REPLACE INTO settings (key, value) VALUES ('migration_history', ?)", {history.dump()});
        if (persist_after) persist();
    }
    result.current_version = kLatestSchemaVersion;
    return result;
}

json Store::validate() { return validate_database(db_.get()); }

json Store::meta() {
    MigrationResult m = migrate();
    json out = json::object();
    int version = 0;
    if (auto rows = query("SELECT value FROM settings WHERE key = 'schema_version'"); !rows.empty())
        version = leading_int(rows[0]["value"].is_string() ? rows[0]["value"].get<std::string>() : "0");
    json history = json::array();
    if (auto rows = query("SELECT value FROM settings WHERE key = 'migration_history'"); !rows.empty()) {
        history =
            json::parse(rows[0]["value"].is_string() ? rows[0]["value"].get<std::string>() : "[]", nullptr, false);
        if (!history.is_array()) history = json::array();
    }
    out["schema_version"] = version;
    out["latest_schema_version"] = kLatestSchemaVersion;
    out["migration_history"] = history;
    out["last_migration_applied"] = m.applied.empty() ? json(nullptr) : m.applied.back();
    out["validation"] = validate();
    return out;
}

void Store::replaceImage(const std::string& base64) {
    auto bytes = base64_decode(base64);
    if (!bytes) throw Error("the backup image is not valid Base64");
    if (bytes->empty()) throw Error("the backup holds no database image");
    DbHandle fresh = open_image(*bytes);
    check_image(*fresh, static_cast<std::int64_t>(bytes->size()));
    DbHandle previous = std::move(db_);
    const bool previous_pending = persist_pending_;
    const std::string previous_damage = std::exchange(damage_, "");
    db_ = std::move(fresh);
    try {
        migrate(false);
        json v = validate();
        if (!v["ok"].get<bool>()) {
            std::string joined;
            for (const auto& e : v["errors"]) joined += (joined.empty() ? "" : "; ") + e.get<std::string>();
            throw Error(joined.empty() ? "invalid database" : joined);
        }
        persist();
    } catch (...) {
        db_ = std::move(previous);
        persist_pending_ = previous_pending;
        damage_ = previous_damage;
        throw;
    }
}

Store::Transaction::Transaction(Store& store) : store_(store) {
    if (store_.db_) store_.db_->exec("BEGIN");
}

Store::Transaction::~Transaction() {
    if (!done_ && store_.db_) {
        try {
            store_.db_->exec("ROLLBACK");
        } catch (...) {
        }
    }
}

void Store::Transaction::commit() {
    if (store_.db_) store_.db_->exec("COMMIT");
    done_ = true;
}

}  // namespace core
