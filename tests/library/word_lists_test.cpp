/*
 * Tests the word-list operations that are reached through the core's `call`: the catalogue of
 * built-in lists, importing a list file, importing textbook units, and the first-run import that
 * fills an empty library. Most tests write JSON files into the fixture's in-memory assets under
 * /word_lists/ before the operation, then check its JSON result and the rows of the words and
 * reviews tables. `entry` builds list entries and `levels_of` sums up the words table per level.
 * One test reads the build's embedded assets instead, to match the catalogue against the shipped
 * files.
 */
#include "core/library/word_lists.h"
#include "library_support.h"
#include "shell/assets.h"

#include <gtest/gtest.h>

#include <set>

using core::json;
using library_testing::LibraryFixture;
using V = std::vector<std::string>;

namespace {

// Always sets english and chinese; the keys of `extra` are copied in afterwards, so they can also
// overwrite those two.
json entry(const char* english, const char* chinese = "", json extra = json::object()) {
    json e = json::object();
    e["english"] = english;
    e["chinese"] = chinese;
    for (auto& [k, v] : extra.items()) e[k] = v;
    return e;
}

// Gives "level:count " pairs sorted by level, each with a trailing space, e.g. two cet4 words and
// one gre word give "cet4:2 gre:1 "; an empty library gives "".
std::string levels_of(LibraryFixture& f) {
    std::string out;
    for (const auto& r : f.store().query("SELECT level, COUNT(*) as c FROM words GROUP BY level ORDER BY level"))
        out += r["level"].get<std::string>() + ":" + std::to_string(r["c"].get<int>()) + " ";
    return out;
}

}  // namespace

TEST(WordLists, catalogue_and_level_names) {
    LibraryFixture f;
    json catalogue = f.call("wordLists");
    EXPECT_FALSE(f.f.core->ready());  // the catalogue opens nothing
    V files;
    for (const auto& row : catalogue) files.push_back(row["filename"]);
    V expected = {"cet4.json",   "cet6.json",     "gre.json",  "ielts.json",     "toefl.json",
                  "gaokao.json", "zhongkao.json", "npee.json", "coca_freq.json", "oxford_3000.json"};
    // The authored 100-sentence list closes the catalogue when the build has it.
    if (files.size() > expected.size()) expected.push_back("gaokao_100sentences.json");
    EXPECT_EQ(files, expected);
    json first = catalogue[0];
    // word_count is dropped before the comparison because it depends on the size of the built
    // files; the next test checks it against those files.
    first.erase("word_count");
    EXPECT_EQ(first.dump(),
              R"({"filename":"cet4.json","display_name":"CET-4 四级","levels":["cet4"],"source":"builtin"})");
    // Index 4 is toefl.json in the expected order above.
    EXPECT_EQ(catalogue[4]["display_name"], "托福 TOEFL");

    const std::pair<const char*, const char*> names[] = {
        {"toefl", "托福"},          {"oxford_b2", "牛津 B2"}, {"gaokao_100sentences", "100句子·高考词汇"},
        {"frequency", "COCA 词频"}, {"custom", "自定义"},     {"textbook_pep_grade7", "textbook_pep_grade7"},
    };
    // Besides the known levels, a textbook level with no name of its own comes back unchanged.
    for (const auto& [level, name] : names) EXPECT_EQ(core::level_display_name(level), name);
}

