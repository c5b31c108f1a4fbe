// The change journal: what an answered write leaves in storage, what a failed one leaves in
// memory, the image rewritten in the background and at exit, and the database after a kill.

#include "core/app/composition.h"
#include "core/base/base64.h"
#include "core/store/kv_store.h"
#include "core/store/store.h"
#include "shell/assets.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using core::json;
using testing_support::CoreFixture;

namespace {

// Builds the argument list these tests pass to addWord: one object holding the given english and a
// fixed chinese text.
json word(const std::string& english) { return json::array({{{"english", english}, {"chinese", "词"}}}); }

// The SQL must name its count column c; a COUNT(*) query always yields one row, so index 0 exists.
std::int64_t count(core::Store& s, const std::string& sql) { return s.query(sql)[0]["c"].get<std::int64_t>(); }

// A folder for a kv.sqlite3 of one test, removed afterwards.
struct TempDir {
    TempDir() {
        // The process id and a per-process counter keep the folders apart across parallel test
        // processes and across several TempDirs in one test.
        path = std::filesystem::temp_directory_path() /
               ("lexiwell-journal-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Clears anything left by an earlier run that happened to get the same pid and counter.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
    // Shared by every TempDir in the process and bumped once per construction.
    static inline int counter = 0;
};

// One header line plus rows bulkword0, bulkword1 and so on. It is called with 1200 rows for the
// case that counts as a large import.
std::string large_csv(int rows) {
    std::string csv = "english,chinese\n";
    for (int i = 0; i < rows; ++i) csv += "bulkword" + std::to_string(i) + ",词\n";
    return csv;
}

}  // namespace

// After the first image is written, each answered write only appends a journal entry, and a fresh
// Store over the same storage gets every change back by replaying those entries.
TEST(Journal, reopening_replays_the_changes_written_since_the_image) {
    CoreFixture f("2026-03-01T07:00:00Z", nullptr, core::CoreOptions{false});
    // Reading the settings is enough to leave an image in storage; the next line dereferences it.
    f.call("getSettings");
    const std::string image = *f.kv.read("vocab_db");
    f.call("addWord", word("apple"));
    f.call("updateFullSettings", json::array({{{"theme", "dark"}}}));
    EXPECT_EQ(*f.kv.read("vocab_db"), image);  // only the journal was written
    EXPECT_EQ(f.kv.read_journal().size(), 2u);

    // A second Store over the same storage: opening it reads the image and then replays both
    // journal entries on top.
    core::Store reopened(f.kv, core::process_clock());
    reopened.open();
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) AS c FROM words WHERE english = 'apple'"), 1);
    EXPECT_EQ(reopened.query("SELECT value FROM settings WHERE key = 'theme'")[0]["value"], "dark");
    EXPECT_TRUE(reopened.validate()["ok"].get<bool>());
}

TEST(Journal, every_image_is_written_with_its_check) {
    CoreFixture f("2026-03-01T07:00:00Z", nullptr, core::CoreOptions{false});
    // Compares the stored check with image_check of whatever image is stored now, so any image
    // written without a matching check fails it.
    auto matches = [&] { return f.kv.read(core::kImageCheckKey) == core::image_check(*f.kv.read("vocab_db")); };
    f.call("getSettings");  // the first image
    EXPECT_TRUE(matches());
    f.call("addWord", word("apple"));
    // As in the exit test further down, the first field is how many journal entries call for a
    // rewrite. With 1 and the last field at one millisecond, the pending apple entry is folded
    // into a new image almost at once.
    f.core->set_image_policy({1, 1 << 20, std::chrono::milliseconds(1)});  // rewritten in the background
    f.stored("vocab_db");
    // Polls for up to 200 × 5 ms = 1 s for the background rewrite to empty the journal.
    for (int i = 0; i < 200 && !f.kv.read_journal().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(f.kv.read_journal().empty());
    EXPECT_TRUE(matches());
    // The payload of a fresh backup goes straight back into restoreBackup, so the restore writes
    // an image over an identical library.
    f.call("restoreBackup", json::array({f.call("backupData")["payload"]}));  // a restore writes its image
    EXPECT_TRUE(matches());
}

TEST(Journal, a_list_import_is_saved_as_an_image_and_later_answers_journal_on_top_of_it) {
    CoreFixture f("2026-03-01T07:00:00Z", &shell::embedded_assets(), core::CoreOptions{false});
    f.call("addWord", word("apple"));
    // Needs the embedded assets for cet4.json. The count it reports is checked below against the
    // reopened table.
    const auto imported = f.call("importWords", json::array({"cet4.json"}))["count"].get<std::int64_t>();
    ASSERT_GT(imported, 1000);
    EXPECT_TRUE(f.kv.read_journal().empty());  // the image holds the list and what came before
    f.call("addWord", word("zzzpear"));
    f.call("advancedReview", json::array({2, "familiar"}));
    EXPECT_EQ(f.kv.read_journal().size(), 2u);

    core::Store reopened(f.kv, core::process_clock());
    reopened.open();
    auto& store = f.core->store();
    // Whole tables, ids included, must match between the replayed store and the live one, so
    // replay reproduces the rows and not only their number.
    for (const char* sql : {"SELECT * FROM words ORDER BY id", "SELECT * FROM reviews ORDER BY word_id",
                            "SELECT * FROM review_log ORDER BY id"})
        EXPECT_EQ(reopened.query(sql), store.query(sql)) << sql;
    // The imported list plus apple and zzzpear.
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) AS c FROM words"), imported + 2);
}

// For each kind of write: while storage writes fail, the call throws and the tables in memory keep
// their rows and contents. Reads and word lookups still answer. Once writes work again, the same
// call is applied exactly once.
TEST(Journal, a_write_that_cannot_be_saved_is_undone_and_reads_go_on) {
    struct Case {
        const char* name;
        const char* key;
        json args;
        const char* changed_table;
    };
    const Case cases[] = {
        {"new word", "addWord", word("pear"), "words"},
        {"review", "advancedReview", json::array({1, "familiar"}), "review_log"},
        {"settings", "updateFullSettings", json::array({{{"theme", "dark"}}}), "settings"},
        // Large imports are saved as a whole image, not change by change.
        {"word list", "importWords", json::array({"cet4.json"}), "words"},
        {"large CSV", "importCsv", json::array({large_csv(1200)}), "words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no case sees rows left by another.
        CoreFixture f("2026-03-01T07:00:00Z", &shell::embedded_assets(), core::CoreOptions{false});
        // In a fresh fixture apple becomes word 1, the id that the review case reviews and that
        // wordDetail reads below.
        f.call("addWord", word("apple"));
        auto& store = f.core->store();
        const std::string table = std::string("SELECT COUNT(*) AS c FROM ") + c.changed_table;
        const auto rows_before = count(store, table);
        const auto dump_before = store.query("SELECT * FROM " + std::string(c.changed_table));
        // Captured on its own because a review changes the reviews table as well as review_log.
        const auto review_before = store.query("SELECT * FROM reviews");

        f.kv.fail_writes(true);
        EXPECT_THROW(f.call(c.key, c.args), std::exception);
        EXPECT_EQ(count(store, table), rows_before);
        EXPECT_EQ(store.query("SELECT * FROM " + std::string(c.changed_table)), dump_before);
        EXPECT_EQ(store.query("SELECT * FROM reviews"), review_before);
        EXPECT_NO_THROW(f.call("getSettings"));  // reads keep working meanwhile
        EXPECT_EQ(f.call("wordDetail", json::array({1}))["english"], "apple");

        // The retry is applied once, in memory and in storage.
        f.kv.fail_writes(false);
        // The retry. Comparing the reopened store with the live one shows storage and memory
        // agree, so the write did not land twice in either.
        f.call(c.key, c.args);
        core::Store reopened(f.kv, core::process_clock());
        reopened.open();
        EXPECT_EQ(reopened.query("SELECT * FROM " + std::string(c.changed_table)),
                  store.query("SELECT * FROM " + std::string(c.changed_table)));
        if (std::string(c.key) == "addWord") {
            EXPECT_EQ(count(reopened, "SELECT COUNT(*) AS c FROM words WHERE english = 'pear'"), 1);
        }
    }
}

TEST(Journal, a_stored_copy_that_cannot_be_opened_is_set_aside_and_a_restore_clears_its_journal) {
    // A library of one word whose image is sound and whose journal holds one more word.
    core::MemoryKvStore source;
    std::string good_image;
    {
        // Builds the source library: persist stores an image holding only 'kept', and flush then
        // puts 'journalled' into the journal alone.
        core::Store s(source, core::process_clock());
        s.open();
        s.run("INSERT INTO words (english) VALUES ('kept')");
        s.persist();
        good_image = *source.read("vocab_db");
        s.run("INSERT INTO words (english) VALUES ('journalled')");
        s.flush();
    }
    const auto journal = source.read_journal();
    ASSERT_EQ(journal.size(), 1u);
    struct Case {
        const char* name;
        std::string image;
        std::string changes;
    };
    // The first case pairs a real journal entry with an image of 4096 'x' bytes that is no
    // database. The second pairs a sound image with a journal entry that is not a changeset.
    const Case cases[] = {
        {"damaged image", core::base64_encode(std::string(4096, 'x')), journal[0].second},
        {"changes that cannot be applied", good_image, std::string("\x12\x34 not a changeset")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core::MemoryKvStore kv;
        kv.write("vocab_db", c.image);
        kv.append_journal(c.changes);
        core::Store s(kv, core::process_clock());
        s.open();
        EXPECT_FALSE(s.damage().empty());
        // The stored text that could not be opened is copied aside byte for byte under
        // kDamagedImageKey.
        EXPECT_EQ(*kv.read(core::kDamagedImageKey), c.image);
        s.run("INSERT INTO words (english) VALUES ('stand-in')");
        s.flush();  // nothing of the stand-in reaches storage
        // While the store is damaged, writes stay in memory: the stored image and the single
        // journal entry are left as they were.
        EXPECT_EQ(*kv.read("vocab_db"), c.image);
        EXPECT_EQ(kv.read_journal().size(), 1u);

        // Restoring a sound image clears the damage and the journal. Reopening therefore yields
        // only 'kept': in the first case the journalled word is gone with the journal.
        s.replaceImage(good_image);  // the restore
        EXPECT_TRUE(s.damage().empty());
        EXPECT_TRUE(kv.read_journal().empty());
        core::Store reopened(kv, core::process_clock());
        reopened.open();
        EXPECT_TRUE(reopened.damage().empty());
        EXPECT_EQ(reopened.query("SELECT group_concat(english) AS e FROM words")[0]["e"], "kept");
    }
}

TEST(Journal, image_is_rewritten_in_the_background_and_at_exit) {
    CoreFixture f("2026-03-01T07:00:00Z", nullptr, core::CoreOptions{false});
    // The entry threshold is 3 and the time limit is an hour, so any rewrite during this test is
    // set off by the entry count.
    f.core->set_image_policy({3, 1 << 30, std::chrono::hours(1)});
    f.call("getSettings");
    // The number of image writes so far, including the first image; the loop waits for it to grow.
    const int images = f.kv.write_count("vocab_db");
    for (const char* w : {"a1", "a2", "a3", "a4"}) f.call("addWord", word(w));
    // Polls for up to 200 × 10 ms = 2 s.
    for (int i = 0; i < 200 && f.kv.write_count("vocab_db") == images; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(f.kv.write_count("vocab_db"), images);  // three entries were enough

    f.call("addWord", word("a5"));
    // Destroying the core writes a last image holding a5 and empties the journal, as the next
    // check shows.
    f.core.reset();  // exit
    EXPECT_TRUE(f.kv.read_journal().empty());
    // The image alone is the whole library.
    core::MemoryKvStore only_image;
    only_image.write("vocab_db", *f.kv.read("vocab_db"));
    core::Store reopened(only_image, core::process_clock());
    reopened.open();
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) AS c FROM words WHERE english LIKE 'a_'"), 5);
}

TEST(Journal, image_shrinks_when_the_library_does) {
    core::MemoryKvStore kv;
    core::Store store(kv, core::process_clock());
    store.open();
    {
        // One transaction for all 4000 inserts.
        core::Store::Transaction tx(store);
        for (int i = 0; i < 4000; ++i)
            store.run("INSERT INTO words (english, chinese, notes) VALUES (?, ?, ?)",
                      {"w" + std::to_string(i), std::string("词"), std::string(300, 'n')});
        tx.commit();
    }
    store.persist();
    const size_t full = kv.read("vocab_db")->size();
    // Keeps ids 1 to 200, the first 200 inserted into a fresh table.
    store.run("DELETE FROM words WHERE id > 200");
    store.flush();
    // The deletion is flushed to the journal first, then a new image is written from the shrunken
    // database.
    store.persist();
    EXPECT_LT(kv.read("vocab_db")->size(), full / 4);
    EXPECT_EQ(count(store, "SELECT COUNT(*) AS c FROM words"), 200);
}

TEST(Journal, sixteen_writers_at_once_lose_no_answered_write) {
    TempDir dir;
    {
        core::SqliteKvStore kv(dir.path / "kv.sqlite3");
        auto c = core::make_core(kv, core::process_clock(), nullptr, core::CoreOptions{false});
        // A threshold of 8 entries and a 5 ms limit keep image rewrites running while the writers
        // are still adding words.
        c->set_image_policy({8, 1 << 30, std::chrono::milliseconds(5)});
        std::vector<std::thread> writers;
        for (int t = 0; t < 16; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < 10; ++i)
                    c->call("addWord", word("t" + std::to_string(t) + "w" + std::to_string(i)));
            });
        // After the joins the core is destroyed at the end of the block, and only then is the file
        // opened again.
        for (auto& w : writers) w.join();
    }
    core::SqliteKvStore kv(dir.path / "kv.sqlite3");
    core::Store store(kv, core::process_clock());
    store.open();
    // 16 writers × 10 words = 160.
    EXPECT_EQ(count(store, "SELECT COUNT(*) AS c FROM words"), 160);
}

// Kills a writing process at random moments, also while it writes the image or replays the
// journal at opening, and checks after each kill that the database opens, validates and holds
// every write that had been answered. LEXIWELL_KILL_ROUNDS sets the number of kills and
// LEXIWELL_KILL_MAX_MS the longest a writer lives.
TEST(Journal, killed_writer_keeps_every_answered_write) {
    // Rows in each large CSV import. An import counts as present only when all of them are there.
    constexpr int kBulkRows = 1000;
    int rounds = 25;
    // A value that does not parse gives 0 from atoi, which is raised to 1.
    if (const char* env = std::getenv("LEXIWELL_KILL_ROUNDS")) rounds = std::max(1, std::atoi(env));
    int max_ms = 150;
    if (const char* env = std::getenv("LEXIWELL_KILL_MAX_MS")) max_ms = std::max(1, std::atoi(env));
    TempDir dir;
    const auto file = dir.path / "kv.sqlite3";
    // A fresh seed each run, so kills fall at different moments from run to run.
    std::mt19937 rng(std::random_device{}());
    // Collected over all rounds, because every round reuses the same file: a write answered in an
    // earlier round must still be there after later kills.
    std::set<int> answered;
    int killed_before_first_answer = 0;
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        // The child writes each index to the pipe once its call has returned, so what the parent
        // reads after the kill is exactly the set of answered writes.
        ASSERT_EQ(::pipe(fds), 0);
        // Odd rounds let the journal grow so the next opening has much to replay; even rounds
        // rewrite the image every few writes.
        const core::Core::ImagePolicy policy = round % 2
                                                   ? core::Core::ImagePolicy{1 << 20, 1 << 30, std::chrono::hours(1)}
                                                   : core::Core::ImagePolicy{4, 1 << 30, std::chrono::milliseconds(2)};
        // The child never returns from its loop: it ends only by the kill or by _exit.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            core::SqliteKvStore kv(file);
            auto c = core::make_core(kv, core::process_clock(), nullptr, core::CoreOptions{false});
            c->set_image_policy(policy);
            // Starting at round × 100000 keeps each round's words distinct from earlier rounds, as
            // long as a round makes fewer than 100000 writes.
            for (int i = round * 100000;; ++i) {
                // Now and then an import large enough to be saved as a whole image.
                if (i % 40 == 39) {
                    std::string csv = "english,chinese\n";
                    for (int j = 0; j < kBulkRows; ++j)
                        csv += "b" + std::to_string(i) + "x" + std::to_string(j) + ",词\n";
                    c->call("importCsv", json::array({csv}));
                } else {
                    c->call("addWord", word("k" + std::to_string(i)));
                }
                // Reported only after the call has returned. If the pipe write fails, the child
                // leaves without running destructors.
                if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
            }
        }
        ::close(fds[1]);
        // A random wait of 0 to max_ms milliseconds, drawn in microseconds.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, max_ms * 1000)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        int i = 0, n = 0;
        while (::read(fds[0], &i, sizeof i) == sizeof i) answered.insert(i), ++n;
        ::close(fds[0]);
        if (n == 0) ++killed_before_first_answer;

