#pragma once
// The learner's database: SQLite in memory, opened from and persisted to a Base64 image under
// "vocab_db" in the key-value store. Every write marks the image dirty; the operation layer
// persists once per operation (one write burst), before the answer is returned.

#include "core/store/assets.h"
#include "core/store/clock.h"
#include "core/store/kv_store.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace core {

using json = nlohmann::ordered_json;
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Params = std::vector<SqlValue>;

inline constexpr int kLatestSchemaVersion = 3;
inline constexpr const char* kImageKey = "vocab_db";
// Where a stored image that cannot be opened is kept, untouched, for a later restore.
inline constexpr const char* kDamagedImageKey = "vocab_db_damaged";

struct MigrationResult {
    int current_version = 0;
    int latest_version = kLatestSchemaVersion;
    json applied = json::array();
};

class Store {
public:
    Store(KvStore& kv, Clock& clock, const Assets* assets = nullptr);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    bool is_open() const { return db_ != nullptr; }
    // Why the stored image could not be opened, or empty. While set, the core works on an
    // empty database that is never persisted, so the stored image stays as it was until a
    // restore replaces it.
    const std::string& damage() const { return damage_; }

    // Rows as records from column name to value; a later column of the same name wins.
    // No open database: no rows.
    std::vector<json> query(const std::string& sql, const Params& params = {});
    // One write statement; marks a persist as pending. No open database: nothing.
    void run(const std::string& sql, const Params& params = {});
    // Id of the last inserted row of this connection.
    std::int64_t last_insert_id() const;

    // Writes the image now (no open database: nothing). Clears the pending mark.
    void persist();
    bool persist_pending() const { return persist_pending_; }
    // Ends a write burst: persists once when anything was written since the last persist.
    void flush();

    // Opens the database if none is open: stored image, else seed image, else empty. A stored
    // image that is damaged is copied under kDamagedImageKey and an empty database opened.
    void open();
    MigrationResult migrate(bool persist_after = true);
    json validate();
    // Runs migrate and validate; `last_migration_applied` is the last record of this pass.
    json meta();
    std::string exportImage();
    // Replaces the open database by the image, after probing, migrating and validating it;
    // on any failure the previous database stays open and the stored image is unchanged.
    void replaceImage(const std::string& base64);

    Clock& clock() { return clock_; }
    KvStore& kv() { return kv_; }

    // Begin/commit around a multi-statement write so it lands whole or not at all.
    class Transaction {
    public:
        explicit Transaction(Store& store);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        Store& store_;
        bool done_ = false;
    };

private:
    using DbHandle = std::unique_ptr<SQLite::Database>;

    DbHandle open_empty();
    DbHandle open_image(const std::string& bytes);
    void exec_direct(const std::string& sql, const Params& params = {});
    void create_tables();

    KvStore& kv_;
    Clock& clock_;
    const Assets* assets_;
    DbHandle db_;
    bool persist_pending_ = false;
    std::string damage_;
};

}  // namespace core