// The shipped lists: each catalogue row names a file of the build with exactly word_count entries
// in form A (form B for the sentence list), one entry per headword.
TEST(WordLists, catalogue_matches_the_built_in_files) {
    // Uses the build's embedded assets rather than a fixture, so the shipped data itself is
    // checked.
    const auto& assets = shell::embedded_assets();
    for (const auto& row : core::getWordListsData()) {
        const std::string file = row["filename"];
        SCOPED_TRACE(file);
        auto text = assets.read("/word_lists/" + file);
        ASSERT_TRUE(text.has_value());
        json parsed = json::parse(*text);
        // Form B is an object holding the list under "words", while form A is the bare array.
        const json& list = parsed.is_object() ? parsed["words"] : parsed;
        ASSERT_TRUE(list.is_array());
        EXPECT_EQ(row["word_count"], list.size());
        // Only form-A lists go on to the per-entry checks; form B stops after the count.
        if (parsed.is_object()) continue;
        std::set<std::string> seen;
        for (const auto& e : list) {
            std::string english = e["english"];
            std::string key = english;
            // Headwords are compared in ASCII lower case, so "Apple" and "apple" count as a
            // repeat.
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_TRUE(seen.insert(key).second) << english;
            EXPECT_FALSE(e["chinese"].get<std::string>().empty()) << english;
            // Each entry's level must equal the first level of its catalogue row.
            EXPECT_EQ(e["level"], row["levels"][0]);
        }
    }
}

TEST(WordLists, import_reads_the_fields_and_adds_each_headword_once) {
    LibraryFixture f;
    // Traced: "Abandon " becomes abandon, "en"/"zh" give ability, "word" gives able when english
    // is empty, and zone is added; the two headword-less entries, the plain string, the repeat and
    // the known 'kept' are skipped, which leaves a count of 4.
    json list = json::array({
        entry("Abandon ", "放弃", {{"phonetic", "əˈbændən"}, {"part_of_speech", "v:100"}, {"frequency_rank", 4200}}),
        json{{"en", "ability"}, {"zh", "能力"}, {"example", "She has the ability."}, {"example_cn", "她有能力。"}},
        json{{"english", ""}, {"word", "able"}, {"frequency_rank", 0}}, entry("", "无词"),  // no headword: dropped
        json{{"chinese", "也无词"}}, json("not an entry"),
        entry("abandon", "重复"),                           // repeated inside the list: first occurrence wins
        entry("kept", "已有"),                              // already in the library under another level
        entry("zone", "区域", {{"frequency_rank", "12"}}),  // a rank that is not a number
    });
    f.assets.files["/word_lists/tem4.json"] = list.dump();
    // 'kept' goes in as custom before the import, so the import has to skip it rather than move it
    // to tem4.
    f.add("kept", "custom", "保留");

    EXPECT_EQ(f.call("importWords", json::array({"tem4.json"})).dump(), R"({"success":true,"count":4})");
    auto rows = f.store().query(
        "SELECT english, chinese, phonetic, part_of_speech, example_en, example_cn, level, frequency_rank FROM words "
        "WHERE level = 'tem4' ORDER BY id");
    ASSERT_EQ(rows.size(), 4u);
    // The headword is stored trimmed and lower-cased, and missing example fields become "".
    EXPECT_EQ(rows[0].dump(), R"({"english":"abandon","chinese":"放弃","phonetic":"əˈbændən","part_of_speech":"v:100",)"
                              R"("example_en":"","example_cn":"","level":"tem4","frequency_rank":4200})");
    // Without a frequency_rank an imported word gets 99999, unlike addWord's 999999.
    EXPECT_EQ(
        rows[1].dump(),
        R"({"english":"ability","chinese":"能力","phonetic":"","part_of_speech":"",)"
        R"("example_en":"She has the ability.","example_cn":"她有能力。","level":"tem4","frequency_rank":99999})");
    // An explicit rank of 0 is kept, not replaced by the default.
    EXPECT_EQ(rows[2]["english"], "able");
    EXPECT_EQ(rows[2]["frequency_rank"], 0);
    // zone's rank is the string "12", so the default 99999 is stored.
    EXPECT_EQ(rows[3]["frequency_rank"], 99999);
    EXPECT_EQ(f.store().query("SELECT level FROM words WHERE english = 'kept'")[0]["level"], "custom");
    // Each of the four imported words gets its own reviews row with the fsrs algorithm.
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews r JOIN words w ON w.id = r.word_id "
                      "WHERE w.level = 'tem4' AND r.algorithm = 'fsrs'"),
              4);

    // A list is imported once; after its level is deleted it can be imported again.
    EXPECT_EQ(f.call("importWords", json::array({"tem4.json"})).dump(), R"({"success":true,"count":0})");
    // Removing the four tem4 words lets the same file add all four again.
    f.call("deleteLevel", json::array({"tem4"}));
    EXPECT_EQ(f.call("importWords", json::array({"tem4.json"}))["count"], 4);

    // Form B: the list under `words`; its level is the file name.
    f.assets.files["/word_lists/gaokao_100sentences.json"] =
        json{{"display_name", "100句子"}, {"words", json::array({entry("sentence", "句子")})}}.dump();
    // The level is the file name without ".json", as the summary below shows.
    EXPECT_EQ(f.call("importWords", json::array({"gaokao_100sentences.json"}))["count"], 1);
    // One custom word ('kept'), one sentence word, and the four tem4 words.
    EXPECT_EQ(levels_of(f), "custom:1 gaokao_100sentences:1 tem4:4 ");
}

