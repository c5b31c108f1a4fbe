/*
 * Checks how quizGenerate picks wrong options for choice questions. It must never offer a synonym
 * in either direction or the answer's own meaning, and it prefers words with the same part of
 * speech and a nearby frequency rank. Lexicon facts come from a lambda over a test map. The file
 * also covers lexicon_facts parsing of a dictionary entry, XP from quizSubmit when its session
 * counter is unreadable, the vocabTestSubmit estimate corrected by claimed pseudo words, and the
 * labelling of vocabTestGenerate items.
 */
#include "core/practice/quiz.h"
#include "core/practice/vocab_test.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using core::json;
using core::LexiconFacts;

// A library of words with meanings, and a small lexicon standing in for the dictionary.
struct QuizFixture : testing_support::CoreFixture {
    void add(const std::string& english, const std::string& chinese) {
        // Every word is added at level cet4 through the same addWord call a client would make.
        call("addWord", json::array({{{"english", english}, {"chinese", chinese}, {"level", "cet4"}}}));
    }
    json generate(core::QuizMode mode, std::int64_t count) {
        return core::quizGenerate(core->store(), core->rng(), mode, count, core::WordSource::All,
                                  [&](const std::string& w) {
                                      auto it = lexicon.find(w);
                                      return it == lexicon.end() ? LexiconFacts{} : it->second;
                                  });
    }
    std::map<std::string, LexiconFacts> lexicon;
};

// Collects the texts of every option except the one whose id equals correct_id.
std::set<std::string> wrong_options(const json& question) {
    std::set<std::string> texts;
    for (const auto& o : question["options"])
        if (o["id"] != question["correct_id"]) texts.insert(o["text"].get<std::string>());
    return texts;
}

TEST(Quiz, WrongOptionsAreNeverSynonymsNorTheSameMeaning) {
    QuizFixture f;
    f.add("big", "adj. 大的");
    f.add("large", "adj. 大的，巨大的");  // WordNet synonym of big
    f.add("great", "adj. 伟大的");        // names big as its synonym
    f.add("huge", "adj. 大的");           // the same Chinese text as big
    f.add("small", "adj. 小的");
    f.add("red", "adj. 红色的");
    f.add("quick", "adj. 快的");
    f.add("table", "n. 桌子");
    // The brace order is part of speech, frequency rank, synonyms, matching the fields read in
    // LexiconFacts tests below. Synonymy is excluded in both directions: big lists large, and
    // great lists big.
    f.lexicon["big"] = {"adj", 300, {"large"}};
    f.lexicon["great"] = {"adj", 200, {"big"}};
    for (int round = 0; round < 20; ++round) {
        // Each round reseeds to vary the draw. A round checks the question for "big" only when one
        // is generated.
        f.core->rng().seed(static_cast<std::uint64_t>(round));
        for (const auto& q : f.generate(core::QuizMode::Choice, 8)) {
            if (q["english"] != "big") continue;
            const auto wrong = wrong_options(q);
            EXPECT_EQ(wrong.size(), 3u);
            EXPECT_FALSE(wrong.count("adj. 大的，巨大的")) << "synonym offered";
            EXPECT_FALSE(wrong.count("adj. 伟大的")) << "word naming the answer as synonym offered";
            // "huge" has exactly this text, so matching the meaning text excludes it, not just
            // matching the word.
            EXPECT_FALSE(wrong.count("adj. 大的")) << "the answer's own meaning offered";
            // Three adjectives remain (small, red, quick): the noun is not needed.
            EXPECT_FALSE(wrong.count("n. 桌子"));
        }
    }
}

TEST(Quiz, PrefersTheSamePartOfSpeechAndANearFrequency) {
    QuizFixture f;
    f.add("run", "v. 跑");
    for (const char* noun : {"desk", "chair", "lamp", "door"}) f.add(noun, std::string("n. ") + noun + "义");
    f.add("walk", "v. 走");
    f.add("jump", "v. 跳");
    f.add("swim", "v. 游泳");
    f.add("abscond", "v. 潜逃");
    f.lexicon["run"] = {"v", 100, {}};
    f.lexicon["walk"] = {"v", 150, {}};
    f.lexicon["jump"] = {"v", 300, {}};
    f.lexicon["swim"] = {"v", 250, {}};
    f.lexicon["abscond"] = {"v", 19000, {}};
    for (int round = 0; round < 10; ++round) {
        f.core->rng().seed(static_cast<std::uint64_t>(round));
        for (const auto& q : f.generate(core::QuizMode::Choice, 9)) {
            if (q["english"] == "run") {
                // The four nouns differ in part of speech, and "abscond" shares the part of speech
                // but has rank 19000 against run's 100. So the three verbs ranked 150 to 300 must
                // be the wrong options every time.
                EXPECT_EQ(wrong_options(q), (std::set<std::string>{"v. 走", "v. 跳", "v. 游泳"}));
            }
        }
    }
}

