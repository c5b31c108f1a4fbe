/*
 * Tests the wrong-word features: logging quiz errors, the error analysis and its groups, advice,
 * and the stored review queue. The Book fixture writes words and reviews rows straight into the
 * database. It then drives each feature by command name through call(), checking both the returned
 * JSON and the rows or stored key that result. Errors logged through error() each get their own
 * fixed clock minute, so "newest first" orderings are predictable.
 */
#include "core/scheduling/wrong_words.h"
#include "core/base/row.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using core::json;
using testing_support::CoreFixture;

namespace {

// A small library written directly, and quiz errors logged a minute apart so that their
// order by time is fixed.
struct Book : CoreFixture {
    // Tables must exist before word() writes rows into words and reviews with raw SQL.
    Book() { core->ensureDb(); }

    // The Chinese meaning is derived from the English text. The id is read right after the words
    // insert, before the optional reviews insert, so it is the word's id. with_review false leaves
    // the word with no reviews row, so lapses cannot be counted for it.
    std::int64_t word(const std::string& english, bool with_review = true, std::int64_t lapses = 0) {
        auto& s = core->store();
        s.run("INSERT INTO words (english, chinese, level) VALUES (?, ?, 'cet4')", {english, english + "的释义"});
        std::int64_t id = s.last_insert_id();
        if (with_review) s.run("INSERT INTO reviews (word_id, algorithm, lapses) VALUES (?, 'fsrs', ?)", {id, lapses});
        return id;
    }

    // Fixes the clock at base_ms plus one minute per earlier error: the first error lands at
    // 07:00:00, the fourth at 07:03:00. The empty correct answer means the word is found by its id
    // alone.
    json error(std::int64_t id, const std::string& answer = "typo") {
        core::process_clock().set_fixed(base_ms + 60000 * logged++);
        return call("logQuizError", json::array({id, answer, ""}));
    }

    // A null result lets a test tell "no reviews row" apart from a row whose counts are zero.
    json review_row(std::int64_t id) {
        auto rows = core->store().query("SELECT lapses, leech_count FROM reviews WHERE word_id = ?", {id});
        return rows.empty() ? json() : rows[0];
    }

    std::vector<std::string> english_of(const json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["english"].get<std::string>());
        return out;
    }

    // All error times and queue timestamps in these tests are offsets from this instant.
    std::int64_t base_ms = *core::parse_iso_instant("2026-03-01T07:00:00Z");
    std::int64_t logged = 0;
};

// Returns null when no pattern has the key, so later indexing yields null rather than throwing.
json group(const json& analysis, const char* key) {
    for (const auto& g : analysis["patterns"])
        if (g["key"] == key) return g;
    return nullptr;
}

}  // namespace

TEST(WrongWords, log_quiz_error_resolves_the_word_and_counts_lapses) {
    Book b;
    // Apple starts with two lapses, so the single error below is its third.
    std::int64_t apple = b.word("apple", true, 2), pear = b.word("pear", false);

    // By the correct answer, trimmed and lower-cased, when no id is given.
    EXPECT_EQ(b.call("logQuizError", json::array({0, "aple", "  Apple "}))["success"], true);
    // The stored correct_word keeps the raw text with its spaces and capital; only the lookup is
    // normalised.
    auto row = b.core->store().query("SELECT word_id, user_input, correct_word, error_type FROM spelling_errors");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].dump(),
              json({{"word_id", apple}, {"user_input", "aple"}, {"correct_word", "  Apple "}, {"error_type", "quiz"}})
                  .dump());
    // The third lapse also counts towards the leech mark; earlier ones do not.
    EXPECT_EQ(b.review_row(apple).dump(), R"({"lapses":3,"leech_count":1})");

    // Unresolvable: nothing written.
    for (json args : {json::array({0, "x", "nosuchword"}), json::array()}) {
        // An unknown answer with id 0 and an empty argument list both fail before any row is
        // written.
        EXPECT_EQ(b.call("logQuizError", args)["success"], false) << args;
    }
    EXPECT_EQ(b.core->store().query("SELECT id FROM spelling_errors").size(), 1u);

    // A word without a reviews row keeps having none; an absent answer is stored as empty text.
    EXPECT_EQ(b.call("logQuizError", json::array({pear}))["success"], true);
    // Logging an error does not create a missing reviews row.
    EXPECT_TRUE(b.review_row(pear).is_null());
    EXPECT_EQ(
        b.core->store().query("SELECT user_input FROM spelling_errors WHERE word_id = ?", {pear})[0]["user_input"], "");
}

