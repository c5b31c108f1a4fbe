/*
 * Checks that the bridge's invoke endpoint answers each word list exactly as the same columns read
 * straight from the store, wrapped in an ok/result envelope. The helper invoke posts a key and
 * argument list through handle and parses the JSON body. by_id sorts rows so that a difference in
 * row order between the bridge and the raw query does not fail the comparison. A second test
 * checks that a record result and an unknown-key error keep the envelope shape.
 */
#include "shell/bridge.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using core::json;

namespace {

// Every call goes through handle as a POST with a {key, args} body, and a 200 with
// application/json is expected even for handler errors, which arrive inside the envelope rather
// than as an HTTP status.
json invoke(shell::Bridge& bridge, const std::string& key, const json& args) {
    shell::Response r = bridge.handle("POST", "/api/invoke", json{{"key", key}, {"args", args}}.dump());
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "application/json");
    return json::parse(r.body);
}

// Takes the rows by value and sorts them ascending on id, so two lists with the same rows in
// different orders compare equal.
json by_id(json rows) {
    std::sort(rows.begin(), rows.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
    return rows;
}

}  // namespace

TEST(Bridge, word_lists_answer_the_records_they_answered_before) {
    testing_support::CoreFixture f;
    // Passes nullptr where the asset server test passes the embedded asset table.
    shell::Bridge bridge(*f.core, f.kv, nullptr);
    // The schema must exist before rows are inserted straight into words and reviews below.
    f.core->ensureDb();
    auto& store = f.core->store();
    // Strings that stress JSON output: quotes and backslashes, control characters, a four-byte
    // emoji, bytes that are not valid UTF-8, and the empty string.
    const char* const english[] = {
        "plain", "quote \" and \\ backslash", "tab\tnew\nline\x01", "emoji 😀", "bad \xff\xc3", ""};
    for (const char* e : english)
        store.run("INSERT INTO words (english, chinese, level) VALUES (?, ?, 'cet4')", {std::string(e), "中文"});
    // A frequency rank at the largest signed 64-bit value must come through the bridge without
    // loss.
    store.run("INSERT INTO words (english, level, frequency_rank) VALUES ('big', 'gre', 9223372036854775807)");
    // Words 1 and 2 have zero total reviews and word 3 has four, so newWords keeps 1 and 2, drops
    // 3, and keeps the four unreviewed words through r.word_id IS NULL.
    store.run("INSERT INTO reviews (word_id, algorithm, ease_factor, total_reviews) VALUES (1, 'fsrs', 0.1, 0)");
    store.run("INSERT INTO reviews (word_id, algorithm, ease_factor, total_reviews) VALUES (2, 'mms', -2.5, 0)");
    store.run("INSERT INTO reviews (word_id, algorithm, ease_factor, total_reviews) VALUES (3, 'fsrs', 3.0, 4)");

    // Each list against the same columns read straight from the tables, dumped into the envelope.
    struct Case {
        const char* key;
        json args;
        const char* sql;
    };
    // With only seven rows inserted, both words argument lists must return every row of the
    // unfiltered query, and the last case expects a search with no match to give an empty list.
    const Case cases[] = {
        {"words",
         {"", "", 1, "english", 9999},
         "SELECT w.id, w.english, w.chinese, w.phonetic, w.part_of_speech, w.example_en, w.example_cn, w.level, "
         "w.tags, "
         "w.notes, w.frequency_rank, r.is_learned, r.interval_days, r.total_reviews, r.is_blocked, r.phase "
         "FROM words w LEFT JOIN reviews r ON w.id = r.word_id"},
        {"words",
         {"", "", 1, "default", 50},
         "SELECT w.id, w.english, w.chinese, w.phonetic, w.part_of_speech, w.example_en, w.example_cn, w.level, "
         "w.tags, "
         "w.notes, w.frequency_rank, r.is_learned, r.interval_days, r.total_reviews, r.is_blocked, r.phase "
         "FROM words w LEFT JOIN reviews r ON w.id = r.word_id"},
        {"wordsAll", json::array(),
         "SELECT w.id, w.english, w.chinese, w.phonetic, w.part_of_speech, w.example_en, w.example_cn, w.level, "
         "w.tags, "
         "w.notes, w.frequency_rank, COALESCE(r.total_reviews, 0) as total_reviews, r.is_learned, "
         "r.is_blocked, r.phase FROM words w LEFT JOIN reviews r ON w.id = r.word_id"},
        {"newWords", json::array(),
         "SELECT w.id, w.english, w.chinese, w.phonetic, w.part_of_speech, w.example_en, w.example_cn, w.level, "
         "w.tags, "
         "w.notes, w.frequency_rank, COALESCE(r.total_reviews, 0) as total_reviews, COALESCE(r.algorithm, '') "
         "as algorithm FROM words w LEFT JOIN reviews r ON w.id = r.word_id WHERE (r.word_id IS NULL OR "
         "r.total_reviews = 0)"},
        {"words", {"no such word"}, "SELECT 1 WHERE 0"},
    };
    for (const auto& c : cases) {
        json rows = json::array();
        for (auto& row : store.query(c.sql)) rows.push_back(std::move(row));
        json before = json::object();
        before["ok"] = true;
        before["result"] = std::move(rows);
        // Round-tripping through dump with error_handler_t::replace turns the invalid bytes into
        // replacement characters, so the bad-bytes row matches what the bridge sends.
        before = json::parse(before.dump(-1, ' ', false, json::error_handler_t::replace));

        json now = invoke(bridge, c.key, c.args);
        ASSERT_TRUE(now["result"].is_array()) << c.key << " " << now.dump();
        // The envelope's first key must be ok.
        EXPECT_EQ(now.begin().key(), "ok") << c.key;
        // Both sides are sorted by id before the whole envelopes are compared.
        now["result"] = by_id(now["result"]);
        before["result"] = by_id(before["result"]);
        EXPECT_EQ(now, before) << c.key << " " << c.args.dump();
    }
    // A search for "emoji" must return the row with its four-byte character intact.
    EXPECT_EQ(invoke(bridge, "words", {"emoji"})["result"][0]["english"], "emoji 😀");
    // A search for "bad" must return each of the two invalid bytes replaced by the UTF-8
    // replacement character.
    EXPECT_EQ(invoke(bridge, "words", {"bad"})["result"][0]["english"], "bad \xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Bridge, answers_that_are_records_and_errors_keep_their_envelope) {
    testing_support::CoreFixture f;
    shell::Bridge bridge(*f.core, f.kv, nullptr);
    // A record result: getSettings answers an object under result, with ok true.
    json settings = invoke(bridge, "getSettings", json::array());
    EXPECT_EQ(settings["ok"], true);
    EXPECT_TRUE(settings["result"].is_object());
    // An unknown key gives ok false and an error text with no result field, still as a 200 checked
    // inside invoke.
    EXPECT_EQ(invoke(bridge, "noSuchKey", json::array()),
              json({{"ok", false}, {"error", "no local handler for noSuchKey"}}));
}