TEST(Quiz, LexiconFactsFromADictionaryEntry) {
    const json entry = {{"pos", "n:30/v:70"},
                        {"translation", "n. 跑"},
                        {"frq", 812},
                        {"definition", "n. a race\nSynonyms: Sprint, dash"}};
    const LexiconFacts facts = core::lexicon_facts(entry);
    // Of "n:30/v:70" the larger share, v, wins. frq becomes the rank, and the "Synonyms:" line is
    // split on commas and lowercased.
    EXPECT_EQ(facts.pos, "v");
    EXPECT_EQ(facts.frequency_rank, 812);
    EXPECT_EQ(facts.synonyms, (std::vector<std::string>{"sprint", "dash"}));
    // Without a pos field, the part of speech comes from the translation's leading "adj." A null
    // entry gives empty facts.
    EXPECT_EQ(core::lexicon_facts(json{{"translation", "adj. 大的"}}).pos, "adj");
    EXPECT_TRUE(core::lexicon_facts(nullptr).synonyms.empty());
}

TEST(Quiz, AnUnreadableSessionCounterStillAwardsXp) {
    testing_support::CoreFixture f;
    f.kv.write(core::kQuizSessionsKey, "not json");
    const json r = f.call("quizSubmit", {10, 10});
    // A perfect 10 of 10 still earns 130 XP. The corrupt counter is left as written and the
    // perfect-quiz key is not created. Once the key is removed, a fresh counter for the day is
    // written and the perfect count starts at 1.
    EXPECT_EQ(r["xp_gained"], 130);
    EXPECT_EQ(*f.kv.read(core::kQuizSessionsKey), "not json");
    EXPECT_FALSE(f.kv.read(core::kPerfectQuizKey).has_value());
    EXPECT_EQ(f.call("achievements")["xp"], 130);
    f.kv.remove(core::kQuizSessionsKey);
    f.call("quizSubmit", {5, 5});
    EXPECT_EQ(*f.kv.read(core::kQuizSessionsKey), R"({"2026-03-01":1})");
    EXPECT_EQ(*f.kv.read(core::kPerfectQuizKey), "1");
}

struct EstimateCase {
    // real and known count real words and how many were marked known; pseudo and claimed do the
    // same for pseudo words.
    int real, known, pseudo, claimed;
    std::int64_t estimate, score;
    const char* confidence;
};

TEST(VocabTest, EstimateCorrectsForClaimedPseudoWords) {
    // With h = known/real and f = claimed/pseudo, the rows fit h − f floored at zero and scaled to
    // 20000 words and 100 points. For example, 0.75 − 0.25 = 0.5 gives 10000 and 50, and 0.425
    // gives 8500 and a rounded 43.
    const EstimateCase cases[] = {
        {40, 30, 20, 5, 10000, 50, "medium"},  // h 0.75, f 0.25
        {10, 7, 0, 0, 14000, 70, "medium"},    // exactly 0.7 is not high
        {40, 40, 20, 0, 20000, 100, "high"},  {40, 40, 20, 20, 0, 0, "low"}, {40, 4, 20, 10, 0, 0, "low"},  // h below f
        {40, 17, 20, 0, 8500, 43, "medium"},                                                                // 0.425
    };
    for (const auto& c : cases) {
        std::vector<core::TestAnswer> answers;
        // Each answer is a pair: whether the word is real, and whether the learner claimed to know
        // it.
        for (int i = 0; i < c.real; ++i) answers.push_back({true, i < c.known});
        for (int i = 0; i < c.pseudo; ++i) answers.push_back({false, i < c.claimed});
        const json r = core::vocabTestSubmit(answers);
        EXPECT_EQ(r["estimated_vocab"], c.estimate) << c.real << "/" << c.known;
        EXPECT_EQ(r["adjusted_score"], c.score) << c.real << "/" << c.known;
        EXPECT_EQ(r["confidence_level"], c.confidence) << c.real << "/" << c.known;
    }
}

TEST(VocabTest, ItemsAreLabelledAndPseudoWordsComeFromTheList) {
    testing_support::CoreFixture f;
    for (int i = 0; i < 50; ++i)
        f.call("addWord", json::array({{{"english", "w" + std::to_string(i)}, {"level", "cet4"}}}));
    // Fifty real words are stored first so the real items can be drawn. The call must return 60
    // items, checked below as 40 real and 20 distinct pseudo words.
    const json test = f.call("vocabTestGenerate", {8, 20, "all"});
    ASSERT_EQ(test["total_questions"], 60);
    std::set<std::string> pseudo;
    int real = 0;
    for (const auto& item : test["test_words"]) {
        if (item["is_real"] == true) {
            ++real;
            EXPECT_NE(item["band"], "pseudo");
        } else {
            EXPECT_EQ(item["band"], "pseudo");
            pseudo.insert(item["word"].get<std::string>());
        }
    }
    EXPECT_EQ(real, 40);
    EXPECT_EQ(pseudo.size(), 20u);
    // Pseudo words come from a fixed list, which must include these two.
    EXPECT_TRUE(pseudo.count("sprocket") && pseudo.count("glimmer"));
}

}  // namespace
