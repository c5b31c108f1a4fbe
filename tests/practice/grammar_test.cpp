/*
 * Checks checkSentenceGrammar, which returns issues as (type, Chinese message, suggestion) triples
 * together with a correct flag and a joined feedback_cn. Several tests compare whole issue lists,
 * including their order. A table pairs each rule family with a sentence it must flag and a near
 * miss it must spare. A list of correct sentences must raise no agreement or singular-plural
 * issue. The tagger stage nlpCheckGrammar is tested on its own, including its long-sentence
 * message. Finally, third_person_s spelling is checked.
 */
#include "core/practice/grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::GrammarIssue;

// Keeps only the issue list, dropping the correct flag and the summary text.
std::vector<GrammarIssue> issues_of(const std::string& sentence) { return core::checkSentenceGrammar(sentence).issues; }

TEST(Grammar, EdgeCasesOfTheRuleFamilies) {
    // Both capitalization issues come out, the sentence-initial one first. Each suggestion quotes
    // only the corrected span, not the whole sentence.
    EXPECT_EQ(issues_of("i am happy"),
              (std::vector<GrammarIssue>{{"capitalization", "句子首字母应大写", "I am happy"},
                                         {"capitalization", "\"i\" 作为人称代词时应该大写为 \"I\"", "I am"}}));
    // The article issue precedes the agreement issue, even though "have" comes earlier in the
    // sentence than "a apple".
    EXPECT_EQ(issues_of("She have a apple."),
              (std::vector<GrammarIssue>{{"article", "\"a\" 后面跟元音开头的词时应用 \"an\"", "an apple"},
                                         {"agreement", "主语 she 是第三人称单数，动词应加 -s", "she has"}}));
    // For "are" the suggested form is "is" rather than an added -s, and the subject appears
    // lowercased in both the message and the suggestion.
    EXPECT_EQ(issues_of("She are happy."),
              (std::vector<GrammarIssue>{{"agreement", "主语 she 是第三人称单数，动词应加 -s", "she is"}}));
    EXPECT_EQ(issues_of("This books are old."),
              (std::vector<GrammarIssue>{
                  {"singular-plural", "\"this\" 后应跟单数名词，但 \"books\" 是复数", "these books"}}));
    EXPECT_EQ(issues_of("I like very much her."),
              (std::vector<GrammarIssue>{{"word-order", "宾语应紧接动词后", "like her very much"}}));
    // The suggestion lists the possible prepositions instead of rewriting the sentence's own "on".
    EXPECT_EQ(issues_of("We sat on right side."),
              (std::vector<GrammarIssue>{{"article", "\"right\" 前通常需要 \"the\"", "in/on/at/by/as the right"}}));
    // The message quotes the subject lowercased ("i"), even though the sentence has "I".
    EXPECT_EQ(issues_of("If I was rich, I would travel."),
              (std::vector<GrammarIssue>{{"subjunctive", "\"If i was\" 在虚拟条件句中应用 \"were\"", "if i were"}}));
}

TEST(Grammar, SummaryAndRecord) {
    auto ok = core::checkSentenceGrammar("We walked to the river after lunch.");
    // A correct sentence still carries a feedback_cn line. The blank sentence below leaves that
    // field out of the record entirely.
    EXPECT_EQ(core::to_json(ok).dump(), R"({"correct":true,"issues":[],"feedback_cn":"句子语法正确!"})");
    // A blank sentence is correct and has no summary.
    EXPECT_EQ(core::to_json(core::checkSentenceGrammar(" \t ")).dump(), R"({"correct":true,"issues":[]})");
    auto bad = core::checkSentenceGrammar("She have a apple.");
    EXPECT_FALSE(bad.correct);
    // feedback_cn is built from each issue's message and suggestion joined by ":", with issues
    // separated by ";" in issue order.
    EXPECT_EQ(bad.feedback_cn,
              "\"a\" 后面跟元音开头的词时应用 \"an\":an apple;主语 she 是第三人称单数，动词应加 -s:she has");
}

