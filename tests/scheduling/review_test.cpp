/*
 * Checks the answering operations end to end on a fixture database. Library builds the schema,
 * inserts words with or without a reviews row, and reads back reviews, review_log and daily_stats.
 * Tests call named operations with JSON argument arrays and compare both the returned JSON and the
 * stored rows. The instant passed to Library fixes the clock, and ScopedTz sets the local zone.
 * Covered are a single answer, undo restoring the tables exactly, switching schedulers, suspension
 * and resume, bad input, the due queue's time rules and order, algorithm choice and assignment,
 * the day key, unknown stored phases and the log row format.
 */
#include "core/scheduling/review.h"
#include "core/scheduling/due.h"
#include "core/scheduling/review_types.h"
#include "core/store/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

using core::json;
using testing_support::CoreFixture;

namespace {

// A small library: `n` words of a level, each with a new `reviews` row of an algorithm.
struct Library : CoreFixture {
    // Each library fixes the clock at now and builds the schema before any insert.
    explicit Library(const char* now = "2026-03-01T07:00:00Z") : CoreFixture(now) { core->ensureDb(); }

    // Inserts a word and, unless with_review_row is false, a fresh reviews row for the algorithm.
    // frequency_rank is 1000 minus the word's length, so "apple" ranks 995. In a fresh library the
    // returned ids run 1, 2, 3 in insertion order, and several tests use them directly.
    std::int64_t add(const std::string& english, const std::string& algorithm = "fsrs",
                     const std::string& level = "cet4", bool with_review_row = true) {
        auto& s = core->store();
        s.run("INSERT INTO words (english, chinese, level, frequency_rank) VALUES (?, '释义', ?, ?)",
              {english, level, static_cast<std::int64_t>(1000 - english.size())});
        std::int64_t id = s.last_insert_id();
        if (with_review_row) s.run("INSERT INTO reviews (word_id, algorithm) VALUES (?, ?)", {id, algorithm});
        return id;
    }
    void add_many(int n, const std::string& prefix, const std::string& level = "cet4") {
        // All n inserts share one transaction, committed only after the loop.
        core::Store::Transaction tx(core->store());
        for (int i = 0; i < n; ++i) add(prefix + std::to_string(i), "fsrs", level);
        tx.commit();
    }
    // Makes a word due: reviewed once, next review at `when`.
    void make_due(std::int64_t id, const std::string& when, const std::string& phase = "review", int blocked = 0) {
        // total_reviews 1 makes the word no longer new, and blocked is bound as an integer column
        // value.
        core->store().run(
            "UPDATE reviews SET total_reviews = 1, next_review = ?, phase = ?, is_blocked = ? WHERE word_id = ?",
            {when, phase, static_cast<std::int64_t>(blocked), id});
    }
    // Today's counters, keyed by the process clock's day key; an empty object when nothing was
    // counted, so tests can check empty().
    json day() {
        auto rows = core->store().query("SELECT * FROM daily_stats WHERE date = ?", {core::process_clock().day_key()});
        return rows.empty() ? json::object() : rows[0];
    }
    // The highest id is the newest log row; at least one row must exist.
    json last_log() { return core->store().query("SELECT * FROM review_log ORDER BY id DESC LIMIT 1")[0]; }
    json review_row(std::int64_t id) { return core->store().query("SELECT * FROM reviews WHERE word_id = ?", {id})[0]; }
    size_t count_phase(const json& queue, const std::string& phase) {
        size_t n = 0;
        // Each entry whose phase matches adds 1 to the count.
        for (const auto& e : queue) n += e["phase"] == phase;
        return n;
    }
};

}  // namespace