// Trace of the counts: lapses 1 and 2 leave leech_count at 0. The third lapse makes it 1 and the
// fourth makes it 2, so each lapse from the third on adds one.
TEST(WrongWords, lapses_below_three_leave_the_leech_count) {
    Book b;
    std::int64_t id = b.word("cat");
    b.error(id);
    EXPECT_EQ(b.review_row(id).dump(), R"({"lapses":1,"leech_count":0})");
    b.error(id);
    b.error(id);
    b.error(id);
    EXPECT_EQ(b.review_row(id).dump(), R"({"lapses":4,"leech_count":2})");
}

// Apple gets errors at 07:00, 07:01 and 07:02 and pear at 07:03. This makes pear the newest error
// and apple the most frequent.
TEST(WrongWords, analysis_groups_recent_frequent_and_stubborn) {
    Book b;
    std::int64_t apple = b.word("apple"), pear = b.word("pear");
    b.error(apple, "appel");
    b.error(apple);
    b.error(apple);
    b.error(pear, "peer");

    json a = b.call("errorAnalysis");
    EXPECT_EQ(a["profile"]["total_errors"], 4);
    EXPECT_EQ(a["profile"]["unique_wrong_words"], 2);
    EXPECT_EQ(a["profile"]["stubborn_count"], 2);
    EXPECT_EQ(a["profile"]["recent_errors"].size(), 4u);

    json recent = group(a, "recent"), frequent = group(a, "frequent"), stubborn = group(a, "stubborn");
    EXPECT_EQ(recent["name"], "近期错误");
    EXPECT_EQ(recent["count"], 4);
    // Recent lists every event, not every word, newest first.
    EXPECT_EQ(b.english_of(recent["words"]), (std::vector<std::string>{"pear", "apple", "apple", "apple"}));
    EXPECT_EQ(frequent["name"], "高频错误");
    // Frequent has one entry per word, ordered by error count (3 before 1).
    EXPECT_EQ(b.english_of(frequent["words"]), (std::vector<std::string>{"apple", "pear"}));
    EXPECT_EQ(frequent["words"][0]["error_count"], 3);
    EXPECT_EQ(frequent["words"][1]["error_count"], 1);
    // The frequent entry is the word's most recent event.
    EXPECT_EQ(frequent["words"][0]["user_input"], "typo");
    EXPECT_EQ(stubborn["name"], "顽固词");
    EXPECT_EQ(stubborn["count"], 2);  // every quiz error raised its word's lapses
    EXPECT_EQ(b.english_of(stubborn["words"]), (std::vector<std::string>{"apple", "pear"}));

    // The same events through getWrongWords, newest first, with the joined columns.
    json rows = b.call("wrongWords", json::array({2}));
    // The argument 2 keeps two rows: pear's error at 07:03 and apple's at 07:02. Each row carries
    // its word's total error count.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["english"], "pear");
    EXPECT_EQ(rows[0]["lapses"], 1);
    EXPECT_EQ(rows[0]["error_count"], 1);
    EXPECT_EQ(rows[1]["error_count"], 3);
}

TEST(WrongWords, errors_in_the_same_second_stay_newest_first_and_deleted_words_drop_out) {
    Book b;
    std::int64_t a = b.word("alpha"), g = b.word("gamma"), d = b.word("delta");
    // Calling the command directly skips error(), so all three errors share one clock instant.
    // Their order then comes from insertion alone.
    for (std::int64_t id : {a, g, d}) b.call("logQuizError", json::array({id, "x", ""}));  // one fixed instant
    // Among equal times, the later-logged error comes first.
    EXPECT_EQ(b.english_of(b.call("wrongWords")), (std::vector<std::string>{"delta", "gamma", "alpha"}));
    b.core->store().run("DELETE FROM words WHERE id = ?", {g});
    // The join to words drops errors of a deleted word instead of listing them without a word.
    EXPECT_EQ(b.english_of(b.call("wrongWords")), (std::vector<std::string>{"delta", "alpha"}));
}

TEST(WrongWords, frequent_ties_keep_recency_and_stubborn_needs_repeats_or_lapses) {
    Book b;
    // No reviews rows: lapses stay 0, so only repeated errors make a word stubborn.
    std::int64_t one = b.word("one", false), two = b.word("two", false), three = b.word("three", false);
    // Counts end as two:2, one:1, three:1. Three was logged after one, so the tie between them
    // goes to the more recent.
    b.error(two);
    b.error(one);
    b.error(two);
    b.error(three);
    json a = b.call("errorAnalysis");
    EXPECT_EQ(b.english_of(group(a, "frequent")["words"]), (std::vector<std::string>{"two", "three", "one"}));
    // With lapses at 0, only two reaches the repeat threshold for stubborn; one error is not
    // enough.
    EXPECT_EQ(b.english_of(group(a, "stubborn")["words"]), (std::vector<std::string>{"two"}));
}

