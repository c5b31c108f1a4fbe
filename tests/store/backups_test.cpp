// Backups, restores, automatic backups, the reset and the health report through the core's
// operations, and how a damaged stored image is opened.

#include "core/store/backups.h"
#include "core/base/base64.h"
#include "core/base/error.h"
#include "core/store/validation.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>

using core::json;
using testing_support::CoreFixture;

namespace {

// The tables snapshot compares; a table left out here would escape every before-and-after check.
const char* const kTables[] = {"words", "reviews", "review_log", "daily_stats", "settings", "spelling_errors"};

// Every row of every table, for comparing two states of the database.
std::map<std::string, std::vector<json>> snapshot(core::Store& store) {
    // Rows come in rowid order so that two equal states compare equal.
    std::map<std::string, std::vector<json>> out;
    for (const char* t : kTables) out[t] = store.query(std::string("SELECT * FROM ") + t + " ORDER BY rowid");
    return out;
}

// A learner with words, answers, a wrong word and changed settings.
void study_some(CoreFixture& f) {
    // Three words, two at cet4 and one at cet6, two of them answered once, one misspelling of
    // pear, and settings with 33 new words a day and a dark theme; later counts of 3, 2 and 1 come
    // from here.
    f.call("importCsv",
           json::array({"english,chinese,level\napple,苹果,cet4\npear,梨,cet4\nplum,李子,cet6", "custom"}));
    auto words = f.core->store().query("SELECT id FROM words ORDER BY id");
    f.call("review", json::array({words[0]["id"], 4}));
    f.call("review", json::array({words[1]["id"], 1}));
    f.call("logQuizError", json::array({words[1]["id"], "paer", "pear"}));
    f.call("updateFullSettings", json::array({{{"daily_new_words", 33}, {"theme", "dark"}}}));
}

// An image built from a fresh database by the statements.
std::string image_with(const std::vector<std::string>& statements) {
    // A fresh store over memory storage, changed by the statements and exported; this builds
    // images that open as databases but each break one rule.
    core::MemoryKvStore kv;
    core::Store store(kv, core::process_clock());
    store.open();
    for (const auto& sql : statements) store.run(sql);
    return store.exportImage();
}

// Returns the thrown message, or "(no error)" when the call succeeds, so a missing failure shows
// in the comparison.
std::string error_of(CoreFixture& f, const std::string& key, const json& args) {
    try {
        f.call(key, args);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(Backups, backup_file_restores_every_table) {
    CoreFixture f;
    study_some(f);
    auto before = snapshot(f.core->store());
    json backup = f.call("backupData");
    EXPECT_EQ(backup["success"], true);
    EXPECT_EQ(backup["word_count"], 3);
    json file = json::parse(backup["payload"].get<std::string>());
    EXPECT_EQ(file["kind"], "vocab-db-backup");
    EXPECT_EQ(file["reason"], "manual");
    // The reported size is the length of the payload text.
    EXPECT_EQ(backup["size"], backup["payload"].get<std::string>().size());

    // Reset and fresh data make the state differ, so the ASSERT proves the restore has something
    // to undo.
    f.call("resetData");
    f.call("importCsv", json::array({"kiwi,猕猴桃", "custom"}));
    f.call("updateFullSettings", json::array({{{"daily_new_words", 5}}}));
    ASSERT_NE(snapshot(f.core->store()), before);

    json restored = f.call("restoreBackup", json::array({backup["payload"]}));
    EXPECT_EQ(restored["success"], true);
    EXPECT_EQ(restored["word_count"], 3);
    auto after = snapshot(f.core->store());
    // Every listed table comes back row for row.
    for (const char* t : kTables) EXPECT_EQ(after[t], before[t]) << t;

    // A bare Base64 image, and the image as a JSON string, restore as well.
    for (const std::string& text :
         {file["database_base64"].get<std::string>() + "\n", json(file["database_base64"]).dump()})
        EXPECT_EQ(f.call("restoreBackup", json::array({text}))["word_count"], 3);
}

TEST(Backups, refused_restores_change_nothing) {
    CoreFixture f;
    study_some(f);
    // The Base64 image inside a backup file, cut short below to make a truncated image.
    const std::string good = json::parse(f.call("backupData")["payload"].get<std::string>())["database_base64"];
    const std::string payload = f.call("backupData")["payload"];
    std::string random_bytes;
    // Deterministic bytes, the same on every run, that are neither JSON nor Base64.
    for (int i = 0; i < 8192; ++i) random_bytes += static_cast<char>((i * 7919 + 13) % 251);
    // Wraps an image in the smallest file the restore takes as a backup.
    auto wrap = [](const std::string& image) {
        return json{{"kind", "vocab-db-backup"}, {"database_base64", image}}.dump();
    };
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    // The cases fail at successive stages: the text, the file kind, Base64, the database header,
    // page integrity, and then schema contents such as foreign tables, a newer schema version,
    // triggers, views, extra indexes and wrong columns.
    const Case cases[] = {
        {"empty text", "", "invalid backup"},
        {"truncated file", payload.substr(0, payload.size() / 2), "invalid backup: the file is incomplete or damaged"},
        {"file of another kind", R"({"kind":"other","database_base64":"AAAA"})", "unsupported backup kind"},
        {"JSON without an image", R"({"kind":"vocab-db-backup"})", "invalid backup"},
        {"random bytes", random_bytes, "not valid Base64"},
        {"Base64 of random bytes", core::base64_encode(random_bytes), "file is not a database"},
        {"truncated image", wrap(core::base64_encode(core::base64_decode(good)->substr(0, 6000))), "damaged"},
        {"foreign schema", wrap(image_with({"CREATE TABLE notes (id INTEGER, body TEXT)"})), "table 'notes'"},
        {"newer schema", wrap(image_with({"UPDATE settings SET value = '5' WHERE key = 'schema_version'"})),
         "newer version of Lexiwell (schema 5"},
        {"trigger that deletes all words",
         wrap(image_with({"CREATE TRIGGER wipe AFTER INSERT ON reviews BEGIN DELETE FROM words; END"})),
         "trigger 'wipe'"},
        {"view", wrap(image_with({"CREATE VIEW v AS SELECT * FROM words"})), "view 'v'"},
        {"extra index", wrap(image_with({"CREATE INDEX idx_english ON words(english)"})), "index 'idx_english'"},
        {"table of the wrong shape",
         wrap(image_with({"DROP TABLE reviews", "CREATE TABLE reviews (word_id INTEGER PRIMARY KEY, algorithm TEXT)"})),
         "wrong shape: reviews"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows, the stored image and the automatic backup list are taken before each attempt; a
        // refused restore must leave all three unchanged, so it takes no automatic backup either.
        const auto before = snapshot(f.core->store());
        const auto stored = f.kv.read("vocab_db");
        const auto list = f.stored(core::kAutoBackupsKey);
        std::string message = error_of(f, "restoreBackup", json::array({c.text}));
        EXPECT_NE(message, "(no error)");
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_EQ(snapshot(f.core->store()), before);
        EXPECT_EQ(f.kv.read("vocab_db"), stored);
        EXPECT_EQ(f.stored(core::kAutoBackupsKey), list);
    }
}

TEST(Backups, automatic_backups_keep_seven_newest_first) {
    CoreFixture f;
    f.call("importCsv", json::array({"apple", "custom"}));
    // Each import runs one second after the previous one, from 08:00:00 to 08:00:07, and stores a
    // backup first; the eighth backup pushes out the oldest, the one from i = 0.
    for (int i = 0; i < 8; ++i) {
        core::process_clock().set_fixed(core::parse_iso_instant("2026-03-01T08:00:00Z").value() + i * 1000);
        f.call("importJson", json::array({json::array({{{"english", "w" + std::to_string(i)}}}).dump(), "custom"}));
    }
    json list = f.call("listAutoBackups")["backups"];
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0]["created_at"], "2026-03-01T08:00:07.000Z");
    EXPECT_EQ(list[6]["created_at"], "2026-03-01T08:00:01.000Z");
    EXPECT_EQ(list[0]["reason"], "before_json_import");
    EXPECT_EQ(list[0]["word_count"], 8);  // taken before the eighth word came in
    EXPECT_FALSE(list[0].contains("database_base64"));
    // The id starts with the creation time in milliseconds since the epoch, which for 08:00:07 UTC
    // that day is 1772352007000.
    EXPECT_TRUE(list[0]["id"].get<std::string>().starts_with("1772352007000-"));

    // Restoring one brings back its words and adds a "before_auto_restore" entry in front.
    json restored = f.call("restoreAutoBackup", json::array({list[6]["id"]}));
    // That backup was taken before w1 came in, so it holds apple and w0.
    EXPECT_EQ(restored["word_count"], 2);
    json after = f.call("listAutoBackups")["backups"];
    EXPECT_EQ(after[0]["reason"], "before_auto_restore");
    // Taken just before the restore, when apple and w0 to w7 made nine words.
    EXPECT_EQ(after[0]["word_count"], 9);
    EXPECT_EQ(error_of(f, "restoreAutoBackup", json::array({"no-such-id"})), "backup not found");

    // Deleting: an unknown id changes nothing, a known one goes.
    const auto stored = f.stored(core::kAutoBackupsKey);
    // An unknown id answers false and leaves the stored list text untouched.
    EXPECT_EQ(f.call("deleteAutoBackup", json::array({"no-such-id"})), false);
    EXPECT_EQ(f.stored(core::kAutoBackupsKey), stored);
    EXPECT_EQ(f.call("deleteAutoBackup", json::array({after[1]["id"]})), true);
    EXPECT_EQ(f.call("listAutoBackups")["backups"].size(), 6u);
}

// The list is changed entry by entry without reading the other images again; a list written in
// another layout, or changed behind the program's back, must still be read as it is stored.
TEST(Backups, the_automatic_backup_list_is_read_as_stored_whoever_wrote_it) {
    CoreFixture f;
    f.call("importCsv", json::array({"apple", "custom"}));
    f.call("importCsv", json::array({"pear", "custom"}));
    // Each import stores a backup first, so two imports leave two entries.
    json stored = json::parse(*f.stored(core::kAutoBackupsKey));
    ASSERT_EQ(stored.size(), 2u);

    // Laid out with indentation: the next backup keeps both entries whole, behind the new one.
    f.kv.write(core::kAutoBackupsKey, stored.dump(2));
    f.call("importCsv", json::array({"plum", "custom"}));
    json after = json::parse(*f.stored(core::kAutoBackupsKey));
    ASSERT_EQ(after.size(), 3u);
    // The new entry goes in front; the two reindented entries follow unchanged.
    EXPECT_EQ(after[1], stored[0]);
    EXPECT_EQ(after[2], stored[1]);

    // Changed outside without changing its length: the listing and a restore see the change.
    std::string text = *f.stored(core::kAutoBackupsKey);
    const std::string id = after[2]["id"];
    std::string changed_id = id;
    // Changing only the last character keeps the text the same length, and swapping 0 and 1
    // guarantees it differs.
    changed_id.back() = changed_id.back() == '0' ? '1' : '0';
    text.replace(text.find(id), id.size(), changed_id);
    f.kv.write(core::kAutoBackupsKey, text);
    json list = f.call("listAutoBackups")["backups"];
    EXPECT_EQ(list[2]["id"], changed_id);
    // The old id no longer appears in what is stored, so it is not found.
    EXPECT_EQ(error_of(f, "restoreAutoBackup", json::array({id})), "backup not found");
    EXPECT_EQ(f.call("restoreAutoBackup", json::array({changed_id}))["word_count"], after[2]["word_count"]);

    // Text that is not a list counts as an empty one, and the next backup starts it afresh.
    f.kv.write(core::kAutoBackupsKey, "[{\"id\": ");
    // Truncated JSON lists nothing.
    EXPECT_EQ(f.call("listAutoBackups")["backups"].size(), 0u);
    f.call("importCsv", json::array({"fig", "custom"}));
    // The next backup replaces the broken text with a list of one.
    EXPECT_EQ(json::parse(*f.stored(core::kAutoBackupsKey)).size(), 1u);
}

TEST(Backups, a_full_key_value_store_fails_the_import_before_it_adds_anything) {
    CoreFixture f;
    f.call("importCsv", json::array({"apple", "custom"}));
    // With writes failing, the backup that comes before the import cannot be stored, so the import
    // throws and pear is never added.
    f.kv.fail_writes(true);
    EXPECT_THROW(f.call("importCsv", json::array({"pear", "custom"})), std::exception);
    f.kv.fail_writes(false);
    EXPECT_EQ(f.core->store().query("SELECT english FROM words").size(), 1u);
}

TEST(Backups, reset_keeps_words_and_settings_and_empties_the_rest) {
    CoreFixture f;
    study_some(f);
    // A queue key that reset removes, and an unrelated key it must leave alone.
    f.kv.write("vocab_review_queue", "[1]");
    f.kv.write("theme_kept", "x");
    f.call("importCsv", json::array({"", "custom"}));  // adds nothing; its backup is still being stored
    ASSERT_EQ(f.call("resetData")["success"], true);
    auto& store = f.core->store();
    EXPECT_EQ(store.query("SELECT id FROM words").size(), 3u);
    for (const char* t : {"reviews", "review_log", "daily_stats", "spelling_errors"})
        EXPECT_TRUE(store.query(std::string("SELECT * FROM ") + t).empty()) << t;
    EXPECT_EQ(f.call("getFullSettings")["daily_new_words"], 33);
    // Reset removes the review queue and the automatic backup list but not unrelated keys.
    EXPECT_FALSE(f.kv.read("vocab_review_queue"));
    EXPECT_FALSE(f.stored(core::kAutoBackupsKey));
    EXPECT_TRUE(f.kv.read("theme_kept"));
    // With reviews emptied, all three words count as new again.
    EXPECT_EQ(f.call("newWords").size(), 3u);
}

TEST(Backups, damaged_stored_image_is_kept_aside_and_can_be_replaced) {
    CoreFixture seed;
    study_some(seed);
    seed.call("importCsv", json::array({"fig", "custom"}));  // a backup of the three words
    const std::string good = *seed.kv.read("vocab_db");
    const std::string backups = *seed.stored(core::kAutoBackupsKey);
    std::string flipped = *core::base64_decode(good);
    // Flips one byte at every 4096-byte offset after the first, leaving the start of the file
    // intact.
    for (size_t page = 4096; page < flipped.size(); page += 4096)
        flipped[page] = static_cast<char>(flipped[page] ^ 0x5a);
    struct Case {
        const char* name;
        std::string stored;
    };
    // Each stored text fails a different way: not Base64, not a database, damaged pages, a schema
    // too new, and a trigger.
    const Case cases[] = {
        {"not Base64", "@@@ not base64 @@@"},
        {"not a database", core::base64_encode(std::string(4096, 'x'))},
        {"malformed pages", core::base64_encode(flipped)},
        {"a newer schema", image_with({"UPDATE settings SET value = '5' WHERE key = 'schema_version'"})},
        {"a trigger", image_with({"CREATE TRIGGER wipe AFTER INSERT ON reviews BEGIN DELETE FROM words; END"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CoreFixture f;
        f.kv.write("vocab_db", c.stored);
        // The check of the image the program last wrote, which the damaged text no longer matches.
        f.kv.write(core::kImageCheckKey, core::image_check(image_with({})));
        // The seed's backups, so there is something to restore from.
        f.kv.write(core::kAutoBackupsKey, backups);
        json health = f.call("healthStatus");  // the program starts
        EXPECT_FALSE(health["ok"]);
        EXPECT_EQ(health["checks"][0]["status"], "error");
        EXPECT_FALSE(health["database"]["error"].get<std::string>().empty());
        json damage = f.call("storageDamage");  // what home shows
        EXPECT_EQ(damage["damaged"], true);
        EXPECT_EQ(damage["error"], health["database"]["error"]);
        EXPECT_EQ(damage["auto_backup_count"], json::parse(backups).size());
        // Opened without the damaged image, the program shows no words.
        EXPECT_EQ(f.call("words").size(), 0u);
        f.call("addWord", json::array({{{"english", "lost"}}}));  // never written over the stored image
        // The damaged text is never overwritten, and a copy of it is kept under kDamagedImageKey.
        EXPECT_EQ(*f.kv.read("vocab_db"), c.stored);
        EXPECT_EQ(*f.kv.read(core::kDamagedImageKey), c.stored);

        json list = f.call("listAutoBackups")["backups"];
        ASSERT_FALSE(list.empty());
        // The newest backup is the one the fig import took, holding three words; restoring it
        // clears the damage report.
        EXPECT_EQ(f.call("restoreAutoBackup", json::array({list[0]["id"]}))["word_count"], 3);
        EXPECT_TRUE(f.call("healthStatus")["ok"]);
        EXPECT_EQ(f.call("storageDamage")["damaged"], false);
        EXPECT_NE(*f.kv.read("vocab_db"), c.stored);
        // Once restored, the stored image is new but the damaged copy is still kept.
        EXPECT_EQ(*f.kv.read(core::kDamagedImageKey), c.stored);
    }
}

TEST(Backups, health_report_counts_and_checks) {
    CoreFixture f;
    json empty = f.call("healthStatus");
    // An empty database is still ok overall; its first check only warns.
    EXPECT_TRUE(empty["ok"]);
    EXPECT_EQ(empty["checks"][0],
              json({{"name", "本地数据库"}, {"status", "warn"}, {"message", "词库为空，请先导入词库"}}));
    EXPECT_EQ(empty["checks"][2]["message"], "ECdict 未命中或不可用");  // no built-in files here
    study_some(f);
    // Narrowing the study level to cet4 leaves two of the three words in scope.
    f.call("updateFullSettings", json::array({{{"study_level", "cet4"}}}));
    json h = f.call("healthStatus");
    EXPECT_EQ(h["database"]["word_count"], 2);  // the study scope only
    EXPECT_EQ(h["database"]["review_log_count"], 2);
    // One wrong word, from the misspelling of pear.
    EXPECT_EQ(h["database"]["wrong_count"], 1);
    EXPECT_EQ(h["checks"][1]["message"], "已有 2 条复习记录");
    // One automatic backup, taken before study_some's import.
    EXPECT_EQ(h["storage"]["auto_backup_count"], 1);
    EXPECT_EQ(h["storage"]["has_local_db"], true);
    EXPECT_EQ(h["settings"]["theme"], "dark");
}
