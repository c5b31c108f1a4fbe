/*
 * Tests the store: opening creates the schema and runs the migrations recorded in the settings
 * table, and the database image is kept in the key-value store under "vocab_db". Writing
 * operations append to a journal rather than rewriting the image. Replacing the image keeps the
 * old database when the new one fails. Also covers validation, the clock that SQL's now follows,
 * ISO instant parsing, and background threads ending cleanly. Tests that fix the process-wide
 * clock reset it when done.
 */
#include "core/store/store.h"
#include "core/base/base64.h"
#include "core/base/error.h"
#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

using core::json;
using testing_support::CoreFixture;

namespace {

std::string setting(core::Store& s, const std::string& key) { return core::getSetting(s, key, "<none>"); }

// Builds a stored image: a fresh database, then `prepare` statements run on it.
std::string image_with(const std::vector<std::string>& statements) {
    // Uses its own key-value store, so building an image leaves the fixture's store untouched.
    core::MemoryKvStore kv;
    core::Store store(kv, core::process_clock());
    store.open();
    for (const auto& sql : statements) store.run(sql);
    return store.exportImage();
}

}  // namespace

TEST(Store, first_start_creates_tables_settings_and_image) {
    CoreFixture f;
    auto& store = f.core->store();
    f.core->ensureDb();
    // sqlite_sequence is SQLite's own table for AUTOINCREMENT; ordering by rowid gives creation
    // order.
    auto tables =
        store.query("SELECT name FROM sqlite_master WHERE type='table' AND name != 'sqlite_sequence' ORDER BY rowid");
    std::vector<std::string> names;
    for (auto& t : tables) names.push_back(t["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"words", "reviews", "review_log", "daily_stats", "settings",
                                               "spelling_errors"}));
    EXPECT_EQ(setting(store, "schema_version"), "4");
    EXPECT_EQ(setting(store, "algorithm"), "fsrs");
    EXPECT_EQ(setting(store, "default_algorithm"), "fsrs");
    json history = json::parse(setting(store, "migration_history"));
    ASSERT_EQ(history.size(), 4u);
    const char* names_expected[] = {"baseline_schema", "scheduler_learning_metadata", "migrate_all_to_fsrs",
                                    "review_log_rating_algorithm_times_source_uid"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(history[i]["version"], i + 1);
        EXPECT_EQ(history[i]["name"], names_expected[i]);
        EXPECT_EQ(history[i]["applied_at"], "2026-03-01T07:00:00.000Z");
    }
    // A fresh database holds exactly four settings rows.
    EXPECT_EQ(store.query("SELECT COUNT(*) AS c FROM settings")[0]["c"], 4);
    ASSERT_TRUE(f.kv.read("vocab_db").has_value());
    // First start stores the image exactly once.
    EXPECT_EQ(f.kv.write_count("vocab_db"), 1);
    // The image round-trips: a second store opened on it sees the same schema.
    core::Store again(f.kv, core::process_clock());
    again.open();
    EXPECT_EQ(setting(again, "schema_version"), "4");
}

TEST(Store, reopening_current_image_migrates_and_writes_nothing) {
    CoreFixture f;
    f.core->ensureDb();
    std::string history_before = setting(f.core->store(), "migration_history");
    core::Store reopened(f.kv, core::process_clock());
    reopened.open();
    EXPECT_EQ(setting(reopened, "migration_history"), history_before);
    // Reopening an up-to-date image runs no migration, so the image is not rewritten and no
    // migration is reported as last applied.
    EXPECT_EQ(f.kv.write_count("vocab_db"), 1);
    EXPECT_TRUE(reopened.meta()["last_migration_applied"].is_null());
}

