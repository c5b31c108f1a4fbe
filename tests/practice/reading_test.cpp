/*
 * Checks reading generation. reading_tokens must count content words correctly and keep the fifty
 * most frequent. Every reading template is filled many times, and each result must have four
 * distinct options with exactly one answer and no leftover slot. template_passage must pick its
 * table by level, and getReadingCount must report the right counts. generateAiReading must split
 * between pool articles and templates, and read_article_pool must read a pool through
 * MemoryAssets.
 */
#include "core/practice/reading.h"

#include "core/practice/slots.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using core::ReadingPassage;

TEST(ReadingTokens, CountsContentWordsOfThreeLettersOrMore) {
    using Counts = std::vector<std::pair<std::string, std::int64_t>>;
    // Tokens are lowercased and split at digits and punctuation, but the apostrophe keeps "cat's"
    // whole. Words under three letters and common words such as the, and, however, this and would
    // are dropped. Equal counts keep zebra ahead of apple, so ties are not alphabetical.
    const std::pair<const char*, Counts> cases[] = {
        {"The cat and the cat's cat", {{"cat", 2}, {"cat's", 1}}},
        {"ab1cd", {}},
        {"abc1def", {{"abc", 1}, {"def", 1}}},
        {"We go to it, as is.", {}},
        {"However, this river would flow; RIVER river Flow!", {{"river", 3}, {"flow", 2}}},
        {"zebra apple zebra apple mango", {{"zebra", 2}, {"apple", 2}, {"mango", 1}}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(core::reading_tokens(text), expected) << text;
}

TEST(ReadingTokens, KeepsTheFiftyMostFrequent) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
        std::string word = "w";
        // Builds sixty distinct letters-only words: a one-letter suffix for i below 26, then two
        // letters. The last word is written twice, giving it the top count.
        for (int k = i; k >= 0; k /= 26) {
            word += static_cast<char>('a' + k % 26);
            if (k < 26) break;
        }
        word += "xx";
        text += word + " " + (i == 59 ? word + " " : "");
    }
    auto tokens = core::reading_tokens(text);
    // Sixty distinct words are trimmed to fifty.
    ASSERT_EQ(tokens.size(), 50u);
    EXPECT_EQ(tokens[0].second, 2);  // the repeated last word comes first
}

// Every template filled many times: no slot left, options distinct, exactly one of them the
// answer, and the same value wherever a slot repeats (the answer is one of the options).
TEST(ReadingTemplates, EveryFilledPassageHasDistinctOptionsAndOneRightAnswer) {
    core::Rng rng(7);
    const auto templates = core::all_templates();
    ASSERT_EQ(templates.size(), 55u);
    const auto& table = core::reading_templates_table();
    for (const auto& tpl : templates) {
        // The source path gives the level before the first "/", fixed or variable from a "/fixed/"
        // segment, and the index after the last "/". These locate the raw template, whose
        // variables default to an empty object.
        auto level = tpl.source.substr(0, tpl.source.find('/'));
        auto kind = tpl.source.find("/fixed/") != std::string::npos ? "fixed" : "variable";
        auto index = std::stoul(tpl.source.substr(tpl.source.rfind('/') + 1));
        const auto& variables = table[kind][level][index].value("variables", nlohmann::json::object());
        ASSERT_EQ(tpl.questions.size(), 3u) << tpl.source;
        for (int round = 0; round < 200; ++round) {
            ReadingPassage p = core::fill_template(rng, tpl, variables);
            std::string all = p.title + p.content;
            for (const auto& q : p.questions) {
                all += q.question + q.answer;
                ASSERT_EQ(q.options.size(), 4u) << tpl.source;
                std::set<std::string> distinct(q.options.begin(), q.options.end());
                EXPECT_EQ(distinct.size(), 4u) << tpl.source << ": " << q.question;
                int right = 0;
                for (const auto& o : q.options) {
                    all += o;
                    right += o == q.answer;
                }
                EXPECT_EQ(right, 1) << tpl.source << ": " << q.question << " / " << q.answer;
            }
            EXPECT_TRUE(core::slot_names(all).empty()) << tpl.source << ": " << core::slot_names(all).front();
            // Stops at the first failing template so one bad template does not flood the output.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ReadingTemplates, LevelsChooseTheirTables) {
    core::Rng rng(11);
    std::set<std::string> gre_titles, unknown_titles;
    for (int i = 0; i < 400; ++i) {
        gre_titles.insert(core::template_passage(rng, "gre").title);
        unknown_titles.insert(core::template_passage(rng, "toefl").title);
    }
    EXPECT_EQ(gre_titles.size(), 6u);  // the six fixed ones; gre has no variable template
    // An unknown level such as toefl still draws cet4 fixed templates, even though getReadingCount
    // reports 0 for it below.
    EXPECT_EQ(unknown_titles.size(), static_cast<size_t>(core::getReadingCount("cet4")) - 1 + 6)
        << "cet4 fixed templates only (the first has a filled title)";
    EXPECT_EQ(core::getReadingCount(""), 50);
    EXPECT_EQ(core::getReadingCount("ielts"), 8);
    EXPECT_EQ(core::getReadingCount("toefl"), 0);
}

TEST(ReadingPassages, ArticlesComeFromThePoolAndTemplatesWithoutIt) {
    core::Rng rng(3);
    // A pool article with one question and no vocabulary.
    ReadingPassage article{"Bees",
                           "Bees make honey.",
                           {{"Who makes honey?", {"Bees", "Ants", "Cows", "Owls"}, "Bees"}},
                           {},
                           "real-article"};
    int from_pool = 0;
    // Between 350 and 450 of 500 draws must come from the pool, and pool articles keep an empty
    // vocabulary. With an empty pool every passage comes from a template.
    for (int i = 0; i < 500; ++i) {
        auto p = core::generateAiReading(rng, {article}, "cet6");
        from_pool += p.source == "real-article";
        if (p.source == "real-article") {
            EXPECT_TRUE(p.vocabulary.empty());
        }
    }
    EXPECT_GT(from_pool, 350);
    EXPECT_LT(from_pool, 450);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(core::generateAiReading(rng, {}, "cet6").source, "local-template");
}

TEST(ReadingPassages, ArticlePoolReadsListsAndObjectsAndRefusesBrokenFiles) {
    core::MemoryAssets assets;
    // A missing file and a file that fails to parse both yield an empty optional, not an empty
    // pool.
    EXPECT_FALSE(core::read_article_pool(&assets));
    assets.files["/reading-gen.json"] = "{not json";
    EXPECT_FALSE(core::read_article_pool(&assets));
    assets.files["/reading-gen.json"] =
        R"({"templates": [{"id": "x", "title": "T", "content": "C", "questions": [{"q": "Q?", "a": ["A", "B"], "answer": "A"}]}]})";
    auto pool = core::read_article_pool(&assets);
    ASSERT_TRUE(pool);
    ASSERT_EQ(pool->size(), 1u);
    EXPECT_EQ(
        core::to_json((*pool)[0]).dump(),
        R"({"title":"T","content":"C","questions":[{"question":"Q?","options":["A","B"],"answer":"A"}],"vocabulary":[],"source":"real-article"})");
}

}  // namespace
