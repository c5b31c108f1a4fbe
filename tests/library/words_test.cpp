/*
 * Tests the single-word operations: adding a word, deleting one word, several words or a whole
 * level, importing free text, finding a word's family, and the detail view. Most checks go through
 * `call` and then read the words and reviews tables directly. text_tokens, family_stem,
 * note_family_words and wordFamily are also called as plain functions, with a NoteLookup that
 * counts its calls, returns a note or throws. SmallLibrary seeds six words through addWord, then
 * sets ranks and review state by SQL.
 */
#include "core/library/words.h"
#include "core/store/settings.h"
#include "library_support.h"

#include <gtest/gtest.h>

using core::json;
using library_testing::LibraryFixture;
using V = std::vector<std::string>;

namespace {

// A small library: ids 1..6 in this order, two of them reviewed, one mastered.
struct SmallLibrary : LibraryFixture {
    // Ids follow the order of the adds, because the fixture starts with an empty library.
    SmallLibrary() {
        add("cherry", "cet4", "樱桃");       // 1
        add("Apple", "gre", "苹果");         // 2
        add("banana", "cet4", "香蕉");       // 3
        add("date", "ielts", "枣");          // 4
        add("elderberry", "gre", "接骨木");  // 5
        add("fig", "custom", "无花果");      // 6
        auto& s = store();
        s.run("UPDATE words SET frequency_rank = ? WHERE id = ?", {std::int64_t{500}, std::int64_t{3}});
        s.run("UPDATE words SET frequency_rank = ? WHERE id = ?", {std::int64_t{20}, std::int64_t{5}});
        // cherry (id 1) is learned after 3 reviews; date (id 4) has one review.
        s.run("UPDATE reviews SET total_reviews = 3, interval_days = 9, is_learned = 1 WHERE word_id = 1");
        s.run("UPDATE reviews SET total_reviews = 1, interval_days = 2 WHERE word_id = 4");
        s.run("DELETE FROM reviews WHERE word_id = 6");  // as after a reset: no reviews row
    }
};

}  // namespace

TEST(Words, add_word_stores_as_passed_with_its_reviews_row) {
    LibraryFixture f;
    json r = f.call("addWord", json::array({{{"english", "Apple"}, {"chinese", "苹果"}}}));
    EXPECT_EQ(r.dump(), R"({"id":1,"success":true})");
    // Stored as given, with no trimming or case change, and a repeat gets a new id.
    EXPECT_EQ(f.call("addWord", json::array({{{"english", "Apple"}}}))["id"], 2);  // no duplicate test

    auto rows = f.store().query("SELECT english, chinese, phonetic, level, frequency_rank FROM words ORDER BY id");
    EXPECT_EQ(rows[0].dump(),
              R"({"english":"Apple","chinese":"苹果","phonetic":"","level":"custom","frequency_rank":999999})");
    // Both rows start on fsrs with no reviews.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews WHERE algorithm = 'fsrs' AND total_reviews = 0"), 2);

    // Once default_algorithm is "mms", new reviews rows use it.
    core::setSetting(f.store(), "default_algorithm", "mms");
    f.add("  spaced ", "cet6");
    EXPECT_EQ(f.store()
                  .query("SELECT r.algorithm, w.english, w.level FROM words w JOIN reviews r ON r.word_id = w.id "
                         "WHERE w.id = 3")[0]
                  .dump(),
              R"({"algorithm":"mms","english":"  spaced ","level":"cet6"})");

    // Without a headword the database refuses the row.
    EXPECT_THROW(f.call("addWord", json::array({{{"chinese", "无"}}})), std::exception);
    // The refused call leaves no row behind.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM words"), 3);
}

TEST(Words, deletes) {
    SmallLibrary f;
    // Gives Apple (id 2) a history row, which outlives the word.
    f.store().run("INSERT INTO review_log (word_id, quality) VALUES (2, 3)");

    EXPECT_EQ(f.call("deleteWord", json::array({2})).dump(), R"({"success":true})");
    // Deleting an id that is already gone still reports success.
    EXPECT_EQ(f.call("deleteWord", json::array({2})).dump(), R"({"success":true})");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews WHERE word_id = 2"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM review_log WHERE word_id = 2"), 1);  // history stays
    // The orphaned history row raises no validation warning.
    EXPECT_TRUE(f.call("databaseMeta")["validation"]["warnings"].empty());

    // The count is 2 although only id 5 exists, so it counts the ids passed, not the rows removed.
    EXPECT_EQ(f.call("bulkDelete", json::array({json::array({5, 999999})})).dump(), R"({"success":true,"count":2})");
    EXPECT_EQ(f.call("bulkDelete", json::array({json::array()})).dump(), R"({"success":true,"count":0})");
    // An argument that is not an array counts 0.
    EXPECT_EQ(f.call("bulkDelete", json::array({"not a list"})).dump(), R"({"success":true,"count":0})");
    EXPECT_EQ(LibraryFixture::words_of(f.call("wordsAll")), (V{"cherry", "banana", "date", "fig"}));

    EXPECT_EQ(f.call("deleteLevel", json::array({"cet4"})).dump(), R"({"success":true,"count":2,"level":"cet4"})");
    // Levels match case-sensitively: "CET4" finds nothing, and this result carries no level key.
    EXPECT_EQ(f.call("deleteLevel", json::array({"CET4"})).dump(), R"({"success":true,"count":0})");
    // cherry's and banana's reviews rows went with their words.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews"), 1);  // date's; fig has none
    EXPECT_EQ(LibraryFixture::words_of(f.call("wordsAll")), (V{"date", "fig"}));
}

