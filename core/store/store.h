#pragma once
// The learner's database: SQLite in memory, opened from a Base64 image under "vocab_db" in the
// key-value store plus the journal of changes made since that image. Each write burst (one
// operation) appends its changes to the journal in one small durable write before the answer
// is returned; if that write fails the changes are undone in memory too. The whole image is
// rewritten now and then (see take_snapshot/write_snapshot) and the journal cut behind it.

#include "core/base/assets.h"
#include "core/base/clock.h"
#include "core/store/kv_store.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3_session;

namespace core {

using json = nlohmann::ordered_json;
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using Params = std::vector<SqlValue>;

inline constexpr int kLatestSchemaVersion = 4;
inline constexpr const char* kImageKey = "vocab_db";
// Where a stored image that cannot be opened is kept, untouched, for a later restore.
inline constexpr const char* kDamagedImageKey = "vocab_db_damaged";
// Written with every image: the checksum and length of its text. An image that still matches
// it is byte for byte one this program wrote, so opening it skips examining every page.
inline constexpr const char* kImageCheckKey = "vocab_db_check";
std::string image_check(std::string_view text);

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
    // Calls `use` with the first column of every row as text (NULL as ""), valid during the
    // call: one column of many rows read without a record per row.
    void each_text(const std::string& sql, const Params& params, const std::function<void(std::string_view)>& use);
    // The same rows written straight into JSON text: an array of objects, as `query` would give
    // them dumped. No open database: "[]".
    std::string query_json(const std::string& sql, const Params& params = {});
    // One write statement; marks a persist as pending. No open database: nothing.
    void run(const std::string& sql, const Params& params = {});
    // Id of the last inserted row of this connection.
    std::int64_t last_insert_id() const;

    // Writes the whole image now and cuts the journal (no open database: nothing).
    void persist();
    bool persist_pending() const { return persist_pending_; }
    // Ends a write burst: appends its changes to the journal, durably. When that fails the
    // changes are undone in memory and the error is thrown.
    void flush();

    // A burst too large to journal change by change (a whole word list): its changes are not
    // recorded one by one, and the burst ends with the whole image written instead, which is
    // cheaper than listing thousands of rows and writing them twice. If that write fails the
    // database goes back to what is stored, as a failed journal write undoes its changes.
    void begin_bulk_write();

    // Journal entries written since the image was last rewritten, and their bytes.
    std::int64_t journal_entries() const { return journal_entries_; }
    std::int64_t journal_bytes() const { return journal_bytes_; }

    // The image as it is now, for writing outside the caller's lock. Nothing when there is
    // nothing to write or a write burst is still open.
    struct Snapshot {
        std::string bytes;
        std::int64_t upto = 0;
        std::uint64_t generation = 0;
        std::int64_t entries = 0;
        std::int64_t journal_bytes = 0;
    };
    std::optional<Snapshot> take_snapshot();
    // Writes a snapshot as the image and cuts the journal it contains; safe on another thread
    // than the one writing. Does nothing when a newer image was written meanwhile.
    void write_snapshot(const Snapshot& snapshot);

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
    // An image of `size` bytes that `fill` writes into the database's own buffer; nullptr when
    // `fill` says it could not.
    DbHandle open_image(size_t size, const std::function<bool(char*)>& fill);
    void exec_direct(const std::string& sql, const Params& params = {});
    // The prepared statement of `sql` on the open database, kept for its next use: an import
    // runs the same few statements thousands of times. Bound to `params` and reset after use.
    class Prepared;
    Prepared prepared(const std::string& sql, const Params& params);
    // Every database swap goes through here, so that no kept statement outlives its database.
    void set_db(DbHandle db);
    void create_tables();
    void migrate_review_log_to_v4();
    void rebuild_review_log_v4(std::optional<std::int64_t> counter);
    void replay_journal();
    // Keeps a stored image that cannot be opened under kDamagedImageKey and remembers why.
    void set_aside(const std::string& stored, const std::string& why);
    void compact_if_sparse();
    void restart_session();
    void write_image(const std::string& raw, std::int64_t upto);
    // Ends a bulk burst with the whole image; on failure reopens what is stored.
    void flush_bulk();

    struct SessionDeleter {
        void operator()(sqlite3_session* s) const;
    };

    KvStore& kv_;
    Clock& clock_;
    const Assets* assets_;
    DbHandle db_;
    // Statements prepared on db_, by SQL text; declared after db_ so they are finalized first.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> statements_;
    // Records the changes of the current write burst; declared after db_ so it goes first.
    std::unique_ptr<sqlite3_session, SessionDeleter> session_;
    bool persist_pending_ = false;
    bool bulk_ = false;  // the current burst is written as a whole image
    std::string damage_;
    std::int64_t last_seq_ = 0;  // the last journal entry this database contains
    std::atomic<std::int64_t> journal_entries_{0};
    std::atomic<std::int64_t> journal_bytes_{0};
    std::mutex image_mutex_;  // one image write at a time
    std::atomic<std::uint64_t> generation_{0};
};

}  // namespace core