TEST(WrongWords, advice_follows_the_focus_group) {
    struct Case {
        const char* name;
        std::vector<int> errors;  // index of the word (0: with reviews row, 1: without) per error
        const char* focus_kind;
        const char* focus_title;
        const char* message;
        int review_size;
    };
    // With no errors the focus falls back to recent and no steps are given. A single error on the
    // word without reviews is frequent but not stubborn. Two errors plus a lapse make the first
    // word stubborn, which takes precedence.
    const Case cases[] = {
        {"empty", {}, "recent", "先复习近期错题", "目前没有错题，保持现在的学习节奏。", 0},
        {"frequent only", {1}, "frequent", "先处理高频错题", "高频错题比较集中，建议先复习前1个。", 1},
        {"stubborn", {0, 0, 1}, "stubborn", "先处理顽固词", "有1个顽固词，今天建议先慢速处理，别急着刷量。", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Book b;
        std::int64_t ids[] = {b.word("stubborn"), b.word("loose", false)};
        for (int i : c.errors) b.error(ids[i]);
        json advice = b.call("wrongWordsAdvice");
        const json& s = advice["summary"];
        EXPECT_EQ(s["focus_kind"], c.focus_kind);
        EXPECT_EQ(s["focus_title"], c.focus_title);
        EXPECT_EQ(s["message"], c.message);
        // total_errors counts events, not distinct words.
        EXPECT_EQ(s["total_errors"], c.errors.size());
        if (c.errors.empty()) {
            EXPECT_TRUE(advice["steps"].empty());
            EXPECT_TRUE(advice["focus_words"].empty());
            continue;
        }
        const json& steps = advice["steps"];
        // The three steps are: open the first focus word's detail page, a review step limited to
        // the focus group's size, then the quiz page.
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[0]["href"],
                  "/word-detail?id=" + std::to_string(advice["focus_words"][0]["word_id"].get<int>()));
        EXPECT_EQ(steps[1].dump(), json({{"key", "review"},
                                         {"title", "专项复习"},
                                         {"desc", std::string(c.focus_title) + "，建议本轮控制在" +
                                                      std::to_string(c.review_size) + "个词以内。"},
                                         {"action", c.focus_kind},
                                         {"limit", c.review_size}})
                                       .dump());
        EXPECT_EQ(steps[2]["href"], "/quiz");
    }
}

// Each error raises a lapse on both words, so both are stubborn. Apple, with three errors, leads
// the focus list.
TEST(WrongWords, advice_for_the_example_book) {
    Book b;
    std::int64_t apple = b.word("apple"), pear = b.word("pear");
    for (std::int64_t id : {apple, apple, apple, pear}) b.error(id);
    json advice = b.call("wrongWordsAdvice");
    EXPECT_EQ(advice["summary"]["message"], "有2个顽固词，今天建议先慢速处理，别急着刷量。");
    EXPECT_EQ(advice["steps"][0]["href"], "/word-detail?id=" + std::to_string(apple));
    EXPECT_EQ(advice["steps"][1]["limit"], 2);
    EXPECT_EQ(advice["focus_words"].size(), 2u);
}

TEST(WrongWords, review_queue_from_a_group) {
    Book b;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 12; ++i) ids.push_back(b.word("w" + std::to_string(i)));
    // 40 events cycling through the 12 words: the newest 30 name every word.
    for (int e = 0; e < 40; ++e) b.error(ids[e % 12]);

    // Events 10 to 39 are the newest 30, and together they name every word. The queue keeps each
    // word once, ordered by its latest error: event 39 gives word 3, event 38 word 2, and so on
    // down to event 28 giving word 4.
    json r = b.call("createWrongWordsReviewQueue", json::array({"recent", 30}));
    EXPECT_EQ(r["success"], true);
    EXPECT_EQ(r["count"], 12);
    std::vector<std::int64_t> expected;  // most recent error first: event 39 is word 3
    for (int k = 0; k < 12; ++k) expected.push_back(ids[(39 - k) % 12]);
    EXPECT_EQ(r["queue"]["ids"].get<std::vector<std::int64_t>>(), expected);
    EXPECT_EQ(r["queue"]["type"], "wrong_words:recent");
    EXPECT_EQ(r["queue"]["title"], "近期错题专项复习");
    // The queue time is the clock fixed for the 40th error, 39 minutes after base_ms.
    EXPECT_EQ(r["queue"]["created_at"], "2026-03-01T07:39:00.000Z");
    ASSERT_EQ(r["words"].size(), 12u);
    EXPECT_EQ(r["words"][0]["id"], expected[0]);
    // The stored copy under kReviewQueueKey matches the returned queue exactly.
    EXPECT_EQ(json::parse(*b.kv.read(core::kReviewQueueKey)), r["queue"]);

    struct Case {
        json args;
        const char* type;
        const char* title;
        int count;
    };
    // A limit of 5 cuts frequent to five words. Stubborn with no limit returns all 12, since every
    // word has lapses. An unknown group name falls back to recent. With no arguments at all,
    // recent returns all 12 words.
    const Case cases[] = {
        {json::array({"frequent", 5}), "wrong_words:frequent", "高频错题专项复习", 5},
        {json::array({"stubborn"}), "wrong_words:stubborn", "顽固词专项复习", 12},
        {json::array({"nonsense", 3}), "wrong_words:recent", "近期错题专项复习", 3},
        {json::array(), "wrong_words:recent", "近期错题专项复习", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        json q = b.call("createWrongWordsReviewQueue", c.args);
        EXPECT_EQ(q["queue"]["type"], c.type);
        EXPECT_EQ(q["queue"]["title"], c.title);
        EXPECT_EQ(q["count"], c.count);
    }
}