TEST(Store, stored_version_decides_which_migrations_run) {
    testing_support::ScopedTz tz("Asia/Shanghai");
    // 2026-03-01T20:00Z is already 2026-03-02 in UTC+8.
    core::process_clock().set_fixed(core::parse_iso_instant("2026-03-01T20:00:00Z"));
    struct Case {
        const char* version;
        size_t history_after;
        const char* algorithm_after;
    };
    // Version "2" runs migrations 3 and 4: the one-record history grows to 3, and
    // migrate_all_to_fsrs converts the mms review. Version "3" runs only migration 4, giving 2
    // records and leaving the review on mms.
    const Case cases[] = {{"2", 3, "fsrs"}, {"3", 2, "mms"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::string image = image_with({
            "INSERT INTO words (english) VALUES ('apple')",
            "INSERT INTO reviews (word_id, algorithm, phase, factor, difficulty, total_reviews, next_review) "
            "VALUES (1, 'mms', 'review', 2.0, 7, 4, '2026-01-01')",
            std::string("UPDATE settings SET value = '") + c.version + "' WHERE key = 'schema_version'",
            "UPDATE settings SET value = '[{\"version\":1,\"name\":\"baseline_schema\",\"applied_at\":\"x\"}]' "
            "WHERE key = 'migration_history'",
        });
        core::MemoryKvStore kv;
        kv.write("vocab_db", image);
        core::Store store(kv, core::process_clock());
        store.open();
        EXPECT_EQ(setting(store, "schema_version"), "4");
        EXPECT_EQ(json::parse(setting(store, "migration_history")).size(), c.history_after);
        auto row = store.query("SELECT * FROM reviews WHERE word_id = 1")[0];
        EXPECT_EQ(row["algorithm"], c.algorithm_after);
        EXPECT_EQ(row["total_reviews"], 4);
        // Conversion resets the phase, factor and difficulty but keeps total_reviews. next_review
        // becomes the local day of the fixed clock in UTC+8.
        if (std::string(c.algorithm_after) == "fsrs") {
            EXPECT_EQ(row["phase"], "new");
            EXPECT_EQ(row["factor"], 0.0);
            EXPECT_EQ(row["difficulty"], 5);
            EXPECT_EQ(row["next_review"], "2026-03-02");
            const json history = json::parse(setting(store, "migration_history"));
            // The last record is migration 4, so the conversion is second to last.
            EXPECT_EQ(history[history.size() - 2]["name"], "migrate_all_to_fsrs");
        }
    }
    core::process_clock().set_fixed(std::nullopt);
}

TEST(Store, history_keeps_the_last_fifty_records) {
    json long_history = json::array();
    for (int i = 0; i < 60; ++i)
        long_history.push_back({{"version", 1}, {"name", "n" + std::to_string(i)}, {"applied_at", "x"}});
    // Version "0" makes all four migrations run on top of the 60 stored records, giving 64 before
    // trimming.
    std::string image =
        image_with({"UPDATE settings SET value = '0' WHERE key = 'schema_version'",
                    "UPDATE settings SET value = '" + long_history.dump() + "' WHERE key = 'migration_history'"});
    core::MemoryKvStore kv;
    kv.write("vocab_db", image);
    core::Store store(kv, core::process_clock());
    store.open();
    json history = json::parse(setting(store, "migration_history"));
    ASSERT_EQ(history.size(), 50u);
    EXPECT_EQ(history[0]["name"], "n14");  // 60 old + 4 new, the last 50 kept
    EXPECT_EQ(history.back()["name"], "review_log_rating_algorithm_times_source_uid");
}

TEST(Store, one_journal_entry_per_writing_operation_and_the_image_left_alone) {
    CoreFixture f;
    // The first call opens the store and stores the image; counts are taken afterwards so only
    // later writes are measured.
    f.call("getFullSettings");
    const int images = f.kv.write_count("vocab_db");
    const int entries = f.kv.journal_appends();
    // One operation writing fifteen settings rows journals once.
    f.call("updateFullSettings", json::array({{{"daily_new_words", 30}, {"auto_play_back", true}}}));
    // A writing operation journals once however many rows it changes, and the image count stays
    // the same.
    EXPECT_EQ(f.kv.journal_appends(), entries + 1);
    f.call("updateFullSettings", json::array({{{"theme", "dark"}}}));
    EXPECT_EQ(f.kv.journal_appends(), entries + 2);
    // A read-only operation writes nothing.
    f.call("getSettings");
    EXPECT_EQ(f.kv.journal_appends(), entries + 2);
    EXPECT_EQ(f.kv.write_count("vocab_db"), images);
}

// A damaged stored image: see Backups.damaged_stored_image_is_kept_aside_and_can_be_replaced.

TEST(Store, failing_key_value_write_fails_the_opening) {
    CoreFixture f;
    // With writes failing, the first image write fails, so opening fails and the core stays not
    // ready.
    f.kv.fail_writes(true);
    EXPECT_THROW(f.call("getSettings"), core::Error);
    EXPECT_FALSE(f.core->ready());
    f.kv.fail_writes(false);
    EXPECT_NO_THROW(f.call("getSettings"));  // the next call tries again
}

TEST(Store, replace_image_keeps_old_database_on_failure) {
    CoreFixture f;
    f.core->ensureDb();
    auto& store = f.core->store();
    store.run("INSERT INTO words (english) VALUES ('keep')");
    // The whole image, so that the journal is empty and the background image writer has nothing
    // to rewrite while the refused images are tried.
    store.persist();
    std::string stored = *f.kv.read("vocab_db");
    std::string random_bytes;
    // A fixed pattern of 8192 bytes, base64-encoded, is valid base64 that holds no database; "%%%"
    // is not base64 at all.
    for (int i = 0; i < 8192; ++i) random_bytes += static_cast<char>((i * 7919 + 13) % 251);
    for (const std::string& bad : {core::base64_encode(random_bytes), std::string("%%%")}) {
        EXPECT_THROW(store.replaceImage(bad), std::exception);
        // After each refusal the old database still answers and the stored image is unchanged.
        EXPECT_EQ(store.query("SELECT english FROM words")[0]["english"], "keep");
        EXPECT_EQ(*f.kv.read("vocab_db"), stored);
    }
    // A good image replaces the database and is stored at once.
    std::string other = image_with({"INSERT INTO words (english) VALUES ('other')"});
    // An image built by a fresh store is accepted and written at once.
    store.replaceImage(other);
    EXPECT_EQ(store.query("SELECT english FROM words")[0]["english"], "other");
    EXPECT_NE(*f.kv.read("vocab_db"), stored);
}

TEST(Store, replace_image_that_fails_validation_leaves_stored_image_alone) {
    CoreFixture f;
    f.core->ensureDb();
    std::string stored = *f.kv.read("vocab_db");
    // A database whose words table lacks a column that migration 3 does not need but whose
    // reviews table lacks the columns it sets: the migration fails inside the replacement.
    std::string broken =
        image_with({"DROP TABLE reviews", "CREATE TABLE reviews (word_id INTEGER PRIMARY KEY, algorithm TEXT)",
                    "UPDATE settings SET value = '2' WHERE key = 'schema_version'"});
    EXPECT_THROW(f.core->store().replaceImage(broken), std::exception);
    // The failed migration leaves both the stored image and the live schema version as they were.
    EXPECT_EQ(*f.kv.read("vocab_db"), stored);
    EXPECT_EQ(core::getSetting(f.core->store(), "schema_version"), "4");
}

TEST(Store, validation_reports_duplicates_and_orphans) {
    CoreFixture f;
    f.core->ensureDb();
    auto& store = f.core->store();
    // The two words differ only in case and still count as duplicates.
    store.run("INSERT INTO words (english) VALUES ('Apple'), ('apple')");
    // Word ids 100 and 101 have no word row, so there are two orphans. Warnings alone leave ok
    // true.
    store.run("INSERT INTO reviews (word_id) VALUES (100), (101), (1)");
    json v = store.validate();
    EXPECT_TRUE(v["ok"]);
    EXPECT_EQ(v["warnings"], json::array({"duplicate words detected", "2 orphan reviews detected"}));
    EXPECT_EQ(v["stats"]["words_count"], 2);
    EXPECT_EQ(v["stats"]["reviews_count"], 3);
    EXPECT_EQ(v["stats"]["settings_count"], 4);

    core::MemoryKvStore kv;
    // A store that was never opened reports itself as not initialized. Its queries return nothing
    // and its image is an empty string.
    core::Store closed(kv, core::process_clock());
    json none = closed.validate();
    EXPECT_FALSE(none["ok"]);
    EXPECT_EQ(none["errors"], json::array({"database is not initialized"}));
    EXPECT_TRUE(closed.query("SELECT 1").empty());
    EXPECT_EQ(closed.exportImage(), "");
}

TEST(Store, database_meta_on_current_database) {
    CoreFixture f;
    json meta = f.call("databaseMeta");
    EXPECT_EQ(meta["schema_version"], 4);
    EXPECT_EQ(meta["latest_schema_version"], 4);
    EXPECT_EQ(meta["migration_history"].size(), 4u);
    // Even the call that just created the database reports no last migration applied.
    EXPECT_TRUE(meta["last_migration_applied"].is_null());
    EXPECT_TRUE(meta["validation"]["ok"]);
}

TEST(Store, sql_now_follows_the_fixed_clock_in_each_zone) {
    struct Case {
        const char* tz;
        const char* now;
        const char* utc_date;
        const char* local;
    };
    // In UTC+8 the first Shanghai case puts local time on the next day while date('now') stays on
    // the UTC day. In the second, both fall on the same day.
    const Case cases[] = {
        {"UTC", "2026-03-01T23:30:00Z", "2026-03-01", "2026-03-01 23:30:00"},
        {"Asia/Shanghai", "2026-03-01T23:30:00Z", "2026-03-01", "2026-03-02 07:30:00"},
        {"Asia/Shanghai", "2026-03-02T00:10:00Z", "2026-03-02", "2026-03-02 08:10:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tz) + " " + c.now);
        testing_support::ScopedTz tz(c.tz);
        // The fixture fixes the process clock at the case's instant.
        CoreFixture f(c.now);
        f.core->ensureDb();
        auto row = f.core->store().query("SELECT date('now') AS d, datetime('now','localtime') AS l")[0];
        EXPECT_EQ(row["d"], c.utc_date);
        EXPECT_EQ(row["l"], c.local);
        EXPECT_EQ(core::process_clock().day_key(), c.utc_date);
        EXPECT_EQ(core::process_clock().local_datetime(), c.local);
        // The reviewed_at column takes its value from local time, matching the 'localtime' form
        // above.
        f.core->store().run("INSERT INTO review_log (word_id) VALUES (1)");
        EXPECT_EQ(f.core->store().query("SELECT reviewed_at FROM review_log")[0]["reviewed_at"], c.local);
    }
}

TEST(Store, iso_instant_parsing) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> ms;
    };
    // A date alone reads as midnight UTC. +08:00 gives the same instant as 07:00Z, and a fraction
    // adds milliseconds. Month 13 and trailing text are refused.
    const Case cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-03-01T07:00:00Z", 1772348400000},
        {"2026-03-01T15:00:00+08:00", 1772348400000},
        {"2026-03-01T07:00:00.250Z", 1772348400250},
        {"2026-03-01", 1772323200000},
        {"yesterday", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-03-01T07:00:00Zjunk", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(core::parse_iso_instant(c.text), c.ms) << c.text;
}

TEST(Store, background_work_that_ended_leaves_no_thread_behind) {
    // A thread never joined keeps its stack (8 MB of address space) to the end of the process.
    auto address_space_mb = [] {
        // VmSize in /proc/self/status is in kB, divided by 1024 to give MB; 0 is returned when the
        // line is missing.
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7)) / 1024;
        return 0L;
    };
    CoreFixture f;
    // Each import stores its automatic backup on a background thread after the answer.
    f.call("importCsv", json::array({"first,一"}));
    // The first import's background save is waited for, so the baseline already includes whatever
    // that work leaves mapped.
    f.core->wait_background();
    const long before = address_space_mb();
    for (int i = 0; i < 30; ++i) {
        f.call("importCsv", json::array({"word" + std::to_string(i) + ",词"}));
        // A short pause lets each background save run between imports.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The thirty imports may add less than ten thread stacks' worth of address space.
    EXPECT_LT(address_space_mb(), before + 8 * 10);
    // Thirty-one imports leave seven listed backups.
    EXPECT_EQ(f.call("listAutoBackups")["backups"].size(), 7u);  // the backups were all written
}
