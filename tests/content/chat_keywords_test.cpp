// Checks data/chat_keywords.json, the keyword table of the chat partner: every key in
// matching order (the first key found in a message wins, so order is behaviour), the
// number of replies per key, and the replies that are fixed word for word.

#include "content_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using content::source_dir;

// The keys in the order they are tried.
const std::vector<std::string> kExpectedKeys = {
    "hello",       "hi",          "hey",        "morning",      "afternoon",  "evening",
    "goodbye",     "bye",         "see you",    "nice to meet", "thanks",     "thank",
    "sorry",       "apologize",   "excuse me",  "yes",          "yeah",       "sure",
    "ok",          "agree",       "absolutely", "correct",      "right",      "exactly",
    "true",        "good idea",   "no",         "don't",        "never",      "happy",
    "sad",         "tired",       "excited",    "nervous",      "afraid",     "worried",
    "bored",       "interesting", "fun",        "love",         "like",       "believe",
    "feel",        "maybe",       "probably",   "suppose",      "hope",       "wish",
    "how are you", "how's it",    "what's up",  "how's",        "what about", "english",
    "learn",       "practice",    "study",      "vocabulary",   "grammar",    "pronunciation",
    "word",        "reading",     "writing",    "listening",    "speaking",   "today",
    "tomorrow",    "every day",   "always",     "sometimes",    "usually",    "often",
    "work",        "job",         "school",     "teacher",      "student",    "exam",
    "class",       "travel",      "go",         "visit",        "city",       "country",
    "home",        "place",       "eat",        "food",         "restaurant", "breakfast",
    "lunch",       "dinner",      "family",     "mother",       "father",     "parent",
    "brother",     "sister",      "friend",     "hobby",        "music",      "song",
    "movie",       "film",        "game",       "sport",        "exercise",   "run",
    "swim",        "shop",        "buy",        "money",        "price",      "expensive",
    "cheap",       "health",      "doctor",     "sick",         "headache",   "cold",
    "rain",        "sunny",       "hot",        "spring",       "summer",     "autumn",
    "winter",      "phone",       "computer",   "want",         "need",       "have",
    "get",         "make",        "do",         "take",         "give",       "try",
    "come",        "question",    "why",        "what",         "where",      "when",
    "how",         "who",         "well",       "perfect",      "nice",       "amazing",
    "wonderful",   "awesome",     "fantastic",  "excellent",    "beautiful",  "congratulations",
    "understand",  "remember",    "mean",       "explain",      "clear",      "confused",
    "help",        "please",      "could",      "would",        "can",        "so",
    "actually",    "really",      "perhaps",    "basically",    "honestly",   "seriously",
};