TEST(Review, one_review_writes_three_rows_and_saves_once) {
    Library lib;
    // A first familiar FSRS answer gives the scheduler test's numbers: interval 1, fm 82,
    // stability 1.5171 stored in factor and fm in ease_factor.
    auto id = lib.add("apple");
    // The journal counter shows the whole answer was saved with exactly one append.
    int before = lib.kv.journal_appends();
    json r = lib.call("advancedReview", json::array({id, "familiar"}));
    EXPECT_EQ(lib.kv.journal_appends(), before + 1);
    EXPECT_EQ(r.begin().key(), "success");
    EXPECT_EQ(r["next_interval"], 1);
    EXPECT_EQ(r["fm"], 82);
    auto row = lib.review_row(id);
    EXPECT_EQ(row["next_review"], "2026-03-02");
    EXPECT_EQ(row["last_reviewed"], "2026-03-01");
    EXPECT_EQ(row["factor"], 1.5171);
    EXPECT_EQ(row["ease_factor"], 82.0);
    EXPECT_EQ(row["repetitions"], 1);
    // A second review the same day counts again but is not new.
    lib.call("advancedReview", json::array({id, "forget"}));
    EXPECT_EQ(lib.day()["reviewed"], 2);
    EXPECT_EQ(lib.day()["new_words"], 1);
    // The forget answer records its lapse on the row.
    EXPECT_EQ(lib.review_row(id)["lapses"], 1);
}

TEST(Review, review_operation_outcomes) {
    Library lib;
    auto fsrs = lib.add("apple", "fsrs");
    // Grade 5 on an FSRS word; exact equality means any extra key in the answer fails.
    json outcome = lib.call("review", json::array({fsrs, 5}));
    EXPECT_EQ(outcome, json({{"next_interval", 1}, {"ease_factor", 95}, {"next_review", "2026-03-02"}}));
    // A word without a reviews row goes through the default algorithm and gets its row.
    auto bare = lib.add("pear", "fsrs", "cet4", false);
    json via_default = lib.call("review", json::array({bare, 4}));
    EXPECT_EQ(via_default["next_interval"], 1);
    // The default algorithm is fsrs here, so the created row carries it.
    EXPECT_EQ(lib.review_row(bare)["algorithm"], "fsrs");
    // ... and answers the learn screen's full record.
    EXPECT_EQ(via_default["success"], true);
    EXPECT_TRUE(via_default.contains("phase") && via_default.contains("stability"));
}

TEST(Review, undo_leaves_the_tables_exactly_as_before) {
    // Snapshot of the three tables an answer touches, each ordered by its first column so
    // comparisons are deterministic.
    auto tables = [](Library& lib) {
        json t = json::object();
        for (const char* table : {"reviews", "review_log", "daily_stats"})
            t[table] = lib.core->store().query(std::string("SELECT * FROM ") + table + " ORDER BY 1");
        return t;
    };
    struct Case {
        const char* key;
        const char* algorithm;
        bool with_row;
        bool reviewed_before;  // one answer already recorded today
        json answer;
    };
    // Rows cover each answering operation on both schedulers. One row has no reviews row, so undo
    // must remove the row the answer created. Others have an earlier answer that day, so undo must
    // restore the daily_stats counts rather than drop that row.
    const Case cases[] = {
        {"advancedReview", "fsrs", true, false, "forget"},
        {"advancedReview", "mms", true, true, "familiar"},
        {"advancedReview", "fsrs", false, false, "mastered"},
        {"review", "mms", true, true, 0},
        {"review", "fsrs", true, false, 5},
        {"mmsReview", "mms", true, true, "uncertain"},
        {"mmsReview", "fsrs", true, true, "well_familiar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.algorithm + " " + c.answer.dump());
        Library lib;
        auto id = lib.add("apple", c.algorithm, "cet4", c.with_row);
        auto other = lib.add("pear", c.algorithm);
        if (c.reviewed_before) lib.call("advancedReview", json::array({other, "familiar"}));
        const json before = tables(lib);
        lib.call(c.key, json::array({id, c.answer}));
        // An ASSERT ends the whole test, not only this case, if the answer changed nothing.
        ASSERT_NE(tables(lib), before);
        EXPECT_EQ(lib.call("undoLastReview"), json({{"success", true}, {"word_id", id}}));
        EXPECT_EQ(tables(lib), before);
        // Only the last answer can be taken back, once.
        EXPECT_THROW(lib.call("undoLastReview"), std::exception);
        EXPECT_EQ(tables(lib), before);
    }
}

TEST(Review, undo_refuses_a_changed_row_and_keeps_other_counts_of_the_day) {
    Library lib;
    EXPECT_THROW(lib.call("undoLastReview"), std::exception);  // nothing answered yet
    auto id = lib.add("apple", "mms");
    // Once setWordAlgorithm has changed the answered row, undo throws with a message containing
    // the expected text and leaves the row as it is.
    lib.call("advancedReview", json::array({id, "familiar"}));
    lib.call("setWordAlgorithm", json::array({id, "fsrs"}));
    const json row = lib.review_row(id);
    try {
        lib.call("undoLastReview");
        ADD_FAILURE() << "undo of a changed row";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("无法撤销"), std::string::npos);
    }
    EXPECT_EQ(lib.review_row(id), row);

    // Counters that something else added to the day after the answer stay.
    auto pear = lib.add("pear", "mms");
    lib.call("advancedReview", json::array({pear, "familiar"}));
    // Raises xp_gained after the answer; undo must take one from reviewed and keep this increase.
    lib.core->store().run("UPDATE daily_stats SET xp_gained = xp_gained + 7");
    const json day = lib.day();
    lib.call("undoLastReview");
    EXPECT_EQ(lib.day()["reviewed"], day["reviewed"].get<int>() - 1);
    EXPECT_EQ(lib.day()["xp_gained"], day["xp_gained"]);
}

