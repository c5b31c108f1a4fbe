#pragma once
// A small part-of-speech tagger for English and a matcher of word-and-tag patterns over its
// output, used by the grammar checker and the chat partner. The lexicon is derived from ECDICT
// and WordNet at build time; a few contextual rules choose between a word's readings.
//
// Patterns are blank-separated elements: a literal word ("i", matched case-insensitively), a
// tag ("#Verb"), alternatives of words and tags ("(it|this|that)", "(is|#Modal)"), each
// optionally followed by "?" when it may be left out ("#Determiner?"). A match never crosses a
// sentence end.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

enum class Tag : std::uint8_t {
    Noun,
    Singular,
    Plural,
    ProperNoun,
    Pronoun,
    Possessive,
    Verb,
    Copula,
    Modal,
    Auxiliary,
    Infinitive,
    PresentTense,
    PastTense,
    Participle,
    Gerund,
    Negative,
    Adjective,
    Comparative,
    Superlative,
    Adverb,
    Determiner,
    Preposition,
    Conjunction,
    Particle,
    QuestionWord,
    Value,
    Cardinal,
    Ordinal,
    Expression,
    Count_
};

// A set of tags, one bit each.
class TagSet {
public:
    constexpr TagSet() = default;
    constexpr TagSet(std::initializer_list<Tag> tags) {
        for (Tag t : tags) add(t);
    }
    constexpr void add(Tag t) { bits_ |= bit(t); }
    constexpr void remove(Tag t) { bits_ &= ~bit(t); }
    constexpr bool has(Tag t) const { return (bits_ & bit(t)) != 0; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool operator==(const TagSet&) const = default;
    // Tag names in the enum's order ("Noun", "Singular").
    std::vector<std::string_view> names() const;

private:
    static constexpr std::uint32_t bit(Tag t) { return 1u << static_cast<unsigned>(t); }
    std::uint32_t bits_ = 0;
};

// The tag of a name ("Verb"); throws std::invalid_argument for an unknown name.
Tag tag_named(std::string_view name);

struct Term {
    std::string text;    // as written, without surrounding punctuation; empty for an implied word
    std::string normal;  // lower case; for an implied word the word it stands for ("am" of "I'm")
    TagSet tags;
    size_t start = 0;  // byte offsets of `text` in the tagged text
    size_t end = 0;
    bool sentence_end = false;  // the last term of its sentence
    bool question = false;      // the last term of a sentence that ends in "?"
};

class Pattern {
public:
    // Throws std::invalid_argument for a malformed pattern (empty, unknown tag, unbalanced
    // parenthesis).
    explicit Pattern(std::string_view source);

    struct Choice {
        bool is_tag = false;
        Tag tag{};
        std::string word;  // lower case
    };
    struct Element {
        std::vector<Choice> choices;
        bool optional = false;
    };
    const std::vector<Element>& elements() const { return elements_; }

private:
    std::vector<Element> elements_;
};

// A match: terms [first, last] of the text.
struct Match {
    size_t first = 0;
    size_t last = 0;
};

class TaggedText {
public:
    explicit TaggedText(std::string_view text);

    const std::vector<Term>& terms() const { return terms_; }
    const std::string& source() const { return source_; }

    // Non-overlapping matches, left to right; optional elements are taken when they fit.
    std::vector<Match> match(const Pattern& pattern) const;
    std::vector<Match> match(std::string_view pattern) const { return match(Pattern(pattern)); }
    bool has(const Pattern& pattern) const;
    // The text of a match: the source from its first to its last written word.
    std::string text(const Match& m) const;
    // The written words of the terms of `m` (all terms without one) that carry `tag`.
    std::vector<std::string> words_with(Tag tag) const;
    std::vector<std::string> words_with(Tag tag, const Match& m) const;
    std::vector<std::string> verbs() const { return words_with(Tag::Verb); }
    std::vector<std::string> nouns() const { return words_with(Tag::Noun); }
    // Whether a sentence of the text is a question: it ends in "?", or begins with a question
    // word or with an auxiliary followed by its subject ("Do you ...", "Is it ...").
    bool hasQuestion() const;

private:
    std::string source_;
    std::vector<Term> terms_;
};

// One term with its tags, the record `getPosTags` lists: {word, tag} with the tags joined by
// ", ".
struct TaggedTerm {
    std::string word;
    TagSet tags;
};
nlohmann::ordered_json to_json(const TaggedTerm& t);
nlohmann::ordered_json to_json(const std::vector<TaggedTerm>& terms);

// Every written term of the text in order, with its tags (Expression is left out).
std::vector<TaggedTerm> getPosTags(std::string_view text);

}  // namespace core
