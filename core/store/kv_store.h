#pragma once
// The persistent key-value store: text values under text keys. The learner's database image
// lives here under "vocab_db", beside the small records of the screens.

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace core {

class KvStore {
public:
    virtual ~KvStore() = default;
    virtual std::optional<std::string> read(const std::string& key) = 0;
    // Durable once it returns; throws core::Error on failure, leaving the old value.
    virtual void write(const std::string& key, const std::string& value) = 0;
    // Removing an absent key is no error.
    virtual void remove(const std::string& key) = 0;
    // Number of keys (the health report shows it).
    virtual std::size_t key_count() = 0;
};

// In-memory store for tests; can be told to fail its writes.
class MemoryKvStore : public KvStore {
public:
    std::optional<std::string> read(const std::string& key) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    std::size_t key_count() override { return values_.size(); }

    int write_count(const std::string& key) const;
    void fail_writes(bool fail) { fail_writes_ = fail; }

private:
    std::map<std::string, std::string> values_;
    std::map<std::string, int> writes_;
    bool fail_writes_ = false;
};

// SQLite file kv.sqlite3 in the data folder: WAL journal, synchronous=FULL, one transaction
// per write, so after a crash a key holds either its old or its new value.
class SqliteKvStore : public KvStore {
public:
    explicit SqliteKvStore(const std::filesystem::path& file);
    std::optional<std::string> read(const std::string& key) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    std::size_t key_count() override;

private:
    std::unique_ptr<SQLite::Database> db_;
    std::mutex mutex_;  // the bridge's threads and the core share the connection
};

}  // namespace core