// Correct sentences that a word count or a final s alone would flag: a modal, an adverb or a
// past form after he/she/it, a bare verb after do/let/make, the pronoun as an object, and a
// verb or a singular noun in -s/-x after this/that, much or each, an adjective or number after these.
TEST(Grammar, CorrectSentencesRaiseNoAgreementOrPluralIssue) {
    // Only agreement and singular-plural issues fail here, so other families such as
    // capitalization or style may still fire on these sentences.
    for (const char* sentence : {"He can swim.",
                                 "She had a vivid dream.",
                                 "He will come.",
                                 "It rained.",
                                 "He often goes home.",
                                 "She also likes tea.",
                                 "He just left.",
                                 "I like it very much.",
                                 "I bought it today.",
                                 "Give it back to me.",
                                 "Does she like tea?",
                                 "Why did he go?",
                                 "Let it go.",
                                 "They made him go.",
                                 "We watched it grow.",
                                 "This is a book.",
                                 "That was fun.",
                                 "That makes sense.",
                                 "This box is heavy.",
                                 "This class starts soon.",
                                 "She read a magazine.",
                                 "The school announced that classes would start later.",
                                 "Handle these old glasses with care.",
                                 "Look at these two pictures.",
                                 "How much is this parcel?",
                                 "Each class sends a student."})
        for (const auto& issue : issues_of(sentence))
            EXPECT_TRUE(issue.type != "agreement" && issue.type != "singular-plural")
                << sentence << ": " << issue.message << " / " << issue.suggestion;
}

// One row of the family table: a sentence that must be flagged with an exact suggestion, and a
// close variant that must not be flagged at all for that family.
struct FamilyCase {
    const char* type;
    const char* hit;         // raises an issue of `type`
    const char* suggestion;  // the suggestion of that issue
    const char* near_miss;   // raises none of `type`
};

// Some suggestions are Chinese guidance rather than a rewrite. All confusable rows share one such
// text, so those rows are told apart only by whether the issue fires.
TEST(Grammar, EachRuleFamilyHitsAndSparesItsNearMiss) {
    const FamilyCase cases[] = {
        {"capitalization", "Yesterday i was ill.", "I was", "Yesterday I was ill."},
        {"capitalization", "the sky is blue.", "The sky is blue.", "The sky is blue."},
        {"article", "He is an teacher.", "a teacher", "He is an honest man."},
        {"article", "She gave me an advice.", "去掉 \"an\" 或用量词", "She gave me a book."},
        {"article", "My father is doctor.", "a/an/the doctor", "My father is a doctor."},
        {"article", "He lives in the China.", "China", "He lives in China."},
        {"agreement", "He go to school by bus.", "he goes", "He goes to school by bus."},
        {"agreement", "She don't like milk.", "she doesn't", "She doesn't like milk."},
        {"agreement", "They doesn't like milk.", "they don't", "They don't like milk."},
        {"agreement", "There's cats in the garden.", "There are cats", "There's a cat in the garden."},
        {"agreement", "Each of the students are here.", "each of students is", "Each of the students is here."},
        {"preposition", "You can depend of me.", "depend on", "You can depend on me."},
        {"preposition", "Where is the station at?", "去掉多余的介词", "Where is the station?"},
        {"preposition", "Please pay attention on the road.", "pay attention to", "Please pay attention to it."},
        {"word-order", "I very like music.", "really like 或 like very much", "I really like music."},
        {"word-order", "i know what is this.", "...what this is...", "i know what this is."},
        {"tense", "Yesterday I go to the park.", "...went...", "Yesterday I went to the park."},
        {"tense", "Last week we play football.", "...played...", "Last week we played football."},
        {"tense", "She has already finish the work.", "already finished", "She has already finished the work."},
        {"tense", "Since 2010 I lived here.", "have lived", "Since 2010 I have lived here."},
        {"singular-plural", "I like this books.", "these books", "I like these books."},
        {"singular-plural", "Every students must come.", "every student", "Every student must come."},
        {"singular-plural", "He has much friends.", "many friends", "He has many friends."},
        {"double-negative", "I don't have no money.", "don't have any", "I don't have any money."},
        {"comparative", "My room is more big than yours.", "bigger", "My room is bigger than yours."},
        {"comparative", "It is most easiest.", "easiest", "It is the easiest."},
        {"modal", "You must to go now.", "must go", "You must go now."},
        {"modal", "He cans swim.", "can", "He can swim well."},
        {"gerund", "I enjoy to read books.", "enjoy reading", "I enjoy reading books."},
        {"gerund", "I look forward to see you.", "look forward to seeing", "I look forward to seeing you."},
        {"infinitive", "I want going home.", "want to go", "I want to go home."},
        {"infinitive", "Let me to help you.", "let help", "Let me help you."},
        {"redundancy", "The final outcome was good.", "outcome", "The outcome was good."},
        {"confusable", "I could of done it.", "请确认上下文", "I could have done it."},
        {"confusable", "I think youre late.", "请确认上下文", "I like your plan and their house."},
        {"confusable", "I think its a nice day.", "请确认上下文", "I think it's a nice day."},
        {"subjunctive", "I wish I was taller.", "wish i were", "I wish I were taller."},
        {"subjunctive", "If he was here, he would help.", "if he were", "If he was not here, we waited."},
    };
    // A hit passes if any issue matches both the type and the suggestion. A near miss fails on any
    // issue of that type, whatever its suggestion, but other families may still fire on it.
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& issue : issues_of(c.hit))
            if (issue.type == c.type && issue.suggestion == c.suggestion) found = true;
        EXPECT_TRUE(found) << c.hit << " should raise " << c.type << " / " << c.suggestion;
        for (const auto& issue : issues_of(c.near_miss))
            EXPECT_NE(issue.type, c.type) << c.near_miss << ": " << issue.message << " / " << issue.suggestion;
    }
}