TEST(Review, switching_schedulers_keeps_dates_readable) {
    // A huge FSRS stability read as the MMS factor, and an MMS row read by FSRS.
    struct Case {
        const char* from;
        const char* to;
        double factor;
    };
    // Each row is made long-reviewed, with interval 400 and an old next_review, before its
    // scheduler is switched.
    for (const Case& c : {Case{"fsrs", "mms", 36500}, Case{"fsrs", "mms", 1e12}, Case{"mms", "fsrs", 3}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to + " " + std::to_string(c.factor));
        Library lib;
        auto id = lib.add("apple", c.from);
        lib.core->store().run(
            "UPDATE reviews SET total_reviews = 5, phase = 'review', factor = ?, fm = 8, interval_days = 400, "
            "next_review = '2026-02-01', last_reviewed = '2025-01-01' WHERE word_id = ?",
            {c.factor, id});
        lib.call("setWordAlgorithm", json::array({id, c.to}));
        json r = lib.call("advancedReview", json::array({id, "well_familiar"}));
        // The new interval stays within kMaxIntervalDays. next_review keeps a four-digit year,
        // with its first '-' at index 4. Since both texts share one date format, comparing them as
        // strings matches date order.
        EXPECT_LE(r["interval_days"].get<std::int64_t>(), core::kMaxIntervalDays);
        const std::string next = lib.review_row(id)["next_review"];
        EXPECT_EQ(next.find('-'), 4u) << next;
        EXPECT_LE(next, "2126-03-02") << next;
    }
}

TEST(Review, blocked_or_suspended_word_can_be_resumed) {
    Library lib;
    auto id = lib.add("apple", "mms");
    // Four lapses in the learning phase suspend the word, as in the review phase.
    lib.core->store().run("UPDATE reviews SET total_reviews = 3, phase = 'learning', lapses = 3 WHERE word_id = ?",
                          {id});
    json r = lib.call("mmsReview", json::array({id, "forget"}));
    EXPECT_EQ(r["phase"], "suspended");
    EXPECT_EQ(r["should_suspend"], true);
    EXPECT_EQ(lib.review_row(id)["phase"], "suspended");
    EXPECT_EQ(lib.review_row(id)["is_blocked"], 1);

    // Resuming clears the block, sets lapses to 0, puts the word in review and makes it due at
    // once. A word without a reviews row cannot be resumed.
    EXPECT_EQ(lib.call("resumeWord", json::array({id})), json({{"success", true}}));
    const json row = lib.review_row(id);
    EXPECT_EQ(row["is_blocked"], 0);
    EXPECT_EQ(row["lapses"], 0);
    EXPECT_EQ(row["phase"], "review");
    bool due = false;
    for (const auto& e : lib.call("due")) due = due || e["id"] == id;
    EXPECT_TRUE(due);
    EXPECT_THROW(lib.call("resumeWord", json::array({lib.add("pear", "mms", "cet4", false)})), std::exception);
}

