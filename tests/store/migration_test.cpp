// Images written by the previous schema version open, restore from a backup file and restore
// from an automatic backup, migrated: the review log gains its new columns, its old rows mapped.

#include "core/base/base64.h"
#include "core/store/backups.h"
#include "core/store/store.h"
#include "test_support.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <set>

using core::json;
using testing_support::CoreFixture;

namespace {

// The tables as version 3 created them.
const char* const kVersion3Schema[] = {
    "CREATE TABLE words (id INTEGER PRIMARY KEY AUTOINCREMENT, english TEXT NOT NULL, chinese TEXT NOT NULL DEFAULT "
    "'', phonetic TEXT DEFAULT '', part_of_speech TEXT DEFAULT '', example_en TEXT DEFAULT '', example_cn TEXT "
    "DEFAULT '', level TEXT DEFAULT 'custom', tags TEXT DEFAULT '', notes TEXT DEFAULT '', frequency_rank INTEGER "
    "DEFAULT 999999, user_id INTEGER DEFAULT 0)",
    "CREATE TABLE reviews (word_id INTEGER PRIMARY KEY, user_id INTEGER DEFAULT 0, ease_factor REAL DEFAULT 2.5, "
    "interval_days INTEGER DEFAULT 0, repetitions INTEGER DEFAULT 0, next_review TEXT, last_reviewed TEXT, "
    "total_reviews INTEGER DEFAULT 0, is_learned INTEGER DEFAULT 0, avg_quality REAL DEFAULT 0, algorithm TEXT "
    "DEFAULT 'mms', fm REAL DEFAULT 2.5, phase TEXT DEFAULT 'new', learning_step INTEGER DEFAULT 0, factor REAL "
    "DEFAULT 1.0, difficulty INTEGER DEFAULT 5, interval_minutes INTEGER DEFAULT 0, lapses INTEGER DEFAULT 0, "
    "leech_count INTEGER DEFAULT 0, is_blocked INTEGER DEFAULT 0)",
    "CREATE TABLE review_log (id INTEGER PRIMARY KEY AUTOINCREMENT, word_id INTEGER, quality INTEGER DEFAULT 0, "
    "reviewed_at TEXT DEFAULT (datetime('now','localtime')))",
    "CREATE TABLE daily_stats (date TEXT PRIMARY KEY, reviewed INTEGER DEFAULT 0, new_words INTEGER DEFAULT 0, "
    "correct INTEGER DEFAULT 0, incorrect INTEGER DEFAULT 0, xp_gained INTEGER DEFAULT 0)",
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE spelling_errors (id INTEGER PRIMARY KEY AUTOINCREMENT, word_id INTEGER, user_input TEXT, "
    "correct_word TEXT, error_type TEXT, created_at TEXT DEFAULT (datetime('now','localtime')))",
};

// One old log row and what the migration makes of it. Codes 1-3 meant a classic grade on one
// screen and a category on the others: unknown. An unreadable time has no ms.
struct OldRow {
    std::int64_t id;
    std::int64_t quality;
    const char* reviewed_at;
    json rating;
    json reviewed_ms;
};
// The codes map as the note above says: 0 becomes rating 1, 4 becomes 3, 5 becomes 4, and 1 to 3
// become null. The two readable times are 138599000 ms apart, the 38 h 29 min 59 s between them.
// Id 7 is never used and id 9 is missing.
const OldRow kOldRows[] = {
    {1, 0, "2026-02-27 09:30:00", 1, 1772155800000},  // Asia/Shanghai, UTC+8
    {2, 1, "2026-02-27 09:30:00", nullptr, 1772155800000}, {3, 2, "2026-02-28 23:59:59", nullptr, 1772294399000},
    {4, 3, "2026-02-28 23:59:59", nullptr, 1772294399000}, {5, 4, "2026-02-28 23:59:59", 3, 1772294399000},
    {6, 5, "2026-02-28 23:59:59", 4, 1772294399000},       {8, 7, "not a time", nullptr, nullptr},
};
// The log's AUTOINCREMENT counter: a row 9 was logged and taken back.
constexpr std::int64_t kOldCounter = 9;

// A version-3 image (Base64) with two words, their reviews and the old log rows.
std::string version3_image() {
    // A bare in-memory database built with SQLiteCpp, so the image is made without the code under
    // test.
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    for (const char* sql : kVersion3Schema) db.exec(sql);
    // The settings record version 3 and a history of three migrations; expect_migrated looks for
    // these three entries followed by a fourth.
    db.exec(
        "INSERT INTO words (english, chinese, level) VALUES ('apple', '苹果', 'cet4'), ('pear', '梨', 'cet4');"
        "INSERT INTO reviews (word_id, algorithm, total_reviews, phase) VALUES (1, 'fsrs', 4, 'review'), "
        "(2, 'fsrs', 3, 'learning');"
        "INSERT INTO settings (key, value) VALUES ('schema_version', '3'), ('migration_history', "
        "'[{\"version\":1,\"name\":\"baseline_schema\",\"applied_at\":\"2026-01-01T00:00:00.000Z\"},"
        "{\"version\":2,\"name\":\"scheduler_learning_metadata\",\"applied_at\":\"2026-01-01T00:00:00.000Z\"},"
        "{\"version\":3,\"name\":\"migrate_all_to_fsrs\",\"applied_at\":\"2026-01-01T00:00:00.000Z\"}]');");
    for (const auto& r : kOldRows) {
        // Ids are given explicitly so the gap at 7 survives. word_id 1 + id % 2 puts the rows on
        // words 2 and 1 in turn.
        SQLite::Statement st(db, "INSERT INTO review_log (id, word_id, quality, reviewed_at) VALUES (?, ?, ?, ?)");
        st.bind(1, r.id);
        st.bind(2, static_cast<std::int64_t>(1 + r.id % 2));
        st.bind(3, r.quality);
        st.bind(4, r.reviewed_at);
        st.exec();
    }
    // The counter is set to 9 although the highest id is 8, so only a migration that keeps the
    // counter, rather than rebuilding it from the rows, passes the check below.
    db.exec("UPDATE sqlite_sequence SET seq = 9 WHERE name = 'review_log'");
    sqlite3_int64 size = 0;
    // With flags 0, sqlite3_serialize returns a copy allocated by SQLite, which is freed once it
    // has been copied into the string.
    unsigned char* bytes = sqlite3_serialize(db.getHandle(), "main", &size, 0);
    std::string raw(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    sqlite3_free(bytes);
    // Base64, the same form in which the store keeps its image.
    return core::base64_encode(raw);
}

// The migrated database: version 4 recorded, valid, the old rows kept and mapped.
void expect_migrated(core::Store& store) {
    json meta = store.meta();
    EXPECT_EQ(meta["schema_version"], 4);
    EXPECT_TRUE(meta["validation"]["ok"].get<bool>()) << meta["validation"].dump();
    const json& history = meta["migration_history"];
    ASSERT_EQ(history.size(), 4u);
    // Entry 2 is the image's version-3 record, kept with its original applied_at.
    EXPECT_EQ(history[2]["applied_at"], "2026-01-01T00:00:00.000Z");  // the image's own history kept
    EXPECT_EQ(history[3]["version"], 4);
    EXPECT_EQ(history[3]["name"], "review_log_rating_algorithm_times_source_uid");

    // Ordered by id so each row lines up with kOldRows in the same order.
    auto rows = store.query("SELECT * FROM review_log ORDER BY id");
    ASSERT_EQ(rows.size(), std::size(kOldRows));
    std::set<std::string> uids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& old = kOldRows[i];
        const json& row = rows[i];
        SCOPED_TRACE(row.dump());
        EXPECT_EQ(row["id"], old.id);
        EXPECT_EQ(row["quality"], old.quality);
        EXPECT_EQ(row["reviewed_at"], old.reviewed_at);
        EXPECT_EQ(row["rating"], old.rating);
        // Old rows never recorded an algorithm or an answer time, so both stay null.
        EXPECT_EQ(row["algorithm"], nullptr);
        EXPECT_EQ(row["reviewed_ms"], old.reviewed_ms);
        EXPECT_EQ(row["answer_ms"], nullptr);
        EXPECT_EQ(row["source"], "screen");
        const std::string uid = row["uid"];
        char id_hex[9];
        // Eight lowercase hex digits of the old id, for example id 8 gives "00000008", which must
        // be the last 8 of the uid's 32 characters.
        std::snprintf(id_hex, sizeof id_hex, "%08llx", static_cast<unsigned long long>(old.id));
        EXPECT_EQ(uid.size(), 32u);
        EXPECT_EQ(uid.substr(24), id_hex);
        uids.insert(uid);
    }
    // No two rows share a uid.
    EXPECT_EQ(uids.size(), rows.size());
    // Ids once given are not given again.
    EXPECT_EQ(store.query("SELECT seq FROM sqlite_sequence WHERE name = 'review_log'")[0]["seq"], kOldCounter);
}

}  // namespace

TEST(Migration, version3_image_opens_migrated) {
    // The old reviewed_at texts are local times, so the zone decides which reviewed_ms they map
    // to.
    testing_support::ScopedTz tz("Asia/Shanghai");
    core::MemoryKvStore kv;
    kv.write(core::kImageKey, version3_image());
    {
        core::Store store(kv, core::process_clock());
        store.open();
        EXPECT_EQ(store.damage(), "");
        expect_migrated(store);
    }
    // The migrated image is what is stored now: opened again, nothing more to do.
    core::Store again(kv, core::process_clock());
    again.open();
    // Nothing is left to apply, so the migrated image was written back to storage on the first
    // open.
    EXPECT_EQ(again.migrate().applied.size(), 0u);
    EXPECT_EQ(again.query("SELECT COUNT(*) AS c FROM review_log")[0]["c"], std::size(kOldRows));
}

TEST(Migration, version3_backups_restore_migrated) {
    testing_support::ScopedTz tz("Asia/Shanghai");
    const std::string image = version3_image();
    {
        CoreFixture f;
        // A backup file with the fields restoreBackup reads: kind, schema version and the Base64
        // image.
        json file = {{"kind", "vocab-db-backup"}, {"schema_version", 3}, {"database_base64", image}};
        json restored = f.call("restoreBackup", json::array({file.dump()}));
        EXPECT_EQ(restored["success"], true);
        EXPECT_EQ(restored["schema_version"], 4);
        expect_migrated(f.core->store());
    }
    {
        CoreFixture f;
        // The database is opened before the automatic backup list is written under
        // kAutoBackupsKey.
        f.core->ensureDb();
        json entry = {{"id", "v3-backup"},
                      {"reason", "manual"},
                      {"created_at", "2026-02-28T00:00:00.000Z"},
                      {"schema_version", 3},
                      {"database_base64", image}};
        f.kv.write(core::kAutoBackupsKey, json::array({entry}).dump());
        json restored = f.call("restoreAutoBackup", json::array({"v3-backup"}));
        EXPECT_EQ(restored["success"], true);
        expect_migrated(f.core->store());
        // The log goes on from the old counter, its new rows complete.
        f.call("advancedReview", json::array({1, "familiar", 900}));
        json last = f.core->store().query("SELECT * FROM review_log ORDER BY id DESC LIMIT 1")[0];
        // The counter stood at 9, so the new row gets id 10 even though 9 was never kept.
        EXPECT_EQ(last["id"], kOldCounter + 1);
        EXPECT_EQ(last["rating"], 3);
        // Word 1's review row was set to fsrs in the old image.
        EXPECT_EQ(last["algorithm"], "fsrs");
        EXPECT_EQ(last["answer_ms"], 900);
    }
}