// Runs the tagger stage directly and compares the ordered list of issue types for each text. The
// empty text must yield no issues.
TEST(Grammar, TaggerStage) {
    struct Case {
        const char* text;
        std::vector<std::string> types;
    };
    const Case cases[] = {
        {"Everyone know the answer to this question.", {"nlp-agreement"}},
        {"Everyone knows the answer to this question.", {}},
        {"I don't like coffee. Neither do I.", {}},
        {"The window was broken and the door was opened.", {"nlp-style"}},
        {"The window was broken and the door is open now.", {}},
        {"Where you going with that bag?", {"nlp-word-order"}},
        {"Where are you going with that bag?", {}},
        {"There have many people in the park.", {"nlp-grammar"}},
        {"She visited me and we go out and it is fun.", {"nlp-tense"}},
        {"She visited me and we went out and it was fun.", {}},
        {"A cup of hot green tea for you and me.", {"sentence-structure"}},
        {"The children in the neighbourhood play together after school.", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> types;
        for (const auto& issue : core::nlpCheckGrammar(c.text)) types.push_back(issue.type);
        EXPECT_EQ(types, c.types) << c.text;
    }
    // Checks the full message and the suggestion of the agreement issue, which keeps the subject's
    // original capital.
    auto agreement = core::nlpCheckGrammar("Everyone know the answer to this question.");
    ASSERT_EQ(agreement.size(), 1u);
    EXPECT_EQ(agreement[0].message, "NLP检测：主语 \"Everyone\" 是第三人称单数，动词应加 -s");
    EXPECT_EQ(agreement[0].suggestion, "Everyone knows");

    // 31 repetitions of the four-word phrase, plus "home.", make 31 × 4 + 1 = 125 words, the count
    // quoted in the expected message.
    std::string long_text;
    for (int i = 0; i < 31; ++i) long_text += "we walked far and ";
    bool long_found = false;
    for (const auto& issue : core::nlpCheckGrammar(long_text + "home."))
        if (issue.message == "句子过长（125 个词），建议拆分成短句") long_found = true;
    EXPECT_TRUE(long_found);

    // The stage runs only from five words on.
    EXPECT_TRUE(issues_of("Where you going?").empty());
    // The same fault at five words is reported through checkSentenceGrammar, which shows that the
    // full checker runs the tagger stage.
    EXPECT_FALSE(issues_of("Where you going with it?").empty());
}

TEST(Grammar, ThirdPersonForms) {
    // The rows cover -es after o, ch, sh, x, z and s, and consonant y becoming -ies. There are no
    // irregular forms, so "have" gives "haves" and "can" gives "cans".
    const std::pair<const char*, const char*> cases[] = {
        {"go", "goes"},       {"watch", "watches"}, {"wish", "wishes"}, {"fix", "fixes"}, {"buzz", "buzzes"},
        {"study", "studies"}, {"play", "plays"},    {"have", "haves"},  {"can", "cans"},  {"miss", "misses"}};
    for (const auto& [verb, form] : cases) EXPECT_EQ(core::third_person_s(verb), form) << verb;
    // With the second argument false, "buzz" takes a plain s; this is the only case checked with
    // that flag.
    EXPECT_EQ(core::third_person_s("buzz", false), "buzzs");
}

}  // namespace
