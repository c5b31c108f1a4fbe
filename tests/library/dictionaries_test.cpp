/*
 * Exercises core::Dictionaries, the lookups over the ECDICT, example and note SQLite files, both
 * through the fixture's call() operations and directly. Each test builds small database images
 * with database_bytes and places them in an in-memory asset table under fixed paths, then checks
 * the JSON each lookup returns, the trimming and lower-casing of the key, the percent-encoding of
 * dictionary links, and the answers given when files are missing or unreadable. Files are opened
 * once a lookup finds them valid, so a test can add them between calls. The last test runs against
 * the embedded assets the build ships.
 */
#include "core/library/dictionaries.h"
#include "core/runtime/core.h"
#include "library_support.h"
#include "shell/assets.h"

#include <gtest/gtest.h>

using core::json;
using library_testing::database_bytes;
using library_testing::LibraryFixture;

namespace {

// The column layout the ECDICT lookup reads; its JSON answer carries the same fields in this
// order.
const char* kEcdictTable =
    "CREATE TABLE words (word TEXT PRIMARY KEY, phonetic TEXT, translation TEXT, pos TEXT, definition TEXT, "
    "collins INTEGER, oxford INTEGER, bnc INTEGER, frq INTEGER, exchange TEXT)";

std::string ecdict_fixture() {
    // Four rows for four cases: a full row; an upper-case headword the lower-cased key cannot
    // reach; a row of NULLs; and an exchange column holding JSON text rather than the "s:apples"
    // kind.
    return database_bytes(
        {kEcdictTable,
         "INSERT INTO words VALUES ('apple', 'ˈæpl', 'n. 苹果', 'n:100', 'n. fruit', 3, 1, 2446, 2695, "
         "'s:apples')",
         "INSERT INTO words VALUES ('AIDS', 'eidz', 'n. 爱滋病', 'n:100', '', 4, NULL, 3757, 1793, '')",
         "INSERT INTO words VALUES ('quasar', NULL, 'n. 类星体', NULL, NULL, NULL, NULL, 0, 0, NULL)",
         "INSERT INTO words VALUES ('odd', '', '', '', '', NULL, NULL, 0, 0, '{\"p\":\"odded\"}')"});
}

std::string notes_fixture(const char* word, const char* content) {
    // A one-row notes database in the layout that the main and supplement note files share.
    return database_bytes({"CREATE TABLE words (word TEXT PRIMARY KEY, content TEXT)",
                           std::string("INSERT INTO words VALUES ('") + word + "', '" + content + "')"});
}

std::string examples_fixture() {
    // The same table and index layout as the generated example file; the second row's NULL Chinese
    // side comes back as an empty string.
    return database_bytes({"CREATE TABLE examples (word TEXT, sentence_en TEXT, sentence_cn TEXT)",
                           "CREATE INDEX idx_w ON examples(word)",
                           "INSERT INTO examples VALUES ('apple', 'An apple a day.', '一天一苹果。')",
                           "INSERT INTO examples VALUES ('apple', 'Apples are red.', NULL)"});
}

}  // namespace

TEST(Dictionaries, lookup_key_and_link_encoding) {
    // Blanks become %20 and reserved characters are percent-encoded; the unreserved "-_.~" stay,
    // the apostrophe is encoded, and non-ASCII text is encoded byte by byte of its UTF-8 form, so
    // é gives %C3%A9.
    EXPECT_EQ(core::url_component("ice cream"), "ice%20cream");
    EXPECT_EQ(core::url_component("a/b?c=d#e&f"), "a%2Fb%3Fc%3Dd%23e%26f");
    EXPECT_EQ(core::url_component("don't-stop_1.0~"), "don%27t-stop_1.0~");
    EXPECT_EQ(core::url_component("café"), "caf%C3%A9");
}

