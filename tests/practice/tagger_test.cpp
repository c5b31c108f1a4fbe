/*
 * Exercises the tagger in two ways. core::getPosTags splits text into written terms, each carrying
 * a comma-joined tag list. TaggedText and Pattern find tagged spans within a sentence. Most tests
 * are case tables run in a loop, streaming the text and the word or pattern into each failure
 * message. Every case builds its own objects, so nothing carries over between cases.
 */
#include "core/practice/tagger.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using core::Pattern;
using core::Tag;
using core::TaggedText;

// The tags of the first term written `word` in `text`, joined as getPosTags joins them.
std::string tags_of(const std::string& text, const std::string& word) {
    // Scans the terms in order and returns the tag field of the first whose word equals `word`
    // exactly, so case and attached punctuation must match the written form.
    for (const auto& t : core::getPosTags(text))
        if (t.word == word) return core::to_json(t)["tag"];
    // An absent word yields this marker, so the comparison fails with a readable value.
    return "(missing)";
}

struct TagCase {
    const char* text;
    const char* word;
    const char* tags;
};

TEST(Tagger, ChoosesReadingsFromContext) {
    // The pairs test words whose reading depends on their neighbours: "to" is a Preposition before
    // "school" but a Particle before "go", and "play" is a singular noun after "The" but a verb
    // after "They".
    const TagCase cases[] = {
        {"She walks to school every day.", "walks", "Verb, PresentTense"},
        {"She walks to school every day.", "to", "Preposition"},
        {"She walks to school every day.", "school", "Noun, Singular"},
        {"I want to go home.", "to", "Particle"},
        {"I want to go home.", "go", "Verb, Infinitive"},
        {"We went to the park yesterday.", "went", "Verb, PastTense"},
        {"The cake was eaten by the children.", "eaten", "Verb, PastTense, Participle"},
        {"The cake was eaten by the children.", "children", "Noun, Plural"},
        {"He has finished his homework.", "finished", "Verb, PastTense, Participle"},
        {"He has finished his homework.", "has", "Verb, Auxiliary, PresentTense"},
        {"He has finished his homework.", "his", "Noun, Pronoun, Possessive"},
        {"They are playing football.", "playing", "Verb, Gerund"},
        {"The play was very good.", "play", "Noun, Singular"},
        {"They play in the garden.", "play", "Verb, Infinitive, PresentTense"},
        {"She bought a new notebook.", "new", "Adjective"},
        {"She is happier than before.", "happier", "Adjective, Comparative"},
        {"He runs quickly.", "quickly", "Adverb"},
        {"We can swim.", "can", "Verb, Modal, Auxiliary"},
        {"We can swim.", "swim", "Verb, Infinitive"},
        {"I don't know.", "don't", "Verb, Auxiliary, PresentTense, Negative"},
        {"I met Tom in Paris.", "Paris", "Noun, Singular, ProperNoun"},
        {"Tom's bike is red.", "Tom's", "Noun, Singular, Possessive"},
        {"She has three cats.", "three", "Value, Cardinal"},
        {"The well-known writer came.", "known", "Adjective"},
        {"Please close the door.", "close", "Verb, Infinitive"},
        {"Swimming is fun.", "Swimming", "Noun, Singular"},
        {"The kitchen sink is broken.", "sink", "Noun, Singular"},
        {"他 likes 中文.", "likes", "Verb, PresentTense"},
        // A sentence without a verb gets the likeliest one.
        {"The cherry trees in the park bloom in early April.", "bloom", "Verb, Infinitive, PresentTense"},
        {"Heat the milk in the microwave.", "Heat", "Verb, Infinitive"},
        {"The author thanks her family.", "thanks", "Verb, PresentTense"},
        {"It is a dog that waits for its owner.", "waits", "Verb, PresentTense"},
    };
    for (const auto& c : cases) EXPECT_EQ(tags_of(c.text, c.word), c.tags) << c.text << " / " << c.word;
}