// Keys whose replies are fixed text, in reply order.
const std::vector<std::pair<std::string, std::vector<std::string>>> kFixedReplies = {
    {"hello", {"Hello! Nice to meet you. How are you today?", "Hi there! How can I help you practice English today?"}},
    {"hi", {"Hi! Great to see you practicing English.", "Hello! Ready to practice some more?"}},
    {"hey", {"Hey! How's it going?", "Hey there! What would you like to talk about?"}},
    {"morning",
     {"Good morning! I hope you had a great start to your day.", "Good morning! Ready to learn some English today?"}},
    {"afternoon", {"Good afternoon! How's your day going so far?", "Good afternoon! Let's practice some English."}},
    {"evening", {"Good evening! Nice to see you practicing after a long day.", "Good evening! How was your day?"}},
    {"goodbye", {"Goodbye! Come back anytime to practice more.", "See you later! Keep studying every day."}},
    {"bye", {"Bye! Have a great day!", "See you! Practice makes perfect."}},
    {"see you", {"See you later! Keep up the great work.", "See you next time! Don't forget to review your words."}},
    {"nice to meet",
     {"Nice to meet you too! Where are you from?", "Nice to meet you! I hope we can have a great conversation."}},
    {"thanks", {"You're welcome! Keep up the great work.", "My pleasure! Learning English takes practice."}},
    {"thank",
     {"You're very welcome! Is there anything else you'd like to know?", "Happy to help! That's what I'm here for."}},
    {"sorry",
     {"No need to apologize! Making mistakes is part of learning.", "Don't worry! Every mistake helps you improve."}},
    {"how are you", {"I'm doing great, thank you! How about you?", "I'm good! Thanks for asking. How are you?"}},
    {"what's up", {"Not much! Just here to practice English with you.", "Hey! Ready for some English practice?"}},
    {"no", {"I understand. Is there something else you'd like to discuss?", "No problem. What topic interests you?"}},
    {"yes", {"Great! What else would you like to talk about?", "Excellent! Let's continue."}},
    {"never",
     {"Never? That's interesting. Why not?", "I see. Is there a reason you feel that way?",
      "Never say never! You might surprise yourself.", "Is there a reason you never do that? I'm curious."}},
    {"cold",
     {"Having a cold is no fun. Get well soon!", "I hope your cold gets better quickly. Drink warm tea!",
      "Cold weather calls for warm clothes! Stay cozy.", "Brr, it's cold! Time for hot chocolate and a warm blanket."}},
    {"well",
     {"Well done! You should be proud.", "Very well! Keep up the excellent work.",
      "Well, that's an interesting way to look at it!", "Well, let's talk about it. What do you think?"}},
    {"english",
     {"English takes practice! You're doing great.", "Keep practicing English every day, and you'll improve!"}},
    {"vocabulary",
     {"Building vocabulary takes time. Keep learning new words every day!",
      "Try using new words in sentences to remember them better."}},
    {"grammar",
     {"Grammar can be tricky! But you're getting better every day.",
      "Practice makes perfect when it comes to grammar."}},
    {"pronunciation",
     {"Pronunciation improves with listening and repeating. Keep trying!",
      "Try listening to native speakers and imitating them."}},
    {"like", {"That's great! What do you like most about it?", "I'm glad you like it. Tell me more!"}},
    {"so", {"So, let's think about this together. What's on your mind?", "So, tell me what you're thinking about."}},
    {"please", {"Of course! Please go ahead.", "Certainly! I'd be happy to help."}},
    {"help", {"Of course! I'm here to help you practice English.", "Sure! What do you need help with?"}},
    {"travel",
     {"Traveling is a wonderful experience! Where would you like to go?",
      "Travel broadens the mind. Tell me about your travels!"}},
    {"cheap",
     {"Getting a good deal feels great! Where did you find it?", "That's a good price! Saving money is always nice."}},
};

// Keys whose rows must carry four replies; every other key must carry two. All three also appear
// in kFixedReplies, so their four texts are pinned word for word as well.
const std::set<std::string> kFourReplyKeys = {"never", "cold", "well"};

// Parses the file once, on the first call from any test, and hands every later caller the same
// object. A missing file throws from read_file and bad JSON throws from the parser; either aborts
// the test that first called this.
const nlohmann::json& table() {
    static const nlohmann::json data = content::read_json(source_dir() / "data" / "chat_keywords.json");
    return data;
}

// Linear scan that returns the first row whose key matches, so with duplicate keys only the
// earliest row is seen. A row without a "key" field compares as the empty string.
const nlohmann::json* find_row(const std::string& key) {
    for (const auto& row : table())
        if (row.value("key", "") == key) return &row;
    // The pointer stays valid for the whole run because it points into the static table.
    return nullptr;
}

// Checks the shape the other tests rely on before they call value() and index "replies". ASSERT
// stops at the first malformed row, and the dump shows which one.
TEST(ChatKeywordTable, rows_have_a_key_and_a_reply_list) {
    ASSERT_TRUE(table().is_array());
    for (const auto& row : table()) {
        ASSERT_TRUE(row.is_object()) << row.dump();
        ASSERT_TRUE(row.contains("key") && row["key"].is_string()) << row.dump();
        ASSERT_TRUE(row.contains("replies") && row["replies"].is_array()) << row.dump();
        // Exactly two members means a row holds key and replies and nothing else.
        EXPECT_EQ(row.size(), 2u) << "unexpected fields in " << row.dump();
    }
}

TEST(ChatKeywordTable, keys_come_in_matching_order) {
    std::vector<std::string> keys;
    // A missing key is read as "", so it shows up as a mismatch at its position instead of
    // throwing.
    for (const auto& row : table()) keys.push_back(row.value("key", ""));
    // Checking the count first keeps kExpectedKeys[i] in range below, and it catches added or
    // dropped rows that a positional comparison alone would report confusingly.
    ASSERT_EQ(keys.size(), kExpectedKeys.size());
    // Every position is compared, not just set membership. For example, "how are you" must stay
    // ahead of "how", or a message like "how are you today" would get the reply for "how".
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i], kExpectedKeys[i]) << "position " << i;
}