// With no errors logged the stubborn group is empty. The command then reports failure and deletes
// any previously stored queue rather than keeping it.
TEST(WrongWords, empty_queue_removes_the_stored_one) {
    Book b;
    b.kv.write(core::kReviewQueueKey, R"({"ids":[1]})");
    json r = b.call("createWrongWordsReviewQueue", json::array({"stubborn", 30}));
    EXPECT_EQ(r["success"], false);
    EXPECT_EQ(r["count"], 0);
    EXPECT_TRUE(r["words"].empty());
    EXPECT_FALSE(b.kv.read(core::kReviewQueueKey));
}

TEST(WrongWords, stored_queue_reading) {
    Book b;
    std::int64_t x = b.word("x"), y = b.word("y"), z = b.word("z");
    struct Case {
        std::string stored;
        bool has_queue;
        std::vector<std::string> words;
        bool key_kept;
    };
    const std::string ids = "[" + std::to_string(z) + "," + std::to_string(x) + "," + std::to_string(y) + "]";
    // Stored text that fails to parse, has empty or non-array ids, or is not an object gives no
    // queue and leaves the key alone. A valid queue returns its words in stored id order (z, x,
    // y). A queue whose ids all name missing words is still returned, but with no words, and its
    // key is removed.
    const Case cases[] = {
        {"not json {", false, {}, true},
        {R"({"ids":[]})", false, {}, true},
        {R"({"ids":"1,2"})", false, {}, true},
        {"[1,2]", false, {}, true},
        {R"({"type":"wrong_words:recent","ids":)" + ids + "}", true, {"z", "x", "y"}, true},
        {R"({"ids":[999,998]})", true, {}, false},  // every queued word deleted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        b.kv.write(core::kReviewQueueKey, c.stored);
        json r = b.call("getReviewQueue");
        EXPECT_EQ(!r["queue"].is_null(), c.has_queue);
        EXPECT_EQ(b.english_of(r["words"]), c.words);
        EXPECT_EQ(b.kv.read(core::kReviewQueueKey).has_value(), c.key_kept);
    }
    // clearReviewQueue reports success and removes the stored key.
    EXPECT_EQ(b.call("clearReviewQueue")["success"], true);
    EXPECT_FALSE(b.kv.read(core::kReviewQueueKey));
}

TEST(WrongWords, words_by_ids_keeps_the_list_order) {
    Book b;
    std::int64_t a = b.word("a"), c = b.word("c", false);
    b.core->store().run("UPDATE reviews SET phase = 'review', lapses = 2 WHERE word_id = ?", {a});
    // Only two rows come back, c then a, from a list mixing real ids with zero, text, a numeric
    // string, an unknown id, a fraction and null. Rows follow the list order, not id order.
    json rows = core::rec::to_json(
        core::wordsByIds(b.core->store(), json::array({c, 0, "x", std::to_string(a), 4242, a, 1.5, nullptr})));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["english"], "c");
    EXPECT_TRUE(rows[0]["phase"].is_null());  // no reviews row
    EXPECT_EQ(rows[1]["english"], "a");
    EXPECT_EQ(rows[1]["phase"], "review");
    EXPECT_EQ(rows[1]["lapses"], 2);
    // Lists with no usable id, and input that is not an array, both give no rows.
    EXPECT_TRUE(core::wordsByIds(b.core->store(), json::array({0, "", "zero"})).empty());
    // A string holding digits is not accepted in place of an array of ids.
    EXPECT_TRUE(core::wordsByIds(b.core->store(), json("1")).empty());
}