TEST(Tagger, ListsWrittenTermsWithTheirTags) {
    // "I'm" is one written term; the implied "am" it holds is matched but not listed.
    EXPECT_EQ(core::to_json(core::getPosTags("I'm fine, thanks!")).dump(),
              R"([{"word":"I'm","tag":"Noun, Pronoun"},{"word":"fine","tag":"Adjective"},)"
              R"({"word":"thanks","tag":""}])");
    // Empty input and input of only spaces and punctuation both give no terms.
    EXPECT_TRUE(core::getPosTags("").empty());
    EXPECT_TRUE(core::getPosTags("  ... !? ").empty());
    // Typographic quotes and apostrophes are punctuation or part of the word.
    auto terms = core::getPosTags("\u201cIt\u2019s late,\u201d she said.");
    // The four terms are It’s, late, she and said: the curly quotes are dropped while the curly
    // apostrophe stays inside the word.
    ASSERT_EQ(terms.size(), 4u);
    EXPECT_EQ(terms[0].word, "It\u2019s");
    EXPECT_EQ(terms[2].word, "she");
}

struct MatchCase {
    const char* text;
    const char* pattern;
    std::vector<std::string> matches;
};

TEST(Tagger, MatchesPatterns) {
    const MatchCase cases[] = {
        {"I bought a book yesterday.", "i #Verb #Determiner? #Noun", {"I bought a book"}},
        {"I like cats.", "i #Verb #Determiner? #Noun", {"I like cats"}},
        {"I like the old books.", "i #Verb #Determiner? #Noun", {}},
        {"i went home", "I #Verb", {"i went"}},
        {"It's beautiful here.", "(it|this|that) is #Adjective", {"It's beautiful"}},
        {"This is hard. That is easy!", "(it|this|that) is #Adjective", {"This is hard", "That is easy"}},
        {"I have a dog and I have cats.", "i have #Noun", {"I have cats"}},
        {"He was told and was asked again.", "(was|were|been|being) #PastTense", {"was told", "was asked"}},
        // A match stays inside one sentence.
        {"Look at me. I. Run home.", "i #Verb", {}},
        {"She sang; she danced.", "#Pronoun #Verb", {"She sang", "she danced"}},
        {"", "#Verb", {}},
    };
    for (const auto& c : cases) {
        TaggedText t(c.text);
        std::vector<std::string> got;
        // match returns spans, and t.text turns each span back into the words as written, such as
        // "It's beautiful" for the contracted "it is".
        for (const auto& m : t.match(c.pattern)) got.push_back(t.text(m));
        EXPECT_EQ(got, c.matches) << c.text << " ~ " << c.pattern;
        // has takes a built Pattern rather than a string, and its result must agree with whether
        // match found anything.
        EXPECT_EQ(t.has(Pattern(c.pattern)), !c.matches.empty()) << c.text;
    }
}

TEST(Tagger, GivesVerbsNounsAndWordsOfAMatch) {
    TaggedText t("I really enjoy reading old books in the library.");
    EXPECT_EQ(t.verbs(), (std::vector<std::string>{"enjoy", "reading"}));
    EXPECT_EQ(t.nouns(), (std::vector<std::string>{"I", "books", "library"}));
    auto m = t.match("i #Adverb? #Verb");
    ASSERT_EQ(m.size(), 1u);
    // words_with limits the search to the span of the match, so only the verb inside it is
    // returned and "reading" is not.
    EXPECT_EQ(t.words_with(Tag::Verb, m[0]), std::vector<std::string>{"enjoy"});
    EXPECT_TRUE(TaggedText("The sun is hot.").words_with(Tag::Noun, {0, 0}).empty());
}

TEST(Tagger, FindsQuestions) {
    // A sentence can count as a question without a question mark, as "Where is the station" does,
    // while "What a day." does not; any sentence of the text can make it true, as the "Fine." case
    // shows.
    const std::pair<const char*, bool> cases[] = {
        {"Where is the station", true}, {"Do you like tea", true}, {"Really?", true},
        {"I like tea.", false},         {"What a day.", false},    {"Fine. Can you help me", true},
        {"Is it raining?", true},       {"That is all.", false},   {"", false},
    };
    for (const auto& [text, question] : cases) EXPECT_EQ(TaggedText(text).hasQuestion(), question) << text;
}

TEST(Tagger, RejectsMalformedPatterns) {
    // Each of these fails while the Pattern is being constructed: empty or blank text, an unknown
    // tag name, an unclosed group and an empty alternative.
    for (const char* bad : {"", "   ", "#Nonsense", "(it|this", "i #Verb (a||b)"})
        EXPECT_THROW(Pattern{bad}, std::invalid_argument) << bad;
}

}  // namespace