TEST(Review, bad_input_writes_nothing_or_falls_back) {
    Library lib;
    try {
        // An unknown id throws before anything is written: no reviews row, no log row and no daily
        // counters.
        lib.call("mmsReview", json::array({999, "familiar"}));
        ADD_FAILURE() << "expected word not found";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "word not found");
    }
    EXPECT_TRUE(lib.core->store().query("SELECT * FROM reviews").empty());
    EXPECT_TRUE(lib.core->store().query("SELECT * FROM review_log").empty());
    EXPECT_TRUE(lib.day().empty());
    // Unknown answers fall back: familiar for FSRS, uncertain for MMS.
    auto f = lib.add("a1", "fsrs");
    EXPECT_EQ(lib.call("advancedReview", json::array({f, "???"}))["response_category"], "familiar");
    auto m = lib.add("a2", "mms");
    EXPECT_EQ(lib.call("advancedReview", json::array({m, "???"}))["response_category"], "uncertain");
    auto g = lib.add("a3", "fsrs");
    // "seven" is not a grade, so it reads as familiar, and a first familiar FSRS answer gives 1
    // day.
    EXPECT_EQ(lib.call("review", json::array({g, "seven"}))["next_interval"], 1);
}

TEST(Review, fsrs_word_reaching_ten_lapses_is_blocked) {
    Library lib;
    auto id = lib.add("apple");
    // Nine lapses plus this forget make ten, the suspension threshold in the FSRS scheduler test,
    // so the row is blocked.
    lib.core->store().run("UPDATE reviews SET lapses = 9, total_reviews = 5, factor = 2 WHERE word_id = ?", {id});
    json r = lib.call("advancedReview", json::array({id, "forget"}));
    EXPECT_EQ(r["should_suspend"], true);
    EXPECT_EQ(lib.review_row(id)["is_blocked"], 1);
}

TEST(Review, word_reset_by_migration_counts_as_new_once_more) {
    Library lib;
    auto id = lib.add("apple");
    // A row set back to phase new with factor 0 counts as a new word for the day again, while
    // total_reviews goes on from 4 to 5.
    lib.core->store().run("UPDATE reviews SET total_reviews = 4, phase = 'new', factor = 0 WHERE word_id = ?", {id});
    lib.call("advancedReview", json::array({id, "familiar"}));
    EXPECT_EQ(lib.day()["new_words"], 1);
    EXPECT_EQ(lib.review_row(id)["total_reviews"], 5);
}

TEST(DueQueue, due_condition_in_local_time) {
    testing_support::ScopedTz tz("Asia/Shanghai");
    // 2026-03-01T17:30Z is 2026-03-02 01:30 local; the day key is still 2026-03-01.
    Library lib("2026-03-01T17:30:00Z");
    struct Case {
        const char* next_review;
        const char* phase;
        int blocked;
        bool due;
    };
    const Case cases[] = {
        {"2026-03-02", "review", 0, true},           // local date: due from local midnight
        {"2026-03-02 01:30", "learning", 0, true},   // this very minute
        {"2026-03-02 01:31", "learning", 0, false},  // one minute ahead
        {"2026-03-03", "review", 0, false},         {"2026-01-01", "mastered", 0, false},
        {"2026-01-01", "suspended", 0, false},      {"2026-01-01", "review", 1, false},
    };
    for (const auto& c : cases) {
        // Each case gets a unique english text, so ids follow case order 1 to 7, which the check
        // below relies on.
        auto id = lib.add(std::string("w") + c.next_review + c.phase + std::to_string(c.blocked));
        lib.make_due(id, c.next_review, c.phase, c.blocked);
    }
    // No new words are drawn, so each queue entry is there by the due condition alone.
    core::setSetting(lib.core->store(), "daily_new_words", "0");
    json queue = lib.call("due");
    for (size_t i = 0; i < std::size(cases); ++i) {
        bool found = false;
        for (const auto& e : queue) found = found || e["id"] == static_cast<std::int64_t>(i + 1);
        EXPECT_EQ(found, cases[i].due) << cases[i].next_review << " " << cases[i].phase;
    }
}

