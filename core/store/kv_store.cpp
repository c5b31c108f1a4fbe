/*
 * Two key-value stores behind KvStore, one holding maps in memory and one a SQLite file, each
 * keeping values by key and a journal of change records numbered by sequence. Every method locks
 * the store's mutex, so calls from several threads run one at a time. append_journal returns the
 * new record's number, read_journal returns the records in number order, and write_and_cut_journal
 * writes a value and its check value together and drops every record up to a given number.
 */
#include "core/store/kv_store.h"

#include "core/base/error.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>

namespace core {

std::optional<std::string> MemoryKvStore::read(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// The callback runs with the mutex held and sees the stored string itself; the view is valid only
// during the call, and the callback must not call back into this store.
bool MemoryKvStore::read_in_place(const std::string& key, const std::function<void(std::string_view)>& use) {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    use(it->second);
    return true;
}

void MemoryKvStore::write(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    // When fail_writes_ is set the value is left unchanged; otherwise the key's write count rises
    // by one.
    if (fail_writes_) throw Error("storage is full");
    values_[key] = value;
    ++writes_[key];
}

// Removal ignores fail_writes_ and does not count as a write.
void MemoryKvStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

std::int64_t MemoryKvStore::append_journal(const std::string& changes) {
    std::lock_guard lock(mutex_);
    if (fail_writes_) throw Error("storage is full");
    journal_.emplace_back(next_seq_, changes);
    ++journal_appends_;
    return next_seq_++;
}

std::vector<KvStore::JournalEntry> MemoryKvStore::read_journal() {
    std::lock_guard lock(mutex_);
    return journal_;
}

// Only key's write count rises, not check_key's; records numbered up to upto are erased, and a
// number above every record empties the journal.
void MemoryKvStore::write_and_cut_journal(const std::string& key, const std::string& value,
                                          const std::string& check_key, const std::string& check, std::int64_t upto) {
    std::lock_guard lock(mutex_);
    if (fail_writes_) throw Error("storage is full");
    values_[key] = value;
    values_[check_key] = check;
    ++writes_[key];
    std::erase_if(journal_, [&](const JournalEntry& e) { return e.first <= upto; });
}

int MemoryKvStore::write_count(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = writes_.find(key);
    return it == writes_.end() ? 0 : it->second;
}

// WAL journaling with full syncing on each commit, and a 5000-millisecond wait on a locked
// database; any failure here is rethrown as one Error naming the file.
SqliteKvStore::SqliteKvStore(const std::filesystem::path& file) {
    try {
        db_ = std::make_unique<SQLite::Database>(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 5000);
        db_->exec("PRAGMA journal_mode=WAL");
        db_->exec("PRAGMA synchronous=FULL");
        db_->exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value TEXT NOT NULL)");
        db_->exec("CREATE TABLE IF NOT EXISTS journal(seq INTEGER PRIMARY KEY AUTOINCREMENT, changes BLOB NOT NULL)");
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

// The text is read before its byte count, as SQLite requires, and the view points into the
// statement's column memory, valid only until use returns.
bool SqliteKvStore::read_in_place(const std::string& key, const std::function<void(std::string_view)>& use) {
    std::lock_guard lock(mutex_);
    SQLite::Statement st(*db_, "SELECT value FROM kv WHERE key = ?");
    st.bind(1, key);
    if (!st.executeStep()) return false;
    const SQLite::Column value = st.getColumn(0);
    const char* text = value.getText();
    use(std::string_view(text, static_cast<size_t>(value.getBytes())));
    return true;
}

// bindNoCopy binds without copying, which holds because value outlives exec; INSERT OR REPLACE
// makes a write to an existing key overwrite it.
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

// No wrapping here: a SQLite failure propagates as the library's exception, and a missing key is
// no error.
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

// seq is the INTEGER PRIMARY KEY, so the last insert rowid is the new record's number;
// AUTOINCREMENT keeps numbers from being reused after a cut.
std::int64_t SqliteKvStore::append_journal(const std::string& changes) {
    std::lock_guard lock(mutex_);
    try {
        SQLite::Statement st(*db_, "INSERT INTO journal(changes) VALUES (?)");
        st.bindNoCopy(1, changes.data(), static_cast<int>(changes.size()));
        st.exec();
        return db_->getLastInsertRowid();
    } catch (const std::exception& e) {
        throw Error(std::string("could not save the change: ") + e.what());
    }
}

std::vector<KvStore::JournalEntry> SqliteKvStore::read_journal() {
    std::lock_guard lock(mutex_);
    std::vector<JournalEntry> entries;
    SQLite::Statement st(*db_, "SELECT seq, changes FROM journal ORDER BY seq");
    while (st.executeStep()) {
        const auto& col = st.getColumn(1);
        entries.emplace_back(st.getColumn(0).getInt64(),
                             std::string(static_cast<const char*>(col.getBlob()), static_cast<size_t>(col.getBytes())));
    }
    return entries;
}

// Both values and the cut share one transaction; an exception before commit leaves the transaction
// uncommitted, which SQLiteCpp rolls back, so neither value nor journal changes. The statement is
// reset before being bound again for the check value.
void SqliteKvStore::write_and_cut_journal(const std::string& key, const std::string& value,
                                          const std::string& check_key, const std::string& check, std::int64_t upto) {
    std::lock_guard lock(mutex_);
    try {
        SQLite::Transaction tx(*db_);
        SQLite::Statement put(*db_, "INSERT OR REPLACE INTO kv(key, value) VALUES (?, ?)");
        put.bind(1, key);
        put.bindNoCopy(2, value);
        put.exec();
        put.reset();
        put.bind(1, check_key);
        put.bind(2, check);
        put.exec();
        SQLite::Statement cut(*db_, "DELETE FROM journal WHERE seq <= ?");
        cut.bind(1, static_cast<std::int64_t>(upto));
        cut.exec();
        tx.commit();
    } catch (const std::exception& e) {
        throw Error(std::string("could not save ") + key + ": " + e.what());
    }
}

}  // namespace core
