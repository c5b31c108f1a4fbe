/*
 * Checks how dialogues are filled and chosen. Each entry of the bundled dialogue file is filled
 * thirty times with a seeded Rng, and the result must show at least nine turns and no leftover
 * {slot}; every listed topic's fixed dialogues must show no slot either. A small inline entry
 * shows that slot values stay fixed within one dialogue. generateConversation must fall back to
 * five fixed local-template dialogues when given no entries, and must take between 300 and 400 of
 * 500 dialogues from the file when entries are given.
 */
#include "core/practice/conversation.h"

#include "core/practice/slots.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

nlohmann::json dialogue_file() {
    // The whole file is read into a string before parsing, so a malformed or unreadable file makes
    // parse throw and fails the test instead of yielding an empty list.
    std::ifstream in(std::string(LEXIWELL_SOURCE_DIR) + "/data/conversation-gen.json");
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

// What the learner sees of a dialogue: its title, speakers and turns.
std::string shown(const core::ConversationScript& s) {
    std::string all = s.topic;
    for (const auto& t : s.dialogue) all += " " + t.speaker + ": " + t.text;
    return all;
}

TEST(Conversation, EveryDialogueIsShownWithAllSlotsFilled) {
    const auto entries = dialogue_file();
    // Pins the size of the data file, so adding or removing an entry means changing this count.
    ASSERT_EQ(entries.size(), 46u);
    core::Rng rng(5);
    for (const auto& entry : entries) {
        for (int round = 0; round < 30; ++round) {
            auto s = core::fill_dialogue(rng, entry);
            EXPECT_GE(s.dialogue.size(), 9u) << entry["id"];
            auto open = core::slot_names(shown(s));
            // The streamed open.front() is evaluated only when the assertion fails, so it never
            // reads an empty vector.
            ASSERT_TRUE(open.empty()) << entry["id"] << ": {" << open.front() << "}";
        }
    }
    for (const char* topic : {"daily", "travel", "food", "shopping", "work", "study", "hobby", "technology"})
        for (const auto& s : core::fixed_dialogues(topic)) EXPECT_TRUE(core::slot_names(shown(s)).empty()) << s.topic;
}

TEST(Conversation, ASlotKeepsItsValueAndAnUnknownSlotStaysAsWritten) {
    const auto entry = nlohmann::json::parse(R"({"title": "At {place}", "words": ["a"],
        "vars": {"place": ["the {thing} shop"], "thing": ["{place}"], "dish": ["soup", "rice", "fish", "tea"]},
        "dialogue": [{"s": "A", "t": "I want {dish}."}, {"s": "B", "t": "{dish}? And {nowhere}."}]})");
    core::Rng rng(1);
    for (int i = 0; i < 20; ++i) {
        auto s = core::fill_dialogue(rng, entry);
        EXPECT_EQ(s.topic, "At the {place} shop");  // {thing} leads back to {place}, which stays
        auto dish = s.dialogue[0].text.substr(7, s.dialogue[0].text.size() - 8);
        EXPECT_EQ(s.dialogue[1].text, dish + "? And {nowhere}.");
    }
}

TEST(Conversation, TopicsChooseFixedDialoguesWhenTheFileIsMissing) {
    core::Rng rng(9);
    std::set<std::string> titles;
    for (int i = 0; i < 200; ++i) {
        // An empty entry array forces the local-template source, and 200 draws must reach exactly
        // the five titles below and no others.
        auto s = core::generateConversation(rng, nlohmann::json::array(), "sports");
        EXPECT_EQ(s.source, "local-template");
        titles.insert(s.topic);
    }
    EXPECT_EQ(titles,
              (std::set<std::string>{"Ordering Food at a Restaurant", "Asking for Directions", "At the Doctor's Office",
                                     "Making a Phone Appointment", "At the Post Office"}));
    int from_file = 0;
    const auto entries = dialogue_file();
    for (int i = 0; i < 500; ++i)
        from_file += core::generateConversation(rng, entries, "work").source == "real-conversation";
    EXPECT_GT(from_file, 300);
    EXPECT_LT(from_file, 400);
}

}  // namespace