TEST(DueQueue, order_by_word_sort_and_scope) {
    struct Case {
        const char* sort;
        std::vector<std::string> expected;
    };
    // The default and unknown sort values order by next review and then id, english orders
    // alphabetically, and import_time puts the newest first. The study level cet4 leaves out
    // damson, id 4, even though it is due earliest.
    const Case cases[] = {
        {"default", {"cherry", "apple", "banana"}},  // by next review, then id
        {"english", {"apple", "banana", "cherry"}},
        {"import_time", {"cherry", "banana", "apple"}},
        {"zzz", {"cherry", "apple", "banana"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        Library lib;
        auto a = lib.add("apple"), b = lib.add("banana"), ch = lib.add("cherry");
        lib.add("damson", "fsrs", "gre");
        lib.make_due(a, "2026-02-20");
        lib.make_due(b, "2026-02-25");
        lib.make_due(ch, "2026-02-10");
        lib.make_due(4, "2026-02-01");
        core::setSetting(lib.core->store(), "word_sort", c.sort);
        core::setSetting(lib.core->store(), "study_level", "cet4");
        std::vector<std::string> got;
        for (const auto& e : lib.call("due")) got.push_back(e["english"]);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(DueQueue, entries_carry_review_columns_and_new_word_fields) {
    Library lib;
    auto due = lib.add("apple");
    lib.make_due(due, "2026-02-28");
    lib.add("pear", "mms", "cet4", false);
    // The new word without a reviews row comes after the due word, with phase new, an empty
    // algorithm and total_reviews 0. Due entries carry their review columns.
    json queue = lib.call("due");
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["english"], "apple");
    EXPECT_EQ(queue[0]["word_id"], due);
    EXPECT_EQ(queue[0]["next_review"], "2026-02-28");
    EXPECT_EQ(queue[1]["phase"], "new");
    EXPECT_EQ(queue[1]["algorithm"], "");
    EXPECT_EQ(queue[1]["total_reviews"], 0);
}

TEST(Algorithms, choice_assignment_and_comparison) {
    Library lib;
    EXPECT_EQ(lib.call("getAlgorithm")["algorithm"], "fsrs");
    // Only the exact text fsrs keeps FSRS; every other value stores mms under both
    // default_algorithm and algorithm.
    for (const auto& [given, stored] : std::vector<std::pair<std::string, std::string>>{
             {"fsrs", "fsrs"}, {"FSRS", "mms"}, {"anything", "mms"}, {"mms", "mms"}}) {
        EXPECT_EQ(lib.call("setAlgorithm", json::array({given}))["algorithm"], stored);
        EXPECT_EQ(core::getSetting(lib.core->store(), "default_algorithm"), stored);
        EXPECT_EQ(core::getSetting(lib.core->store(), "algorithm"), stored);
    }
    // Both schedulers, fsrs first, even without words; mms without the FSRS figures.
    EXPECT_EQ(lib.call("compareAlgorithms"),
              json::parse(R"({"fsrs":{"total":0,"avg_reviews":0,"avg_interval_days":0,"avg_stability":0,
                  "avg_difficulty":0},"mms":{"total":0,"avg_reviews":0,"avg_interval_days":0}})"));

    // Eight unreviewed words with ids 1 to 8, of which only those with an even index get a reviews
    // row, then a reviewed word with id 9.
    for (int i = 0; i < 8; ++i) lib.add("w" + std::to_string(i), "fsrs", "cet4", i % 2 == 0);
    auto reviewed = lib.add("old", "fsrs");
    lib.make_due(reviewed, "2026-02-01");
    // Assigning 3 gives fsrs to 3 of the 8 and mms to the other 5. The query returns a row for all
    // 8 words, so words without a row gain one.
    EXPECT_EQ(lib.call("abTestAssign", json::array({3})), json({{"mms", 5}, {"fsrs", 3}}));
    std::vector<std::string> got;
    for (auto& r : lib.core->store().query("SELECT algorithm FROM reviews WHERE word_id <= 8 ORDER BY word_id"))
        got.push_back(r["algorithm"]);
    EXPECT_EQ(got, (std::vector<std::string>{"mms", "mms", "mms", "fsrs", "fsrs", "fsrs", "mms", "mms"}));
    EXPECT_EQ(lib.review_row(reviewed)["algorithm"], "fsrs");  // reviewed words are left alone

    EXPECT_EQ(lib.call("setWordAlgorithm", json::array({1, "fsrs"})),
              json({{"word_id", 1}, {"algorithm", "fsrs"}, {"success", true}}));
    EXPECT_EQ(lib.call("getWordAlgorithm", json::array({1}))["algorithm"], "fsrs");
    EXPECT_EQ(lib.call("getWordAlgorithm", json::array({777}))["algorithm"], "mms");  // the default now
    // The batch sets ids 1 to 3 to mms, which undoes the fsrs just set on id 1; a null list
    // changes nothing.
    EXPECT_EQ(lib.call("setWordAlgorithmBatch", json::array({json::array({1, 2, 3}), "mms"})),
              json({{"count", 3}, {"algorithm", "mms"}}));
    EXPECT_EQ(lib.call("setWordAlgorithmBatch", json::array({nullptr, "mms"}))["count"], 0);
    json cmp = lib.call("compareAlgorithms");
    // After that, ids 1, 2, 3, 7 and 8 use mms, and ids 4, 5, 6 and the reviewed word 9 use fsrs.
    EXPECT_EQ(cmp["mms"]["total"], 5);
    EXPECT_EQ(cmp["fsrs"]["total"], 4);
}

TEST(Review, day_key_rolls_over_at_utc_midnight) {
    testing_support::ScopedTz tz("Asia/Shanghai");
    // 07:59 local on 2 March is still 1 March in UTC; 08:00 local is 2 March.
    for (const auto& [now, day] : std::vector<std::pair<const char*, const char*>>{
             {"2026-03-01T23:59:00Z", "2026-03-01"}, {"2026-03-02T00:00:00Z", "2026-03-02"}}) {
        Library lib(now);
        auto id = lib.add("apple");
        lib.call("advancedReview", json::array({id, "familiar"}));
        // last_reviewed and the daily_stats date both take the UTC date of the instant, not the
        // local one.
        EXPECT_EQ(lib.review_row(id)["last_reviewed"], day);
        EXPECT_EQ(lib.core->store().query("SELECT date FROM daily_stats")[0]["date"], day);
        // An FSRS interval of one day lands on the UTC day after, which at 07:59 local is the
        // review's own local date: the word is due again at once.
        EXPECT_EQ(lib.review_row(id)["next_review"], core::add_days(day, 1));
    }
}

TEST(Review, stored_phase_without_a_known_value) {
    // No phase (NULL or empty) is a new word to the learn screen's MMS path and to the FSRS
    // recording; the review screens' MMS path and an unknown text take the review step.
    struct Case {
        core::SqlValue phase;
        const char* learn_phase;   // advancedReview "uncertain" on an MMS word with fm 5
        const char* review_phase;  // mmsReview "uncertain" on the same word
        std::int64_t fsrs_new;     // new_words after an FSRS review of a reviewed word
    };
    const Case cases[] = {
        {nullptr, "learning", "review", 1},
        {std::string(""), "learning", "review", 1},
        {std::string("paused"), "review", "review", 0},
        {std::string("new"), "learning", "learning", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::holds_alternative<std::string>(c.phase) ? std::get<std::string>(c.phase) : "NULL");
        Library lib;
        auto learn = lib.add("a", "mms"), review = lib.add("b", "mms"), fsrs = lib.add("c", "fsrs");
        // All three words get the same review count and fm 5, so only the stored phase differs
        // between cases.
        for (auto id : {learn, review, fsrs})
            lib.core->store().run("UPDATE reviews SET total_reviews = 2, fm = 5, phase = ? WHERE word_id = ?",
                                  {c.phase, id});
        EXPECT_EQ(lib.call("advancedReview", json::array({learn, "uncertain"}))["phase"], c.learn_phase);
        EXPECT_EQ(lib.call("mmsReview", json::array({review, "uncertain"}))["phase"], c.review_phase);
        lib.call("advancedReview", json::array({fsrs, "familiar"}));
        // A value of 1 means the FSRS answer counted the word as new for the day.
        EXPECT_EQ(lib.day()["new_words"], c.fsrs_new);
    }
}

TEST(Review, log_rows_record_the_answer_on_one_scale) {
    // Every answering screen's answer and the row it logs: the screen's own quality code, the
    // rating on the 1-4 scale, the scheduler that took it and the answer time when sent.
    struct Case {
        const char* key;
        const char* algorithm;  // of the word's row
        json answer;
        json answer_ms;  // null: not sent
        std::int64_t quality;
        std::int64_t rating;
    };
    // On an MMS word, the review operation logs the grade itself as quality, with ratings 0 and 1
    // to 1, 2 and 3 to 2, 4 to 3, and 5 to 4. A non-grade counts as familiar, with quality 2 and
    // rating 3, and grade 5 on an FSRS word logs quality 3.
    const Case cases[] = {
        {"review", "mms", 0, nullptr, 0, 1},
        {"review", "mms", 1, 1200, 1, 1},
        {"review", "mms", 2, nullptr, 2, 2},
        {"review", "mms", 3, nullptr, 3, 2},
        {"review", "mms", 4, nullptr, 4, 3},
        {"review", "mms", 5, 800, 5, 4},
        {"review", "mms", "x", nullptr, 2, 3},  // not a grade: familiar
        {"review", "fsrs", 5, nullptr, 3, 4},
        {"mmsReview", "mms", "forget", nullptr, 0, 1},
        {"mmsReview", "mms", "sticking", nullptr, 2, 1},  // the step reads it as forget
        {"mmsReview", "mms", "uncertain", 3000, 1, 2},
        {"mmsReview", "mms", "well_familiar", nullptr, 3, 4},
        {"mmsReview", "mms", "unwanted", nullptr, 2, 4},  // retires the word as mastered does
        {"mmsReview", "fsrs", "familiar", nullptr, 2, 3},
        {"advancedReview", "fsrs", "forget", 650, 0, 1},
        {"advancedReview", "fsrs", "mastered", nullptr, 3, 4},
        {"advancedReview", "mms", "familiar", nullptr, 2, 3},
    };
    testing_support::ScopedTz tz("Asia/Shanghai");
    Library lib;
    std::set<std::string> uids;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.algorithm + " " + c.answer.dump());
        const auto id = lib.add("word" + std::to_string(n++), c.algorithm);
        json args = json::array({id, c.answer});
        // answer_ms is passed as a third argument only when sent, so a null expectation also
        // checks that the log leaves it null.
        if (!c.answer_ms.is_null()) args.push_back(c.answer_ms);
        lib.call(c.key, args);
        json log = lib.last_log();
        EXPECT_EQ(log["word_id"], id);
        EXPECT_EQ(log["quality"], c.quality);
        EXPECT_EQ(log["rating"], c.rating);
        EXPECT_EQ(log["algorithm"], c.algorithm);
        EXPECT_EQ(log["answer_ms"], c.answer_ms);
        EXPECT_EQ(log["source"], "screen");
        EXPECT_EQ(log["reviewed_ms"], 1772348400000);          // the fixed clock
        EXPECT_EQ(log["reviewed_at"], "2026-03-01 15:00:00");  // the same instant, local
        const std::string uid = log["uid"];
        char id_hex[9];
        // The row id as eight zero-padded lowercase hex digits; id 10 gives 0000000a.
        std::snprintf(id_hex, sizeof id_hex, "%08llx", static_cast<unsigned long long>(log["id"].get<std::int64_t>()));
        EXPECT_EQ(uid.size(), 32u);
        // The uid is 32 lowercase hex characters ending in the row id, and the set checks that
        // every log row got a distinct one.
        EXPECT_EQ(uid.substr(24), id_hex);
        EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos);
        uids.insert(uid);
    }
    EXPECT_EQ(uids.size(), std::size(cases));
}