TEST(Dictionaries, ecdict_lookup) {
    LibraryFixture f;
    f.assets.files["/ecdict.db"] = ecdict_fixture();
    // The key is trimmed and lower-cased, so " Apple " finds the row stored as 'apple'; the
    // non-JSON exchange comes back as an empty object.
    EXPECT_EQ(f.call("ecdictLookup", json::array({" Apple "})).dump(),
              R"({"word":"apple","phonetic":"ˈæpl","translation":"n. 苹果","pos":"n:100","definition":"n. fruit",)"
              R"("collins":3,"oxford":1,"bnc":2446,"frq":2695,"exchange":{}})");
    EXPECT_TRUE(f.call("ecdictLookup", json::array({"AIDS"})).is_null());  // the key is lower-cased
    EXPECT_TRUE(f.call("ecdictLookup", json::array({"pear"})).is_null());
    // NULL text columns come back as "" and NULL numbers as 0.
    EXPECT_EQ(f.call("ecdictLookup", json::array({"quasar"})).dump(),
              R"({"word":"quasar","phonetic":"","translation":"n. 类星体","pos":"","definition":"","collins":0,)"
              R"("oxford":0,"bnc":0,"frq":0,"exchange":{}})");
    // JSON text in the exchange column is returned parsed, as an object.
    EXPECT_EQ(f.call("ecdictLookup", json::array({"odd"}))["exchange"].dump(), R"({"p":"odded"})");
}

TEST(Dictionaries, unavailable_files_give_empty_answers_and_are_tried_again) {
    LibraryFixture f;
    // With no files at all, the lookups answer null or an empty array rather than failing.
    EXPECT_TRUE(f.call("ecdictLookup", json::array({"apple"})).is_null());
    EXPECT_TRUE(f.call("lookupGptWord", json::array({"apple"})).is_null());
    EXPECT_EQ(f.call("lookupExamples", json::array({"apple"})).dump(), "[]");

    // Bytes that are not a database, and an empty file, get the same empty answers.
    f.assets.files["/ecdict.db"] = "these bytes are not a database, though long enough to look like one.....";
    f.assets.files["/examples.db"] = "";
    EXPECT_TRUE(f.call("ecdictLookup", json::array({"apple"})).is_null());
    EXPECT_EQ(f.call("lookupExamples", json::array({"apple"})).dump(), "[]");

    // The same instance then opens the now-valid files, so an earlier failure to open is not kept.
    f.assets.files["/ecdict.db"] = ecdict_fixture();
    f.assets.files["/examples.db"] = examples_fixture();
    EXPECT_EQ(f.call("ecdictLookup", json::array({"apple"}))["frq"], 2695);
    // The key is lower-cased here too; the rows come back in stored order, with the NULL Chinese
    // side as "".
    EXPECT_EQ(f.call("lookupExamples", json::array({"APPLE"})).dump(),
              R"([{"en":"An apple a day.","cn":"一天一苹果。"},{"en":"Apples are red.","cn":""}])");

    // Once open, a database stays open for the run, for the operations and other modules alike.
    f.assets.files.erase("/ecdict.db");
    EXPECT_FALSE(f.call("ecdictLookup", json::array({"apple"})).is_null());
    // core::dictionaries reaches the instance the operations use, which still holds the opened
    // file.
    EXPECT_EQ(core::dictionaries(*f.f.core).ecdictLookup("apple")["frq"], 2695);
}