TEST(Words, import_text) {
    // Tokens are lower-cased and repeats dropped. Apostrophes stay inside a word, while hyphens
    // split.
    EXPECT_EQ(core::text_tokens("The cat's hat. THE HAT!"), (V{"the", "cat's", "hat"}));
    // Tokens with digits, single letters and bare apostrophes are dropped.
    EXPECT_EQ(core::text_tokens("well-known x2y a I 42 ''"), (V{"well", "known"}));
    EXPECT_EQ(core::text_tokens("naïve café"), (V{"na", "ve", "caf"}));  // only ASCII letters
    EXPECT_TRUE(core::text_tokens("I a , 9").empty());

    LibraryFixture f;
    f.add("hat", "cet4");
    struct Case {
        const char* text;
        int count;
    };
    const Case cases[] = {{"The cat's hat. THE HAT!", 2}, {"The cat's hat. THE HAT!", 0}, {"I a", 0}, {"", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.call("importText", json::array({c.text})), (json{{"success", true}, {"count", c.count}}));
    }
    auto rows = f.store().query(
        "SELECT w.english, w.chinese, w.level, w.frequency_rank, r.algorithm FROM words w JOIN reviews r "
        "ON r.word_id = w.id ORDER BY w.id");
    ASSERT_EQ(rows.size(), 3u);
    // Text imports are custom level with empty chinese, rank 999999 and the default algorithm.
    EXPECT_EQ(rows[1].dump(),
              R"({"english":"the","chinese":"","level":"custom","frequency_rank":999999,"algorithm":"fsrs"})");
    EXPECT_EQ(rows[2]["english"], "cat's");
}

TEST(Words, word_family) {
    // Suffixes such as -s, -es, -ness and -less are stripped, with no y restored ("happi"); case
    // is kept ("Walk"), and "is" becomes "i".
    const std::pair<const char*, const char*> stems[] = {
        {"stations", "station"}, {"boxes", "box"}, {"happiness", "happi"}, {"runs", "run"},
        {"careless", "care"},    {"is", "i"},      {"cat", "cat"},         {"Walked", "Walk"},
    };
    for (const auto& [word, stem] : stems) EXPECT_EQ(core::family_stem(word), stem) << word;

    const std::string note =
        "# apple\n## 分析词义\n苹果 (apple)\n### 词根分析\n来自古英语 aeppel, 派生 appletree\n"
        "### 例句\nThe applesauce is sweet.\n## Word Family: applejack, Apple的 x2y abc123 Applet";
    // Only the 词根分析 line and the Word Family line contribute, lower-cased, in order of appearance:
    // "Apple的" gives apple, while x2y and abc123 are dropped. The title, meaning and example lines
    // give nothing.
    EXPECT_EQ(core::note_family_words(note),
              (V{"aeppel", "appletree", "word", "family", "applejack", "apple", "applet"}));

    LibraryFixture f;
    for (const char* w : {"runs", "run", "runner", "running", "ruin", "is", "island", "appletree"}) f.add(w, "cet4");
    // running ranks first; run and runner both have rank 999999.
    f.store().run("UPDATE words SET frequency_rank = 5 WHERE english = 'running'");
    auto family = [&](const char* word, const core::NoteLookup& notes) {
        auto id = f.store().query("SELECT id FROM words WHERE english = ?", {std::string(word)})[0]["id"];
        return core::wordFamily(f.store(), id.get<std::int64_t>(), notes)["family"];
    };
    int lookups = 0;
    core::NoteLookup none = [&](const std::string&) {
        ++lookups;
        return json(nullptr);
    };
    // runs: stem "run", the word itself left out, ordered by frequency rank.
    EXPECT_EQ(LibraryFixture::words_of(family("runs", none)), (V{"running", "run", "runner"}));
    EXPECT_EQ(lookups, 0);  // three relatives: no note needed
    // "is" has a stem shorter than 3: only the note can help.
    EXPECT_TRUE(family("is", none).empty());
    EXPECT_EQ(lookups, 1);

    core::NoteLookup notes = [&](const std::string& word) { return json{{"word", word}, {"content", note}}; };
    // The note's words replace the stem search. appletree is in the library and carries its
    // fields; aeppel is not, so its fields are empty.
    json apple_family = family("is", notes);
    EXPECT_EQ(LibraryFixture::words_of(apple_family),
              (V{"aeppel", "appletree", "word", "family", "applejack", "apple", "applet"}));
    EXPECT_EQ(apple_family[1].dump(), R"({"english":"appletree","chinese":"","part_of_speech":"","level":"cet4"})");
    EXPECT_EQ(apple_family[0].dump(), R"({"english":"aeppel","chinese":"","part_of_speech":"","level":""})");

    core::NoteLookup failing = [](const std::string&) -> json { throw std::runtime_error("no notes"); };
    // A lookup that throws gives an empty family rather than an error.
    EXPECT_TRUE(family("is", failing).empty());
    // An unknown id also gives an empty family.
    EXPECT_EQ(f.call("wordFamily", json::array({999})).dump(), R"({"family":[]})");
}

TEST(Words, word_detail) {
    SmallLibrary f;
    json d = f.call("wordDetail", json::array({1}));
    EXPECT_EQ(d["english"], "cherry");
    // repetitions stays 0 because the setup set only total_reviews.
    EXPECT_EQ(d["repetitions"], 0);
    EXPECT_EQ(d["total_reviews"], 3);
    EXPECT_EQ(d["is_learned"], 1);
    EXPECT_TRUE(d.contains("next_review"));
    // fig has no reviews row, so its review fields are null.
    EXPECT_TRUE(f.call("wordDetail", json::array({6}))["ease_factor"].is_null());
    // An unknown id gives null.
    EXPECT_TRUE(f.call("wordDetail", json::array({42})).is_null());
}