// Each case uses a fresh fixture holding one known word, so counts of 1 in words and reviews show
// that nothing was written. A file with no usable entry reports failure, while "all known"
// (matched as "Known" against "known") reports success with count 0.
TEST(WordLists, bad_list_files_add_nothing_and_report_failure) {
    struct Case {
        const char* name;
        std::optional<std::string> content;
        const char* result;
    };
    const Case cases[] = {
        {"missing", std::nullopt, R"({"success":false,"count":0})"},
        {"not JSON", std::string("[{\"english\": \"a\""), R"({"success":false,"count":0})"},
        {"an object", std::string(R"({"english":"apple"})"), R"({"success":false,"count":0})"},
        {"words not a list", std::string(R"({"words":{"english":"apple"}})"), R"({"success":false,"count":0})"},
        {"empty headwords only", std::string(R"([{"english":""},{"english":"  "},{"chinese":"苹果"},7])"),
         R"({"success":false,"count":0})"},
        {"empty list", std::string("[]"), R"({"success":false,"count":0})"},
        {"all known", std::string(R"([{"english":"Known"}])"), R"({"success":true,"count":0})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LibraryFixture f;
        f.add("known");
        // The "missing" case writes no file at all.
        if (c.content) f.assets.files["/word_lists/bad.json"] = *c.content;
        EXPECT_EQ(f.call("importWords", json::array({"bad.json"})).dump(), c.result);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM words"), 1);
        EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews"), 1);
    }
}

TEST(WordLists, an_import_that_fails_midway_leaves_nothing_behind) {
    LibraryFixture f;
    f.assets.files["/word_lists/cet4.json"] =
        json::array({entry("alpha"), entry("beta"), entry("boom"), entry("gamma")}).dump();
    // The trigger aborts the insert of 'boom', the third entry, after alpha and beta have gone in;
    // the zero counts below show that those earlier writes are undone as well.
    f.store().run(
        "CREATE TRIGGER refuse BEFORE INSERT ON words WHEN NEW.english = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_EQ(f.call("importWords", json::array({"cet4.json"})).dump(), R"({"success":false,"count":0})");
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM words"), 0);
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM reviews"), 0);

    // Nothing half-imported blocks the retry.
    f.store().run("DROP TRIGGER refuse");
    // With the trigger gone, all four words import, so no leftover state marks the list as done.
    EXPECT_EQ(f.call("importWords", json::array({"cet4.json"})).dump(), R"({"success":true,"count":4})");
}

TEST(WordLists, textbooks) {
    LibraryFixture f;
    // Edition and grade are written only when given; total_words is always 4.
    auto textbook = [](const char* edition, const char* grade, json units) {
        json t = json::object();
        if (edition) t["edition"] = edition;
        if (grade) t["grade"] = grade;
        t["total_words"] = 4;
        t["units"] = std::move(units);
        return t.dump();
    };
    // unit1 gives book, pen and ruler (read from "word"). unit2 gives only desk once book is
    // known, and the blank headword is skipped. unit3 is empty, and unit4 is not a list.
    json units = {{"unit1", json::array({entry("Book", "书"), entry("pen", "钢笔"), json{{"word", "ruler"}}})},
                  {"unit2", json::array({entry("book", "书本"), entry("desk", "书桌"), entry("  ")})},
                  {"unit3", json::array()},
                  {"unit4", "not a list"}};
    f.assets.files["/word_lists/pep_grade7.json"] = textbook("人教版", "初一", units);
    f.assets.files["/word_lists/fltrp_grade7.json"] = textbook("外研版", "初一", units);
    // This file has neither edition nor grade, yet the expected listing gives it 人教版 and "3年级".
    f.assets.files["/word_lists/pep_grade3.json"] = textbook(nullptr, nullptr, json::object());
    f.assets.files["/word_lists/shanghai_grade10.json"] = textbook("沪教版", "高一", units);
    // The unparsable file is left out of the listing but is still tried by an import below.
    f.assets.files["/word_lists/fltrp_grade8.json"] = "{broken";

    // unit_count is 4 for each file, so the empty unit and the non-list unit are counted too.
    EXPECT_EQ(
        f.call("textbookLists").dump(),
        R"([{"edition":"人教版","grades":[)"
        R"({"filename":"pep_grade3.json","grade":"3年级","total_words":4,"unit_count":0},)"
        R"({"filename":"pep_grade7.json","grade":"初一","total_words":4,"unit_count":4}]},)"
        R"({"edition":"外研版","grades":[{"filename":"fltrp_grade7.json","grade":"初一","total_words":4,"unit_count":4}]},)"
        R"({"edition":"沪教版","grades":[{"filename":"shanghai_grade10.json","grade":"高一","total_words":4,"unit_count":4}]}])");

    struct Case {
        const char* file;
        const char* unit;
        const char* result;
    };
    // The cases run in order on one fixture, so each depends on the words the earlier cases added.
    // A second import of a unit, or the other edition's same unit, adds nothing but still
    // succeeds. An empty unit, a non-list unit, a missing unit, a missing file or a broken file
    // each fail.
    const Case cases[] = {
        {"pep_grade7.json", "unit1", R"({"success":true,"count":3})"},
        {"pep_grade7.json", "unit2", R"({"success":true,"count":1})"},  // book is known; the guard is per word
        {"pep_grade7.json", "unit1", R"({"success":true,"count":0})"},
        {"fltrp_grade7.json", "unit2", R"({"success":true,"count":0})"},
        {"pep_grade7.json", "unit3", R"({"success":false,"count":0})"},
        {"pep_grade7.json", "unit4", R"({"success":false,"count":0})"},
        {"pep_grade7.json", "unit7", R"({"success":false,"count":0})"},
        {"pep_grade9.json", "unit1", R"({"success":false,"count":0})"},
        {"fltrp_grade8.json", "unit1", R"({"success":false,"count":0})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.unit);
        EXPECT_EQ(f.call("textbookImport", json::array({c.file, c.unit})).dump(), c.result);
    }
    // The level is "textbook_" plus the file name without ".json"; its four words are book, pen,
    // ruler and desk.
    EXPECT_EQ(levels_of(f), "textbook_pep_grade7:4 ");
    // "Book" was stored lower-cased, with the chinese of its first import and rank 999999.
    EXPECT_EQ(f.store().query("SELECT english, chinese, frequency_rank FROM words WHERE id = 1")[0].dump(),
              R"({"english":"book","chinese":"书","frequency_rank":999999})");
}

TEST(WordLists, textbook_list_is_empty_without_files) {
    LibraryFixture f;
    EXPECT_EQ(f.call("textbookLists").dump(), "[]");
    EXPECT_EQ(f.call("textbookImport", json::array({"pep_grade7.json", "unit1"})).dump(),
              R"({"success":false,"count":0})");
}

TEST(WordLists, first_run_import_fills_an_empty_library_once) {
    auto lists = [](core::MemoryAssets& assets) {
        // The lists overlap. Read in order, cet4 adds alpha and beta, cet6 adds only gamma, and
        // gre adds only delta, because "Alpha" matches alpha. That gives four words.
        assets.files["/word_lists/cet4.json"] = json::array({entry("alpha"), entry("beta")}).dump();
        assets.files["/word_lists/cet6.json"] = json::array({entry("beta"), entry("gamma")}).dump();
        assets.files["/word_lists/gre.json"] = json::array({entry("gamma"), entry("delta"), entry("Alpha")}).dump();
    };
    {
        LibraryFixture f(true);
        lists(f.assets);
        f.call("getSettings");  // the first operation opens the Store and starts the import
        // Blocks until the background import ends, so the counts below see all of it.
        f.f.core->wait_background();
        EXPECT_EQ(levels_of(f), "cet4:2 cet6:1 gre:1 ");
        // A new core over the same key-value storage, given no assets, still lists the four words,
        // so the import reached storage.
        auto restarted = core::make_core(f.f.kv, core::process_clock(), nullptr);  // the stored image has them
        EXPECT_EQ(core::expand_raw(restarted->call("wordsAll")).size(), 4u);
    }
    {
        // A library that has words by the time the import looks gets nothing.
        LibraryFixture f(true);
        lists(f.assets);
        // The library already has a word when the background import checks it.
        f.call("addWord", json::array({{{"english", "own"}}}));
        f.f.core->wait_background();
        EXPECT_EQ(levels_of(f), "custom:1 ");
    }
    {
        // With auto_import off, the same lists import nothing.
        LibraryFixture f(false);
        lists(f.assets);
        f.call("getSettings");
        f.f.core->wait_background();
        EXPECT_EQ(levels_of(f), "");
    }
    {
        // An interrupted first run (here: only the first list recorded as done) finishes on the
        // next start; the learner's own words added meanwhile do not stop it.
        LibraryFixture f(false);
        lists(f.assets);
        f.call("importWords", json::array({"cet4.json"}));
        // Records cet4.json as done, as if a first run had stopped after it.
        f.store().run("INSERT INTO settings (key, value) VALUES ('first_run_lists_done', '[\"cet4.json\"]')");
        f.call("addWord", json::array({{{"english", "own"}}}));
        // Unlike the restart above, this one gets the assets, so it resumes the first run.
        auto restarted = core::make_core(f.f.kv, core::process_clock(), &f.assets);
        EXPECT_EQ(restarted->call("importStatus")["running"], true);
        restarted->wait_background();
        // total counts the list already recorded as done. words is 2: gamma from cet6 and delta
        // from gre, since Alpha is already known.
        EXPECT_EQ(restarted->call("importStatus"), json({{"running", false}, {"done", 3}, {"total", 3}, {"words", 2}}));
        // alpha, beta, own, gamma and delta.
        EXPECT_EQ(core::expand_raw(restarted->call("wordsAll")).size(), 5u);
        // Done is done: a later start imports nothing again.
        restarted->call("deleteLevel", json::array({"gre"}));
        // After gre's delta is deleted, a third start must not import it again; 4 words remain.
        auto third = core::make_core(f.f.kv, core::process_clock(), &f.assets);
        third->call("getSettings");
        third->wait_background();
        EXPECT_EQ(third->call("importStatus")["running"], false);
        EXPECT_EQ(core::expand_raw(third->call("wordsAll")).size(), 4u);
    }
    {
        // A missing list does not stop the others.
        LibraryFixture f(true);
        lists(f.assets);
        f.assets.files.erase("/word_lists/cet6.json");
        f.call("getSettings");
        f.f.core->wait_background();
        // Without cet6, gamma goes to gre along with delta.
        EXPECT_EQ(levels_of(f), "cet4:2 gre:2 ");
    }
}
