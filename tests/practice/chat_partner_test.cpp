/*
 * Tests the chat partner's reply choice (`voiceRespond`) and its whole-word key matching
 * (`contains_words`). `read_cases` turns a text file into cases, each holding a history, a message
 * and the set of replies that fit. Every case is run with twelve seeds, so several random choices
 * are checked. Odd or empty messages must still get a non-empty reply.
 */
#include "core/practice/chat_partner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using core::ChatMessage;

struct ChatCase {
    // The file line of the message, used in failure output.
    int line = 0;
    std::vector<ChatMessage> history;
    std::string message;
    std::set<std::string> fitting;
};

// tests/practice/chat_messages.txt: "@ ROLE: TEXT" history lines, "> MESSAGE", then "= REPLY"
// lines with every reply that fits it.
std::vector<ChatCase> read_cases() {
    std::ifstream in(std::string(LEXIWELL_SOURCE_DIR) + "/tests/practice/chat_messages.txt");
    std::vector<ChatCase> cases;
    ChatCase next;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        // Blank lines, one-character lines and '#' comments are skipped. Every other line is a
        // marker, a space and then text, hence substr(2).
        if (line.size() < 2 || line[0] == '#') continue;
        std::string rest = line.substr(2);
        if (line[0] == '@') {
            auto colon = rest.find(": ");
            // The role runs up to the first ": " and the text follows it.
            next.history.push_back({rest.substr(0, colon), rest.substr(colon + 2)});
        } else if (line[0] == '>') {
            next.line = n;
            next.message = rest;
            // A '>' line closes a case with the history gathered so far; the next case starts with
            // an empty history. Later '=' lines attach to this closed case.
            cases.push_back(std::move(next));
            next = ChatCase{};
        } else if (line[0] == '=' && !cases.empty()) {
            cases.back().fitting.insert(rest);
        }
    }
    return cases;
}

TEST(ChatPartner, OrdinaryMessagesGetAFittingReply) {
    auto cases = read_cases();
    // An unopened file gives zero cases, so this floor also catches a missing or misread file.
    ASSERT_GE(cases.size(), 30u);
    for (const auto& c : cases) {
        ASSERT_FALSE(c.fitting.empty()) << "chat_messages.txt:" << c.line;
        for (std::uint64_t seed = 0; seed < 12; ++seed) {
            core::Rng rng(seed);
            auto reply = core::voiceRespond(rng, c.history, c.message);
            EXPECT_TRUE(c.fitting.count(reply))
                << "chat_messages.txt:" << c.line << " \"" << c.message << "\" got \"" << reply << "\"";
        }
    }
}

TEST(ChatPartner, KeysMatchWholeWordsAndPhrases) {
    struct Row {
        const char* text;
        const char* phrase;
        bool inflected;
        bool found;
    };
    const Row rows[] = {
        {"hi there", "hi", false, true},
        {"i think this is fine", "hi", false, false},
        {"i'm from china", "hi", false, false},
        {"i know", "no", false, false},
        {"no, thanks", "no", false, true},
        {"okay", "ok", false, false},
        {"how are you?", "how are you", false, true},
        {"nice to meet you", "nice to meet", false, true},
        {"i go to school", "cool", true, false},
        {"i enjoyed it", "enjoy", true, true},
        {"i missed you", "miss", true, true},
        {"a mission", "miss", true, false},
        {"", "hi", false, false},
    };
    // Phrases match whole words, so "hi" is not found in "think" or "this", nor "ok" in "okay".
    // With inflected set, "enjoyed" and "missed" match but "mission" does not.
    for (const auto& r : rows) EXPECT_EQ(core::contains_words(r.text, r.phrase, r.inflected), r.found) << r.text;
}

TEST(ChatPartner, EveryMessageGetsAReply) {
    core::Rng rng(1);
    // Covers empty, blank and punctuation-only input, a non-ASCII byte string and a long
    // repetition.
    for (const char* m :
         {"", "   ", "?", "Zzz", "!!!", "\xe4\xbd\xa0\xe5\xa5\xbd", "I I I I I I I I I I I I I I I I I"})
        EXPECT_FALSE(core::voiceRespond(rng, {}, m).empty()) << m;
}

}  // namespace
