#pragma once
// The persistent key-value store: text values under text keys. The learner's database image
// lives here under "vocab_db", beside the small records of the screens, with the journal of the
// changes made to the database since that image was written.

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

class KvStore {
public:
    virtual ~KvStore() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    // Calls `use` with the text under `key` where it lies, without copying it (the image is
    // megabytes); false when the key is absent. `use` must not call the store.
    virtual bool read_in_place(const std::string& key, const std::function<void(std::string_view)>& use) = 0;
    // Durable once it returns; throws core::Error on failure, leaving the old value.
    virtual void write(const std::string& key, const std::string& value) = 0;
    // Removing an absent key is no error.
    virtual void remove(const std::string& key) = 0;
    // Number of keys (the health report shows it).
    virtual std::size_t key_count() = 0;

    // The change journal: entries in the order appended, each with its sequence number.
    using JournalEntry = std::pair<std::int64_t, std::string>;
    // Durable once it returns; throws core::Error on failure, leaving the journal as it was.
    virtual std::int64_t append_journal(const std::string& changes) = 0;
    virtual std::vector<JournalEntry> read_journal() = 0;
    // Writes `value` under `key`, `check` under `check_key`, and drops the journal entries up
    // to `upto`, in one durable step.
    virtual void write_and_cut_journal(const std::string& key, const std::string& value, const std::string& check_key,
                                       const std::string& check, std::int64_t upto) = 0;
};

// In-memory store for tests; can be told to fail its writes.
class MemoryKvStore : public KvStore {
public:
    std::optional<std::string> read(const std::string& key) override;
    bool read_in_place(const std::string& key, const std::function<void(std::string_view)>& use) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    std::size_t key_count() override {
        std::lock_guard lock(mutex_);
        return values_.size();
    }
    std::int64_t append_journal(const std::string& changes) override;
    std::vector<JournalEntry> read_journal() override;
    void write_and_cut_journal(const std::string& key, const std::string& value, const std::string& check_key,
                               const std::string& check, std::int64_t upto) override;

    int write_count(const std::string& key) const;
    int journal_appends() const { return journal_appends_; }
    void fail_writes(bool fail) { fail_writes_ = fail; }

private:
    mutable std::mutex mutex_;  // the core's image writer runs on its own thread
    std::map<std::string, std::string> values_;
    std::map<std::string, int> writes_;
    std::vector<JournalEntry> journal_;
    std::int64_t next_seq_ = 1;
    int journal_appends_ = 0;
    bool fail_writes_ = false;
};

// SQLite file kv.sqlite3 in the data folder: WAL journal, synchronous=FULL, one transaction
// per write, so after a crash a key holds either its old or its new value. The change journal
// is the table `journal` of the same file.
class SqliteKvStore : public KvStore {
public:
    explicit SqliteKvStore(const std::filesystem::path& file);
    std::optional<std::string> read(const std::string& key) override;
    bool read_in_place(const std::string& key, const std::function<void(std::string_view)>& use) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    std::size_t key_count() override;
    std::int64_t append_journal(const std::string& changes) override;
    std::vector<JournalEntry> read_journal() override;
    void write_and_cut_journal(const std::string& key, const std::string& value, const std::string& check_key,
                               const std::string& check, std::int64_t upto) override;

private:
    std::unique_ptr<SQLite::Database> db_;
    std::mutex mutex_;  // the bridge's threads and the core share the connection
};

}  // namespace core
