#include "core/store/store.h"

#include "core/base/base64.h"
#include "core/base/error.h"
#include "core/base/json_rows.h"
#include "core/store/validation.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <zlib.h>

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
    {4, "review_log_rating_algorithm_times_source_uid"},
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

// Replaying the journal onto its image should meet no conflict; when one shows up anyway the
// journal's version of the row wins, and a change to a row that is gone is skipped.
int replay_conflict(void*, int conflict, sqlite3_changeset_iter*) {
    if (conflict == SQLITE_CHANGESET_DATA || conflict == SQLITE_CHANGESET_CONFLICT) return SQLITE_CHANGESET_REPLACE;
    return SQLITE_CHANGESET_OMIT;
}

void apply_changes(sqlite3* db, const std::string& changes) {
    int rc = sqlite3changeset_apply(db, static_cast<int>(changes.size()), const_cast<char*>(changes.data()), nullptr,
                                    replay_conflict, nullptr);
    if (rc != SQLITE_OK) throw Error(std::string("could not apply saved changes: ") + sqlite3_errstr(rc));
}

using SqliteBytes = std::unique_ptr<void, decltype(&sqlite3_free)>;

// Decimal integer at the start of the text, as the settings reader takes it; 0 otherwise.
int leading_int(const std::string& text) {
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

}  // namespace

std::string image_check(std::string_view text) {
    uLong crc = crc32_z(0, nullptr, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(text.data()), text.size());
    return "crc32 " + std::to_string(crc) + " " + std::to_string(text.size());
}

Store::Store(KvStore& kv, Clock& clock, const Assets* assets) : kv_(kv), clock_(clock), assets_(assets) {}

Store::~Store() = default;

void Store::SessionDeleter::operator()(sqlite3_session* s) const { sqlite3session_delete(s); }

void Store::restart_session() {
    session_.reset();
    if (!db_) return;
    sqlite3_session* s = nullptr;
    int rc = sqlite3session_create(db_->getHandle(), "main", &s);
    if (rc != SQLITE_OK) throw Error(std::string("could not record changes: ") + sqlite3_errstr(rc));
    session_.reset(s);
    rc = sqlite3session_attach(s, nullptr);
    if (rc != SQLITE_OK) throw Error(std::string("could not record changes: ") + sqlite3_errstr(rc));
}

void Store::replay_journal() {
    for (const auto& [seq, changes] : kv_.read_journal()) {
        apply_changes(db_->getHandle(), changes);
        last_seq_ = seq;
        ++journal_entries_;
        journal_bytes_ += static_cast<std::int64_t>(changes.size());
    }
}

// A kept statement in use: bound on creation, reset and unbound when done, also on failure.
class Store::Prepared {
public:
    explicit Prepared(SQLite::Statement& st) : st_(st) {}
    ~Prepared() {
        try {
            st_.reset();
            st_.clearBindings();
        } catch (...) {
        }
    }
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;
    SQLite::Statement& operator*() const { return st_; }
    SQLite::Statement* operator->() const { return &st_; }

private:
    SQLite::Statement& st_;
};

Store::Prepared Store::prepared(const std::string& sql, const Params& params) {
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        // Texts built with a varying number of marks would grow the table without end.
        if (statements_.size() >= 256) statements_.clear();
        it = statements_.emplace(sql, std::make_unique<SQLite::Statement>(*db_, sql)).first;
    }
    SQLite::Statement& st = *it->second;
    try {
        bind_all(st, params);
    } catch (...) {
        st.clearBindings();
        throw;
    }
    return Prepared(st);
}

void Store::set_db(DbHandle db) {
    statements_.clear();
    session_.reset();
    db_ = std::move(db);
}

