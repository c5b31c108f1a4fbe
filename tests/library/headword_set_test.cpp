// The import's set of headwords: membership, duplicates, and growth far past its first size.

#include "core/library/headword_set.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

TEST(HeadwordSet, adds_each_word_once) {
    core::HeadwordSet set;
    struct Step {
        const char* word;
        bool added;
    };
    const Step steps[] = {
        {"apple", true}, {"apple", false}, {"Apple", true}, {"", true},   {"", false},
        {"app", true},   {"apples", true}, {"pple", true},  {"ap", true}, {"apple", false},
    };
    // Each step's flag is whether the word was new to the set: "Apple" is added beside "apple", so
    // matching is case-sensitive, and the empty string is stored like any other word.
    for (const auto& s : steps) EXPECT_EQ(set.insert(s.word), s.added) << s.word;
    // The seven distinct words are apple, Apple, the empty word, app, apples, pple and ap.
    EXPECT_EQ(set.size(), 7u);
    EXPECT_TRUE(set.contains("pple"));
    EXPECT_FALSE(set.contains("appl"));
}

TEST(HeadwordSet, agrees_with_a_standard_set_while_it_grows) {
    core::HeadwordSet set(4);  // sized far too small: it must grow many times
    std::unordered_set<std::string> expected;
    for (int i = 0; i < 50000; ++i) {
        // The index is reduced modulo 30011, so 50000 inserts must repeat words and take the
        // duplicate path while the set grows from 4.
        const std::string word = "w" + std::to_string((i * 7919) % 30011);
        ASSERT_EQ(set.insert(word), expected.insert(word).second) << word;
    }
    EXPECT_EQ(set.size(), expected.size());
    // The check runs past 30010, so words w30011 to w30999 were never inserted and contains must
    // answer false for them.
    for (int i = 0; i < 31000; ++i) {
        const std::string word = "w" + std::to_string(i);
        EXPECT_EQ(set.contains(word), expected.count(word) > 0) << word;
    }
}