TEST(ChatKeywordTable, each_key_has_two_replies_or_four_for_the_long_rows) {
    for (const auto& row : table()) {
        const std::string key = row.value("key", "");
        // count is 0 or 1 here: "never" expects 4, "hi" expects 2.
        const size_t expected = kFourReplyKeys.count(key) ? 4u : 2u;
        EXPECT_EQ(row["replies"].size(), expected) << key;
    }
}

// Each listed key must exist and hold exactly this list. A different order, an extra reply or a
// missing reply all fail.
TEST(ChatKeywordTable, fixed_replies_are_word_for_word) {
    for (const auto& [key, replies] : kFixedReplies) {
        const auto* row = find_row(key);
        // Stops the test at the first listed key absent from the file, since it would dereference
        // null below.
        ASSERT_NE(row, nullptr) << key;
        // get<vector<string>> throws if any reply is not a string, which also fails the test.
        EXPECT_EQ((*row)["replies"].get<std::vector<std::string>>(), replies) << key;
    }
}

// Matching lower-cases the message and looks for plain substrings, so a key with an
// upper-case letter, a curly apostrophe or stray blanks could never match.
TEST(ChatKeywordTable, keys_are_plain_lower_case_ascii) {
    for (const auto& row : table()) {
        const std::string key = row.value("key", "");
        // EXPECT does not stop the loop, so the checks below still run on the same key.
        EXPECT_FALSE(key.empty());
        // A key equal to its lower-cased copy has no upper-case ASCII letters.
        EXPECT_EQ(key, content::ascii_lower(key));
        // Only the outer characters are tested, so inner blanks such as those in "see you" are
        // allowed.
        EXPECT_TRUE(key.front() != ' ' && key.back() != ' ') << '"' << key << '"';
        // Every byte of a multi-byte UTF-8 character is 0x80 or above, so this rejects any
        // non-ASCII character, curly apostrophes included.
        for (char c : key) EXPECT_TRUE(static_cast<unsigned char>(c) < 0x80) << key;
    }
}

// The chat partner speaks English only; a reply is one or two finished sentences.
TEST(ChatKeywordTable, replies_are_short_distinct_english_sentences) {
    // Shared across all rows, so a reply repeated under two different keys is caught too.
    std::set<std::string> seen;
    for (const auto& row : table()) {
        const std::string key = row.value("key", "");
        for (const auto& item : row["replies"]) {
            // ASSERT here and on the empty check stops the test before back() or front() is used
            // on a value that is not a usable string.
            ASSERT_TRUE(item.is_string()) << key;
            const std::string reply = item.get<std::string>();
            ASSERT_FALSE(reply.empty()) << key;
            EXPECT_FALSE(content::has_cjk(reply)) << key << ": " << reply;
            // The last byte must be one of '.', '!' or '?'. A trailing blank or a closing quote
            // fails.
            EXPECT_NE(std::string(".!?").find(reply.back()), std::string::npos) << key << ": " << reply;
            // Only the first byte is tested, so a reply opening with a digit or a quote mark
            // fails.
            EXPECT_TRUE(std::isupper(static_cast<unsigned char>(reply.front()))) << key << ": " << reply;
            // Pieces are split on blanks. "Hello! Nice to meet you." counts 5, with the
            // punctuation staying attached to its word.
            EXPECT_LE(content::word_count(reply), 20u) << key << ": " << reply;
            // These are the UTF-8 bytes of the curly right single quote. Straight apostrophes, as
            // in "You're", pass.
            EXPECT_EQ(reply.find("\xE2\x80\x99"), std::string::npos) << "curly apostrophe in " << reply;
            // insert reports false when the text was already seen under this or an earlier key.
            EXPECT_TRUE(seen.insert(reply).second) << "reply used twice: " << reply;
        }
    }
}

// Apart from the fixed rows, one reply of each key invites the learner to go on.
TEST(ChatKeywordTable, every_key_offers_a_follow_up_question) {
    for (const auto& row : table()) {
        bool asks = false;
        // A row asks when any of its replies contains a question mark anywhere, not only at the
        // end.
        for (const auto& item : row["replies"]) asks = asks || item.get<std::string>().find('?') != std::string::npos;
        const std::string key = row.value("key", "");
        bool fixed = false;
        // Linear lookup in kFixedReplies. Fixed rows are exempt because their exact text is
        // already pinned by the word-for-word test.
        for (const auto& [k, r] : kFixedReplies) fixed = fixed || k == key;
        // For example, "hello" is skipped as a fixed key, while "bored" must have at least one
        // reply containing '?'.
        if (!fixed) {
            EXPECT_TRUE(asks) << key;
        }
    }
}

}  // namespace