        // Opening after a kill may replay a journal or meet an image cut off while it was being
        // written. It must neither throw nor fail validation.
        core::SqliteKvStore kv(file);
        core::Store store(kv, core::process_clock());
        ASSERT_NO_THROW(store.open()) << "round " << round;
        ASSERT_TRUE(store.validate()["ok"].get<bool>()) << "round " << round;
        std::set<int> present;
        std::map<int, int> bulk_rows;
        for (auto& row : store.query("SELECT english FROM words WHERE english LIKE 'k%' OR english LIKE 'b%'")) {
            const std::string english = row["english"].get<std::string>();
            if (english[0] == 'k')
                present.insert(std::stoi(english.substr(1)));
            else
                ++bulk_rows[std::stoi(english.substr(1, english.find('x') - 1))];
        }
        // Every import present in the database has all of its rows, never only part of them.
        for (const auto& [i, rows] : bulk_rows) ASSERT_EQ(rows, kBulkRows) << "import " << i << " is partly there";
        for (int a : answered) {
            // The same test as in the child separates answered imports from answered single words.
            if (a % 40 == 39) {
                ASSERT_TRUE(bulk_rows.count(a)) << "answered import " << a << " lost in round " << round;
            } else {
                ASSERT_TRUE(present.count(a)) << "answered write k" << a << " lost in round " << round;
            }
        }
    }
    // Stored as properties of the test in gtest's report.
    RecordProperty("kills", rounds);
    RecordProperty("answered_writes", static_cast<int>(answered.size()));
    const auto bulk_imports = std::count_if(answered.begin(), answered.end(), [](int a) { return a % 40 == 39; });
    std::printf(
        "kills: %d, answered writes checked: %zu (of them imports saved as an image: %td), kills before "
        "the first answer: %d\n",
        rounds, answered.size(), bulk_imports, killed_before_first_answer);
}
