#include "core/store/kv_store.h"

#include "core/store/error.h"

#include <SQLiteCpp/Statement.h>

namespace core {

std::optional<std::string> MemoryKvStore::read(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryKvStore::write(const std::string& key, const std::string& value) {
    if (fail_writes_) throw Error("storage is full");
    values_[key] = value;
    ++writes_[key];
}

void MemoryKvStore::remove(const std::string& key) { values_.erase(key); }

int MemoryKvStore::write_count(const std::string& key) const {
    auto it = writes_.find(key);
    return it == writes_.end() ? 0 : it->second;
}

SqliteKvStore::SqliteKvStore(const std::filesystem::path& file) {
    try {
        db_ = std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        db_->exec("PRAGMA journal_mode=WAL");
        db_->exec("PRAGMA synchronous=FULL");
        db_->exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    } catch (const std::exception& e) {
        throw Error("cannot open the key-value store " + file.string() + ": " + e.what());
    }
}

std::optional<std::string> SqliteKvStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    SQLite::Statement st(*db_, "SELECT value FROM kv WHERE key = ?");
    st.bind(1, key);
    if (!st.executeStep()) return std::nullopt;
    return st.getColumn(0).getString();
}

void SqliteKvStore::write(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    try {
        SQLite::Statement st(*db_, "INSERT OR REPLACE INTO kv(key, value) VALUES (?, ?)");
        st.bind(1, key);
        st.bindNoCopy(2, value);
        st.exec();
    } catch (const std::exception& e) {
        throw Error(std::string("could not save ") + key + ": " + e.what());
    }
}

void SqliteKvStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    SQLite::Statement st(*db_, "DELETE FROM kv WHERE key = ?");
    st.bind(1, key);
    st.exec();
}

std::size_t SqliteKvStore::key_count() {
    std::lock_guard lock(mutex_);
    SQLite::Statement st(*db_, "SELECT COUNT(*) FROM kv");
    st.executeStep();
    return static_cast<std::size_t>(st.getColumn(0).getInt64());
}

}  // namespace core
