// Word enrichment over the note, dictionary and example files: which source fills which field
// of the enhancement, and the example pairs a note writes.
#include "core/runtime/core.h"
#include "library_support.h"

#include <gtest/gtest.h>

using core::json;
using library_testing::database_bytes;
using library_testing::LibraryFixture;

namespace {

// Builds a notes database with one row per (word, content) pair, in the given order.
std::string notes(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::vector<std::string> sql = {"CREATE TABLE words (word TEXT PRIMARY KEY, content TEXT)"};
    for (const auto& [word, content] : rows)
        sql.push_back("INSERT INTO words VALUES ('" + word + "', '" + content + "')");
    return database_bytes(sql);
}

std::string ecdict() {
    // One ECDICT row for vivid, whose translation has a second line and two senses on the first;
    // the test below expects only "a. 生动的" from it.
    return database_bytes(
        {"CREATE TABLE words (word TEXT PRIMARY KEY, phonetic TEXT, translation TEXT, pos TEXT, definition TEXT, "
         "collins INTEGER, oxford INTEGER, bnc INTEGER, frq INTEGER, exchange TEXT)",
         "INSERT INTO words VALUES ('vivid', '', 'a. 生动的; 鲜明的\nx', 'j:100', 'a. having the clarity of "
         "experience', "
         "0, 0, 0, 0, '')"});
}

}  // namespace

TEST(Enrichment, a_note_without_colon_titles_keeps_the_local_aids_and_the_dictionary_definition) {
    LibraryFixture f;
    // The note's only section title has no colon, and its content 生动的 lacks a part-of-speech
    // label.
    f.assets.files["/gpt_words.db"] = notes({{"vivid", "# vivid\n\n### 分析词义\n\n生动的"}});
    f.assets.files["/ecdict.db"] = ecdict();
    const std::int64_t id = f.add("vivid", "cet6", "生动的");
    const json e = f.call("enhanceWord", json::array({id}))["enhancement"];
    EXPECT_EQ(e["source"], "gpt-words-db");
    EXPECT_EQ(e["definition"], "a. 生动的");
    // The local mnemonic and root analysis fill the note's empty fields.
    EXPECT_EQ(e["mnemonic"].get<std::string>().rfind("谐音：viv-活", 0), 0u) << e["mnemonic"];
    EXPECT_EQ(e["etymology"], "含词根 \"vid\"（看），同源词：video、visible、evidence");
    // With no example section in the note and no example file, the first example is a template
    // sentence filled with the headword.
    EXPECT_EQ(e["examples"][0]["en"], "Learning to vivid takes time and practice.");
}

TEST(Enrichment, colon_sections_of_a_note_and_stored_examples) {
    LibraryFixture f;
    // Section titles here end in a full-width colon; of the two numbered lines, only the first
    // comes back as an example pair.
    f.assets.files["/gpt_words.db"] =
        notes({{"apple",
                "### 分析词义：\n水果\n### 列举例句：\n1. I ate a red apple. - 我吃了个红苹果。\n"
                "2. Short - 短\n### 常见搭配：\n- apple pie\n### 词根分析：\n无"}});
    const std::int64_t id = f.add("apple", "cet4", "苹果");
    json e = f.call("enhanceWord", json::array({id}))["enhancement"];
    EXPECT_EQ(e["definition"], "水果");
    EXPECT_EQ(e["examples"].dump(), R"([{"en":"I ate a red apple.","cn":"我吃了个红苹果。"}])");
    EXPECT_EQ(e["collocations"].dump(), R"(["apple pie"])");
    EXPECT_EQ(e["etymology"], "无");

    f.assets.files["/examples.db"] =
        database_bytes({"CREATE TABLE examples (word TEXT, sentence_en TEXT, sentence_cn TEXT)",
                        "INSERT INTO examples VALUES ('apple', 'An apple a day.', '一天一苹果。')"});
    // With an examples file present and true as the second argument, the stored pair replaces the
    // note's.
    e = f.call("enhanceWord", json::array({id, true}))["enhancement"];
    EXPECT_EQ(e["examples"].dump(), R"([{"en":"An apple a day.","cn":"一天一苹果。"}])");
}

TEST(Enrichment, sentences_from_a_note) {
    LibraryFixture f;
    // Three layouts of a sentence pair: a translation in full-width or ASCII parentheses, a quoted
    // pair joined by " - ", and a numbered line followed by a dash line.
    f.assets.files["/gpt_words.db"] = notes({
        {"apple", "### 列举例句\n1. I like apples. （我喜欢苹果。）\n2. Hi. (嗨)\n* I like apples! (重复)"},
        {"pear", "\"Pears are sweet\" - \"梨很甜\""},
        {"plum", "1. Plums grow on trees here\n- 这里的树上长李子"},
    });
    // Of apple's three lines, only the first pair comes back, and its final full stop is removed.
    EXPECT_EQ(f.call("sentences", json::array({"apple", "苹果"}))["sentences"].dump(),
              R"([{"en":"I like apples","cn":"我喜欢苹果。"}])");
    EXPECT_EQ(f.call("sentences", json::array({"pear", "梨"}))["sentences"].dump(),
              R"([{"en":"Pears are sweet","cn":"梨很甜"}])");
    EXPECT_EQ(f.call("sentences", json::array({"plum", "李子"}))["sentences"].dump(),
              R"([{"en":"Plums grow on trees here","cn":"这里的树上长李子"}])");
}

TEST(Enrichment, the_note_root_text_joins_the_mnemonic_when_the_tables_have_no_root) {
    LibraryFixture f;
    f.assets.files["/gpt_words.db"] = notes({{"apple", "### 词根分析\n来自古英语 aeppel\n### 其他\nx"}});
    // With no root in the tables, the note's 词根分析 text is put ahead of the association line under
    // its own label.
    EXPECT_EQ(f.call("wordMnemonic", json::array({"apple", "苹果"}))["mnemonic"],
              " 词根（GPT）：来自古英语 aeppel\n\n 联想：apple → 苹果");
    // The etymology is the same note text, keeping a leading blank.
    EXPECT_EQ(f.call("wordEtymology", json::array({"apple", ""}))["etymology"], " 来自古英语 aeppel");
}