std::vector<json> Store::query(const std::string& sql, const Params& params) {
    std::vector<json> rows;
    if (!db_) return rows;
    Prepared st = prepared(sql, params);
    const int n = st->getColumnCount();
    while (st->executeStep()) {
        json row = json::object();
        for (int c = 0; c < n; ++c) row[st->getColumnName(c)] = column_value(st->getColumn(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string Store::query_json(const std::string& sql, const Params& params) {
    if (!db_) return "[]";
    Prepared st = prepared(sql, params);
    // Each name once, at its first place, holding its last column's value (as in `query`);
    // the key text is escaped once for all rows.
    struct Field {
        std::string key;
        int column;
    };
    std::vector<Field> fields;
    const int n = st->getColumnCount();
    for (int c = 0; c < n; ++c) {
        const std::string_view name = st->getColumnName(c);
        std::string key;
        append_json_string(key, name);
        key += ':';
        auto same = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.key == key; });
        if (same != fields.end())
            same->column = c;
        else
            fields.push_back({std::move(key), c});
    }
    std::string out = "[";
    while (st->executeStep()) {
        if (out.size() > 1) out += ',';
        char sep = '{';
        for (const auto& f : fields) {
            out += sep;
            sep = ',';
            out += f.key;
            const SQLite::Column col = st->getColumn(f.column);
            switch (col.getType()) {
                case SQLITE_INTEGER:
                    append_json_number(out, static_cast<std::int64_t>(col.getInt64()));
                    break;
                case SQLITE_FLOAT:
                    append_json_number(out, col.getDouble());
                    break;
                case SQLITE_NULL:
                    out += "null";
                    break;
                default: {  // text, and a blob's bytes as text
                    const char* bytes = static_cast<const char*>(col.getBlob());
                    append_json_string(out, std::string_view(bytes ? bytes : "", static_cast<size_t>(col.getBytes())));
                }
            }
        }
        out += sep == '{' ? "{}" : "}";
    }
    out += ']';
    return out;
}

void Store::each_text(const std::string& sql, const Params& params, const std::function<void(std::string_view)>& use) {
    if (!db_) return;
    Prepared st = prepared(sql, params);
    while (st->executeStep()) {
        const SQLite::Column column = st->getColumn(0);
        const char* text = column.getText("");
        use(std::string_view(text, static_cast<size_t>(column.getBytes())));
    }
}

void Store::run(const std::string& sql, const Params& params) {
    if (!db_) return;
    exec_direct(sql, params);
    persist_pending_ = true;
}

void Store::exec_direct(const std::string& sql, const Params& params) {
    Prepared st = prepared(sql, params);
    while (st->executeStep()) {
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

void Store::write_image(const std::string& raw, std::int64_t upto) {
    std::lock_guard lock(image_mutex_);
    const std::string text = base64_encode(raw);
    kv_.write_and_cut_journal(kImageKey, text, kImageCheckKey, image_check(text), upto);
    ++generation_;
}

void Store::compact_if_sparse() {
    auto pragma = [&](const char* sql) {
        SQLite::Statement st(*db_, sql);
        return st.executeStep() ? st.getColumn(0).getInt64() : 0;
    };
    // A library that shrank leaves free pages that every image would carry along.
    if (!sqlite3_get_autocommit(db_->getHandle())) return;  // not inside a transaction
    const auto pages = pragma("PRAGMA page_count");
    if (pages > 256 && pragma("PRAGMA freelist_count") * 4 > pages) db_->exec("VACUUM");
}

void Store::persist() {
    if (!db_ || !damage_.empty()) {
        // A damaged stored image stays as it is until a restore replaces it.
        persist_pending_ = false;
        return;
    }
    compact_if_sparse();
    sqlite3_int64 size = 0;
    SqliteBytes bytes(sqlite3_serialize(db_->getHandle(), "main", &size, 0), &sqlite3_free);
    if (!bytes) throw Error(sqlite3_errmsg(db_->getHandle()));
    // On failure the burst stays pending, so the next flush journals its changes.
    write_image(std::string(static_cast<const char*>(bytes.get()), static_cast<size_t>(size)), last_seq_);
    persist_pending_ = false;
    journal_entries_ = 0;
    journal_bytes_ = 0;
    restart_session();
}

void Store::begin_bulk_write() {
    if (!db_) return;
    bulk_ = true;
    if (session_) sqlite3session_enable(session_.get(), 0);
}

void Store::flush_bulk() {
    bulk_ = false;
    try {
        persist();
    } catch (...) {
        // Not saved, so not applied: back to the stored image and journal. Should even that
        // fail, the burst stays in memory, pending, and goes with the next write that succeeds.
        DbHandle previous = std::move(db_);
        statements_.clear();
        session_.reset();
        try {
            open();
        } catch (...) {
            set_db(std::move(previous));
            persist_pending_ = true;
        }
        throw;
    }
}

void Store::flush() {
    if (bulk_) {
        if (persist_pending_) flush_bulk();
        bulk_ = false;
        if (session_) sqlite3session_enable(session_.get(), 1);
        return;
    }
    if (!persist_pending_) return;
    if (!db_ || !session_ || !damage_.empty()) {
        persist();
        return;
    }
    int size = 0;
    void* raw = nullptr;
    if (sqlite3session_changeset(session_.get(), &size, &raw) != SQLITE_OK) {
        sqlite3_free(raw);
        persist();  // the changes cannot be listed: write them with the whole image
        return;
    }
    SqliteBytes owner(raw, &sqlite3_free);
    persist_pending_ = false;
    if (size == 0) {
        restart_session();
        return;
    }
    std::string changes(static_cast<const char*>(raw), static_cast<size_t>(size));
    try {
        last_seq_ = kv_.append_journal(changes);
    } catch (...) {
        // Not saved, so not applied: undo the burst in memory before reporting the failure.
        int inverse_size = 0;
        void* inverse = nullptr;
        if (sqlite3changeset_invert(size, raw, &inverse_size, &inverse) == SQLITE_OK) {
            SqliteBytes inverse_owner(inverse, &sqlite3_free);
            try {
                apply_changes(db_->getHandle(),
                              std::string(static_cast<const char*>(inverse), static_cast<size_t>(inverse_size)));
            } catch (...) {
            }
        }
        restart_session();
        throw;
    }
    ++journal_entries_;
    journal_bytes_ += size;
    restart_session();
}

std::optional<Store::Snapshot> Store::take_snapshot() {
    if (!db_ || persist_pending_ || journal_entries_ == 0) return std::nullopt;
    compact_if_sparse();
    sqlite3_int64 size = 0;
    SqliteBytes bytes(sqlite3_serialize(db_->getHandle(), "main", &size, 0), &sqlite3_free);
    if (!bytes) return std::nullopt;
    Snapshot snap;
    snap.bytes.assign(static_cast<const char*>(bytes.get()), static_cast<size_t>(size));
    snap.upto = last_seq_;
    snap.generation = generation_;
    snap.entries = journal_entries_;
    snap.journal_bytes = journal_bytes_;
    return snap;
}

void Store::write_snapshot(const Snapshot& snapshot) {
    std::string text = base64_encode(snapshot.bytes);
    std::lock_guard lock(image_mutex_);
    if (generation_ != snapshot.generation) return;
    kv_.write_and_cut_journal(kImageKey, text, kImageCheckKey, image_check(text), snapshot.upto);
    ++generation_;
    journal_entries_ -= snapshot.entries;
    journal_bytes_ -= snapshot.journal_bytes;
}

Store::DbHandle Store::open_empty() {
    return std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                              install_sql_clock());
}

Store::DbHandle Store::open_image(const std::string& bytes) {
    return open_image(bytes.size(), [&](char* into) {
        std::memcpy(into, bytes.data(), bytes.size());
        return true;
    });
}

Store::DbHandle Store::open_image(size_t size, const std::function<bool(char*)>& fill) {
    auto db = open_empty();
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
    if (!copy) throw Error("out of memory");
    if (!fill(reinterpret_cast<char*>(copy))) {
        sqlite3_free(copy);
        return nullptr;
    }
    // SQLite owns the buffer from here on, also when it refuses it.
    int rc = sqlite3_deserialize(db->getHandle(), "main", copy, static_cast<sqlite3_int64>(size),
                                 static_cast<sqlite3_int64>(size),
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) throw Error(sqlite3_errstr(rc));
    return db;
}

void Store::set_aside(const std::string& stored, const std::string& why) {
    if (kv_.read(kDamagedImageKey) != stored) kv_.write(kDamagedImageKey, stored);
    damage_ = why;
}

void Store::open() {
    if (db_) return;
    DbHandle db;
    bool stored_image = false;
    // The stored text is decoded where it lies, straight into the database's memory: at every
    // start, copies of a few megabytes cost more than the decoding.
    const std::optional<std::string> check = kv_.read(kImageCheckKey);
    bool present = false;
    std::string damage;
    kv_.read_in_place(kImageKey, [&](std::string_view text) {
        if (text.empty()) return;
        present = true;
        try {
            const auto size = base64_decoded_size(text);
            if (size) db = open_image(*size, [&](char* into) { return base64_decode_to(text, into); });
            if (!db) throw Error("the stored database image is not valid Base64");
            const bool as_written = check == image_check(text);
            check_image(*db, static_cast<std::int64_t>(*size), !as_written);
            stored_image = true;
        } catch (const std::exception& e) {
            damage = e.what();
            db.reset();
        }
    });
    if (present && !stored_image) {
        set_aside(kv_.read(kImageKey).value_or(""), damage);
        db = open_empty();
    } else if (!present) {
        auto seed = assets_ ? assets_->read("/vocab.db") : std::nullopt;
        db = seed ? open_image(*seed) : open_empty();
    }
    set_db(std::move(db));
    last_seq_ = 0;
    journal_entries_ = 0;
    journal_bytes_ = 0;
    try {
        create_tables();
        if (stored_image) {
            try {
                replay_journal();
            } catch (const std::exception& e) {
                // The image is sound but its saved changes cannot be applied: nothing is
                // dropped silently; the stored image and journal stay for a restore to replace.
                set_aside(kv_.read(kImageKey).value_or(""), e.what());
                stored_image = false;
                set_db(open_empty());
                create_tables();
            }
        }
        if (!stored_image) {
            // Changes of an image that is gone or set aside: cut with the next image written.
            journal_entries_ = 0;
            journal_bytes_ = 0;
            auto stale = kv_.read_journal();
            last_seq_ = stale.empty() ? 0 : stale.back().first;
        }
        const int changes_before = sqlite3_total_changes(db_->getHandle());
        migrate(false);
        // The stored image and its journal are already the database unless opening changed it.
        if (!stored_image || sqlite3_total_changes(db_->getHandle()) != changes_before)
            persist();
        else
            restart_session();
    } catch (...) {
        set_db(nullptr);
        persist_pending_ = false;
        throw;
    }
}

void Store::create_tables() {
    for (const char* sql : schema_statements()) db_->exec(sql);
}

// Version 4 gives every review_log row its rating on the 1-4 scale, the algorithm that took the
// answer, its Unix time in ms, the answer time, its source and a key unique across machines. A
// UNIQUE column cannot be added in place, so the table is rebuilt; ids and the AUTOINCREMENT
// counter stay. Rows logged before are mapped so:
// - rating from quality only where the old code tells the answer: 0 was forget on every screen
//   (1); 4 and 5 came only from the classic screen's grades familiar (3) and well_familiar (4);
//   1-3 meant a grade on the classic screen and a category elsewhere, so they stay unknown (NULL);
// - algorithm unknown: a word's algorithm changes after its reviews (per-word choice, the
//   comparison's assignment, version 3 moving every word to FSRS), so its current one says
//   nothing sound about an earlier review;
// - reviewed_ms from reviewed_at read as local time in the learner's time zone; answer_ms unknown;
// - source 'screen', the only writer of the log so far; a fresh uid each, made as new rows make
//   theirs (24 random hex digits, then the id).
void Store::migrate_review_log_to_v4() {
    auto has_column = [&](const char* column) {
        SQLite::Statement st(*db_, "SELECT 1 FROM pragma_table_info('review_log') WHERE name = ?");
        st.bind(1, column);
        return st.executeStep();
    };
    if (!has_column("quality") || has_column("uid")) return;  // created in the new shape
    std::optional<std::int64_t> counter;
    {
        SQLite::Statement st(*db_, "SELECT seq FROM sqlite_sequence WHERE name = 'review_log'");
        if (st.executeStep()) counter = st.getColumn(0).getInt64();
    }
    // All or nothing: a failure leaves the old table as it was.
    db_->exec("SAVEPOINT review_log_v4");
    try {
        rebuild_review_log_v4(counter);
    } catch (...) {
        db_->exec("ROLLBACK TO review_log_v4");
        db_->exec("RELEASE review_log_v4");
        throw;
    }
    db_->exec("RELEASE review_log_v4");
}

void Store::rebuild_review_log_v4(std::optional<std::int64_t> counter) {
    db_->exec(create_statement("review_log", "review_log_v4"));
    db_->exec(
        "INSERT INTO review_log_v4 (id, word_id, quality, reviewed_at, rating, algorithm, reviewed_ms, answer_ms, "
        "source, uid) SELECT id, word_id, quality, reviewed_at, CASE quality WHEN 0 THEN 1 WHEN 4 THEN 3 WHEN 5 "
        "THEN 4 END, NULL, CAST(strftime('%s', reviewed_at, 'utc') AS INTEGER) * 1000, NULL, 'screen', "
        "lower(hex(randomblob(12))) || printf('%08x', id) FROM review_log ORDER BY id");
    db_->exec("DROP TABLE review_log");
    db_->exec("ALTER TABLE review_log_v4 RENAME TO review_log");
    if (counter) {
        exec_direct("DELETE FROM sqlite_sequence WHERE name = 'review_log' AND seq < ?", {*counter});
        exec_direct(
            "INSERT INTO sqlite_sequence (name, seq) SELECT 'review_log', ? WHERE NOT EXISTS (SELECT 1 FROM "
            "sqlite_sequence WHERE name = 'review_log')",
            {*counter});
    }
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
        } else if (m.version == 4) {
            migrate_review_log_to_v4();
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
    flush();
    const bool previous_pending = persist_pending_;
    const std::string previous_damage = std::exchange(damage_, "");
    statements_.clear();
    session_.reset();
    DbHandle previous = std::move(db_);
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
        set_db(std::move(previous));
        persist_pending_ = previous_pending;
        damage_ = previous_damage;
        if (damage_.empty()) {
            try {
                restart_session();
            } catch (...) {
                // Without a session the next write burst is saved with the whole image.
            }
        }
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