TEST(Dictionaries, notes_examples_and_their_counts) {
    core::MemoryAssets assets;
    core::Dictionaries d(&assets);
    // Before any file exists, the counts are zero and no example is available.
    EXPECT_EQ(d.getGptWordsCoverage().dump(), R"({"main":0,"supplement":0,"total":0})");
    EXPECT_EQ(d.getExamplesStatus("apple").dump(), R"({"available":false,"count":0})");
    EXPECT_TRUE(d.lookupGptWord("apple").is_null());

    // Files added after the Dictionaries was constructed are found on the next call.
    assets.files["/gpt_words.db"] = notes_fixture("apple", "### 分析词义\n苹果");
    assets.files["/gpt_words_supplement.db"] = notes_fixture("aback", "### 分析词义\n向后");
    assets.files["/examples.db"] = examples_fixture();
    EXPECT_EQ(d.lookupGptWord("Apple").dump(), R"({"word":"apple","content":"### 分析词义\n苹果"})");
    // aback exists only in the supplement, so a miss in the main file falls through to it; the
    // leading blank is trimmed.
    EXPECT_EQ(d.lookupGptWord(" aback").dump(), R"({"word":"aback","content":"### 分析词义\n向后"})");
    EXPECT_TRUE(d.lookupGptWord("zebra").is_null());
    EXPECT_FALSE(d.lookupGptWord("aback").is_null());
    // Coverage counts the rows of each note file, and total is their sum.
    EXPECT_EQ(d.getGptWordsCoverage().dump(), R"({"main":1,"supplement":1,"total":2})");
    EXPECT_EQ(d.getExamplesStatus("apple").dump(), R"({"available":true,"count":2})");
    EXPECT_EQ(d.getExamplesStatus("pear").dump(), R"({"available":false,"count":0})");
}

TEST(Dictionaries, word_family_falls_back_to_the_note) {
    LibraryFixture f;
    // The note's derived-words text names isness and island.
    f.assets.files["/gpt_words.db"] = notes_fixture("is", "### 词根分析\n派生 isness 与 island");
    f.add("island", "cet4", "岛");
    std::int64_t id = f.add("is", "cet4");
    // Family members come from the note; island, which is also in the library, brings its Chinese
    // and level, while isness, which is not, has empty fields.
    EXPECT_EQ(f.call("wordFamily", json::array({id})).dump(),
              R"({"family":[{"english":"isness","chinese":"","part_of_speech":"","level":""},)"
              R"({"english":"island","chinese":"岛","part_of_speech":"","level":"cet4"}]})");
}

TEST(Dictionaries, library_lookup) {
    LibraryFixture f;
    f.add("ice cream", "custom", "冰淇淋");
    // Clearing the phonetic shows a NULL column answered as "".
    f.store().run("UPDATE words SET phonetic = NULL");
    EXPECT_EQ(
        f.call("lookupWord", json::array({"  Ice Cream "})).dump(),
        R"({"word":"ice cream","chinese":"冰淇淋","phonetic":"","level":"custom","in_vocab":true,"emoji":"",)"
        R"("links":{"cambridge":"https://dictionary.cambridge.org/dictionary/english-chinese-simplified/ice%20cream",)"
        R"("bing":"https://cn.bing.com/dict/search?q=ice%20cream"}})");
    // A miss echoes the query unchanged, case included, alongside the error.
    EXPECT_EQ(f.call("lookupWord", json::array({"Ghost"})).dump(), R"({"word":"Ghost","error":"not found"})");

    // A headword cannot reach beyond the query string of the address.
    f.add("x&q=evil#frag");
    json links = f.call("lookupWord", json::array({"x&q=evil#frag"}))["links"];
    // The ampersand, equals sign and hash are encoded, so the whole headword stays one value of q.
    EXPECT_EQ(links["bing"], "https://cn.bing.com/dict/search?q=x%26q%3Devil%23frag");
}

// The dictionary the build ships, opened from the embedded asset table.
TEST(Dictionaries, built_in_dictionary) {
    // The shipped dictionary has the generator's form: definitions with a "Synonyms: " line,
    // multi-line translations, "{}" for apple's non-JSON exchange, and no row reachable for the
    // upper-case AIDS.
    core::Dictionaries d(&shell::embedded_assets());
    json apple = d.ecdictLookup("Apple");
    ASSERT_FALSE(apple.is_null());
    EXPECT_EQ(apple["phonetic"], "ˈæpl");
    EXPECT_EQ(apple["pos"], "n:100");
    EXPECT_EQ(apple["oxford"], 1);
    EXPECT_NE(apple["definition"].get<std::string>().find("\nSynonyms: "), std::string::npos);
    EXPECT_EQ(apple["exchange"].dump(), "{}");
    EXPECT_NE(d.ecdictLookup("run")["translation"].get<std::string>().find('\n'), std::string::npos);
    EXPECT_TRUE(d.ecdictLookup("AIDS").is_null());
    // The generated example and note databases: written pairs, one note file and no supplement.
    json examples = d.lookupExamples("Apple");
    ASSERT_FALSE(examples.empty());
    EXPECT_NE(examples[0]["en"].get<std::string>().find("apple"), std::string::npos);
    EXPECT_FALSE(examples[0]["cn"].get<std::string>().empty());
    // A note opens with a "# " title line, followed by its first "### " section.
    EXPECT_EQ(d.lookupGptWord("apple")["content"].get<std::string>().rfind("# apple\n\n### 分析词义", 0), 0u);
    json coverage = d.getGptWordsCoverage();
    EXPECT_GT(coverage["main"].get<int>(), 0);
    EXPECT_EQ(coverage["supplement"], 0);
}
