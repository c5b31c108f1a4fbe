// Checks of the dialogue data: data/conversation-gen.json (scene dialogues with slots filled
// from the entry's own values or the shared conversation pools) and data/fixed_dialogues.json
// (the core's slot-free dialogues, grouped by topic).

#include "content_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Both data paths are built from content::source_dir(), so every test below reads the same two
// files.
content::fs::path gen_path() { return content::source_dir() / "data" / "conversation-gen.json"; }
content::fs::path fixed_path() { return content::source_dir() / "data" / "fixed_dialogues.json"; }

const json& gen_entries() {
    // The function-local static parses the file once, on first use, and all conversation-gen tests
    // share that one parsed array.
    static const json entries = content::read_json(gen_path());
    return entries;
}

const ordered_json& fixed_topics() {
    // ordered_json keeps the topics in file order, which
    // topics_and_titles_follow_the_table_in_order compares against kFixedTitles. A plain json
    // object would sort the keys alphabetically, and that comparison would then fail.
    static const ordered_json topics = ordered_json::parse(content::read_file(fixed_path()));
    return topics;
}

// First value of every shared conversation pool; a slot an entry's `vars` do not define
// is filled from here.
const std::map<std::string, std::string> kSharedPoolFirst = {
    {"name", "Tom"},
    {"food", "rice"},
    {"city", "Shanghai"},
    {"price_small", "$350"},
    {"price_med", "$800"},
    {"time_hour", "2 PM"},
    {"time_min", "30 minutes"},
    {"phone", "iPhone 14"},
    {"street", "Oak Street"},
    {"percent", "2.5%"},
    {"age", "25"},
    {"position", "software engineer"},
};

// The entries with three speakers; every other entry has two.
const std::set<std::string> kThreeSpeakerEntries = {"conv_020", "conv_046"};

// The cast to unsigned char keeps isalnum defined for bytes above 0x7F, such as UTF-8 multibyte
// sequences.
bool is_slot_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Holds the slot names in order of appearance, duplicates included, plus a flag that any brace
// outside a slot clears.
struct SlotScan {
    std::vector<std::string> names;
    bool well_formed = true;  // every brace belongs to a `{name}` slot
};

// Walks the text left to right. A '{' followed by one or more slot characters and then '}' yields
// a name. For example, "{a} {} b}" yields names ["a"]; both the "{}" and the final lone '}' clear
// well_formed.
SlotScan scan_slots(std::string_view text) {
    SlotScan scan;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '}') {
            scan.well_formed = false;
            continue;
        }
        if (text[i] != '{') continue;
        size_t j = i + 1;
        while (j < text.size() && is_slot_char(text[j])) ++j;
        // An empty name, a brace at the end of the text, or a non-slot character before the
        // closing brace (as in "{a b}") all count as malformed. The loop then resumes at the next
        // character, so a '}' later in that text also clears the flag.
        if (j == i + 1 || j >= text.size() || text[j] != '}') {
            scan.well_formed = false;
            continue;
        }
        scan.names.emplace_back(text.substr(i + 1, j - i - 1));
        // Jumps to the matched '}'. The loop's ++i then steps past it, so a closing brace that
        // belongs to a slot never reaches the stray-brace check above.
        i = j;
    }
    return scan;
}

// Replaces every `{name}` that has a value, recursively; a slot without a value, or one
// that leads back to itself, stays as written.
std::string fill(std::string_view text, const std::map<std::string, std::string>& values,
                 std::set<std::string>& active) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            size_t j = i + 1;
            while (j < text.size() && is_slot_char(text[j])) ++j;
            // This is the same slot shape scan_slots accepts. A brace that does not form a slot
            // falls through and is copied as written.
            if (j > i + 1 && j < text.size() && text[j] == '}') {
                std::string name(text.substr(i + 1, j - i - 1));
                auto it = values.find(name);
                // active holds the names being expanded on the current recursion path. With values
                // {a:"{b}", b:"{a}"}, filling "{a}" expands a to "{b}", then b to "{a}", and then
                // leaves that "{a}" unfilled instead of recursing without end.
                if (it != values.end() && !active.count(name)) {
                    active.insert(name);
                    out += fill(it->second, values, active);
                    // The name is released after its expansion so a later occurrence fills again:
                    // "{name} and {name}" gives "Tom and Tom". Callers pass a fresh empty set for
                    // each text.
                    active.erase(name);
                    i = j + 1;
                    continue;
                }
            }
        }
        // Ordinary characters and unfilled or malformed slots are copied one byte at a time.
        out += text[i++];
    }
    return out;
}

// Shared pools overlaid with the entry's own `vars`, each slot taking its first value.
std::map<std::string, std::string> first_values(const json& entry) {
    // Starts from the shared pool, then lets each vars list whose first element is a string
    // replace or add that name. A non-array, empty or non-string list is skipped, so the pool
    // value, if any, remains.
    auto values = kSharedPoolFirst;
    for (const auto& [name, list] : entry.at("vars").items())
        if (list.is_array() && !list.empty() && list[0].is_string()) values[name] = list[0].get<std::string>();
    return values;
}

// Every text of an entry that may hold slots: title, speakers, turn texts, `vars` values.
std::vector<std::string> slot_texts(const json& entry) {
    // vars values are included because a value may itself contain slots, which fill expands
    // recursively. get<std::string> throws on a non-string value.
    std::vector<std::string> texts{entry.at("title").get<std::string>()};
    for (const auto& turn : entry.at("dialogue")) {
        texts.push_back(turn.at("s").get<std::string>());
        texts.push_back(turn.at("t").get<std::string>());
    }
    for (const auto& [name, list] : entry.at("vars").items())
        for (const auto& v : list) texts.push_back(v.get<std::string>());
    return texts;
}

// A key word counts as used when it, or a plain -s/-es/-d/-ed/-ing form of it, occurs
// as a whole word or phrase.
bool mentions(std::string_view text, const std::string& word) {
    // Each suffix is appended unchanged: "order" also matches "orders" and "ordered", and "use"
    // matches "used". A form with a spelling change, such as "making" for "make", does not match.
    for (const char* suffix : {"", "s", "es", "d", "ed", "ing"})
        if (content::contains_whole(text, word + suffix)) return true;
    return false;
}

// An entry without an id is reported as "(no id)" instead of throwing, so the ids test can name
// the position.
std::string id_of(const json& entry) { return entry.value("id", std::string("(no id)")); }

// An ASSERT inside this void helper returns only from the helper. A bad list therefore stops its
// own check while the calling test carries on.
void expect_string_list(const json& list, const std::string& where) {
    ASSERT_TRUE(list.is_array()) << where;
    for (const auto& v : list) {
        ASSERT_TRUE(v.is_string()) << where;
        EXPECT_FALSE(v.get<std::string>().empty()) << where;
        EXPECT_FALSE(content::has_cjk(v.get<std::string>())) << where << ": " << v;
    }
}

// Written as a template so the same check serves json from conversation-gen and ordered_json from
// fixed_dialogues.
template <class Json>
void expect_key_words(const Json& words, const std::string& dialogue_text, bool must_occur, const std::string& where) {
    ASSERT_TRUE(words.is_array()) << where;
    // Each key word list must hold six or seven words.
    EXPECT_GE(words.size(), 6u) << where;
    EXPECT_LE(words.size(), 7u) << where;
    std::set<std::string> seen;
    for (const auto& w : words) {
        std::string word = w.template get<std::string>();
        // Duplicates are compared lower-cased, so "Menu" and "menu" count as the same word. Size
        // and duplicates are checked even when must_occur is false.
        EXPECT_TRUE(seen.insert(content::ascii_lower(word)).second) << where << ": key word twice: " << word;
        if (must_occur) {
            EXPECT_TRUE(mentions(dialogue_text, word)) << where << ": key word not in the dialogue: " << word;
        }
    }
}

// ---------------------------------------------------------------- conversation-gen.json

TEST(DialogueFiles, are_utf8_without_bom_with_lf_line_ends) {
    for (const auto& path : {gen_path(), fixed_path()}) {
        std::string raw = content::read_file(path);
        ASSERT_FALSE(raw.empty()) << path;
        // rfind with position 0 can only match at the start, so this tests whether raw begins with
        // the UTF-8 byte order mark.
        EXPECT_NE(raw.rfind("\xEF\xBB\xBF", 0), 0u) << path << " starts with a BOM";
        EXPECT_EQ(raw.find('\r'), std::string::npos) << path << " has CR line ends";
        // back() is reached only for a non-empty file, because the ASSERT above ends the test on
        // an empty one.
        EXPECT_EQ(raw.back(), '\n') << path << " lacks a final line end";
    }
}

TEST(ConversationGenFile, ids_run_from_conv_001_to_conv_046_once_each) {
    const json& entries = gen_entries();
    ASSERT_TRUE(entries.is_array());
    ASSERT_EQ(entries.size(), 46u);
    for (size_t i = 0; i < entries.size(); ++i) {
        std::string number = std::to_string(i + 1);
        // Pads the number to three digits: i = 0 gives "conv_001" and i = 45 gives "conv_046".
        // std::min keeps the pad count from wrapping below zero once a number has more than three
        // digits.
        std::string expected = "conv_" + std::string(3 - std::min<size_t>(3, number.size()), '0') + number;
        EXPECT_EQ(id_of(entries[i]), expected) << "entry " << i;
    }
}

TEST(ConversationGenFile, entries_have_the_record_fields) {
    const std::set<std::string> entry_keys{"id", "title", "dialogue", "words", "vars"};
    const std::set<std::string> turn_keys{"s", "t"};
    std::set<std::string> titles;
    for (const auto& entry : gen_entries()) {
        const std::string id = id_of(entry);
        ASSERT_TRUE(entry.is_object()) << id;
        std::set<std::string> keys;
        for (const auto& [k, v] : entry.items()) keys.insert(k);
        // The key set must match exactly, so an extra or a missing field fails and stops the whole
        // test.
        ASSERT_EQ(keys, entry_keys) << id;

        ASSERT_TRUE(entry["title"].is_string()) << id;
        EXPECT_FALSE(entry["title"].get<std::string>().empty()) << id;
        // Titles are compared exactly, across all entries in the file.
        EXPECT_TRUE(titles.insert(entry["title"].get<std::string>()).second) << id << ": title repeats";

        ASSERT_TRUE(entry["dialogue"].is_array()) << id;
        for (const auto& turn : entry["dialogue"]) {
            ASSERT_TRUE(turn.is_object()) << id;
            std::set<std::string> tk;
            for (const auto& [k, v] : turn.items()) tk.insert(k);
            ASSERT_EQ(tk, turn_keys) << id;
            // s and t are wrapped in an array to reuse expect_string_list, which rejects a
            // non-string, empty or CJK speaker or text.
            expect_string_list(json::array({turn["s"], turn["t"]}), id);
        }
        expect_string_list(entry["words"], id + " words");

        ASSERT_TRUE(entry["vars"].is_object()) << id;
        for (const auto& [name, list] : entry["vars"].items()) {
            const std::string where = id + " vars." + name;
            expect_string_list(list, where);
            std::set<std::string> distinct;
            for (const auto& v : list) distinct.insert(v.get<std::string>());
            // A slot needs at least two distinct values, and the next check forbids repeats, so
            // every value in a list is unique.
            EXPECT_GE(distinct.size(), 2u) << where << ": a slot needs at least two different values";
            EXPECT_EQ(distinct.size(), list.size()) << where << ": repeated value";
        }
    }
}

TEST(ConversationGenFile, turn_counts_and_speakers) {
    for (const auto& entry : gen_entries()) {
        const std::string id = id_of(entry);
        const json& turns = entry.at("dialogue");
        // Each entry must have 9 to 11 turns.
        EXPECT_GE(turns.size(), 9u) << id;
        EXPECT_LE(turns.size(), 11u) << id;

        auto values = first_values(entry);
        std::set<std::string> speakers;
        std::string previous;
        for (const auto& turn : turns) {
            std::set<std::string> active;
            // Speakers may themselves be slots such as "{name}", so they are filled with first
            // values before comparing. Two slots that resolve to the same value count as one
            // speaker.
            std::string speaker = fill(turn.at("s").get<std::string>(), values, active);
            EXPECT_NE(speaker, previous) << id << ": " << speaker << " speaks twice in a row";
            speakers.insert(speaker);
            previous = speaker;
        }
        // conv_020 and conv_046 need exactly three distinct speakers; every other entry needs
        // exactly two.
        EXPECT_EQ(speakers.size(), kThreeSpeakerEntries.count(id) ? 3u : 2u) << id;
    }
}

TEST(ConversationGenFile, every_slot_has_a_value) {
    for (const auto& entry : gen_entries()) {
        const std::string id = id_of(entry);
        std::set<std::string> used;
        for (const std::string& text : slot_texts(entry)) {
            // Brace problems are reported per text. Only names from properly formed slots are
            // collected.
            SlotScan scan = scan_slots(text);
            EXPECT_TRUE(scan.well_formed) << id << ": stray brace in: " << text;
            used.insert(scan.names.begin(), scan.names.end());
        }
        for (const std::string& name : used) {
            // A slot counts as covered if the entry's vars has the name, even when its list's
            // first value is unusable.
            EXPECT_TRUE(entry.at("vars").contains(name) || kSharedPoolFirst.count(name))
                << id << ": slot {" << name << "} has no value";
        }
        // A `vars` entry nobody refers to is usually a misspelt slot name.
        for (const auto& [name, list] : entry.at("vars").items())
            EXPECT_TRUE(used.count(name)) << id << ": vars." << name << " is never used";
    }
}

// Only the title and turns are checked, since these are what gets displayed. vars values are
// reached through fill's recursion.
TEST(ConversationGenFile, filling_with_first_values_leaves_no_braces) {
    for (const auto& entry : gen_entries()) {
        const std::string id = id_of(entry);
        auto values = first_values(entry);
        std::vector<std::string> shown{entry.at("title").get<std::string>()};
        for (const auto& turn : entry.at("dialogue")) {
            shown.push_back(turn.at("s").get<std::string>());
            shown.push_back(turn.at("t").get<std::string>());
        }
        for (const std::string& text : shown) {
            std::set<std::string> active;
            std::string filled = fill(text, values, active);
            // A leftover brace means a slot with no value, a chain that leads back to itself, or a
            // stray brace.
            EXPECT_EQ(filled.find_first_of("{}"), std::string::npos) << id << ": " << filled;
        }
    }
}

TEST(ConversationGenFile, key_words_occur_in_the_filled_dialogue) {
    for (const auto& entry : gen_entries()) {
        auto values = first_values(entry);
        std::string text;
        for (const auto& turn : entry.at("dialogue")) {
            std::set<std::string> active;
            // Only the filled turn texts, joined by newlines, are searched; the title and speakers
            // do not count toward key words.
            text += fill(turn.at("t").get<std::string>(), values, active) + "\n";
        }
        expect_key_words(entry.at("words"), text, true, id_of(entry));
    }
}

// ---------------------------------------------------------------- fixed_dialogues.json

const std::vector<std::pair<std::string, std::vector<std::string>>> kFixedTitles = {
    {"daily",
     {"Ordering Food at a Restaurant", "Asking for Directions", "At the Doctor's Office", "Making a Phone Appointment",
      "At the Post Office"}},
    {"travel", {"Checking into a Hotel", "Buying Train Tickets", "At the Airport Check-in", "Renting a Car"}},
    {"food", {"Cooking a New Recipe", "At a Farmers Market", "Ordering Coffee at a Caf\u00e9"}},
    {"shopping", {"Returning an Item", "Bargaining at a Market"}},
    {"work",
     {"A Job Interview", "Team Meeting Discussion", "Performance Review Meeting",
      "Client Meeting \u2014 Pitching a Proposal"}},
    {"study",
     {"Discussing Exam Preparation", "Choosing a University Course", "Study Group Preparation",
      "Asking a Teacher for Help"}},
    {"hobby", {"Learning to Play Guitar", "Joining a Book Club", "Learning Photography"}},
    {"technology", {"Setting Up a New Smartphone", "Troubleshooting Wi-Fi Issues", "Learning to Code Online"}},
};

// Comparing the key vectors checks both which topics are present and their order.
TEST(FixedDialogues, topics_and_titles_follow_the_table_in_order) {
    const ordered_json& topics = fixed_topics();
    ASSERT_TRUE(topics.is_object());
    std::vector<std::string> keys;
    for (const auto& [k, v] : topics.items()) keys.push_back(k);
    std::vector<std::string> expected_keys;
    for (const auto& [topic, titles] : kFixedTitles) expected_keys.push_back(topic);
    ASSERT_EQ(keys, expected_keys);

    for (const auto& [topic, titles] : kFixedTitles) {
        const ordered_json& list = topics.at(topic);
        ASSERT_TRUE(list.is_array()) << topic;
        std::vector<std::string> got;
        // A record without a title reads as an empty string, so the mismatch shows in the
        // comparison instead of throwing.
        for (const auto& d : list) got.push_back(d.value("title", std::string()));
        EXPECT_EQ(got, titles) << topic;
    }
}

TEST(FixedDialogues, records_have_eight_to_twelve_slot_free_turns) {
    const std::set<std::string> record_keys{"title", "dialogue", "words"};
    const std::set<std::string> turn_keys{"speaker", "text"};
    for (const auto& [topic, list] : fixed_topics().items()) {
        for (const auto& d : list) {
            const std::string where = topic + "/" + d.value("title", std::string("?"));
            std::set<std::string> keys;
            for (const auto& [k, v] : d.items()) keys.insert(k);
            // Fixed records must have exactly these three fields.
            ASSERT_EQ(keys, record_keys) << where;

            const auto& turns = d.at("dialogue");
            ASSERT_TRUE(turns.is_array()) << where;
            EXPECT_GE(turns.size(), 8u) << where;
            EXPECT_LE(turns.size(), 12u) << where;
            std::set<std::string> speakers;
            std::string previous;
            for (const auto& turn : turns) {
                std::set<std::string> tk;
                for (const auto& [k, v] : turn.items()) tk.insert(k);
                ASSERT_EQ(tk, turn_keys) << where;
                for (const char* field : {"speaker", "text"}) {
                    ASSERT_TRUE(turn[field].is_string()) << where;
                    const std::string s = turn[field].get<std::string>();
                    EXPECT_FALSE(s.empty()) << where;
                    // Fixed dialogues take no slots, so any brace in a speaker or text fails.
                    EXPECT_EQ(s.find_first_of("{}"), std::string::npos) << where << ": " << s;
                    EXPECT_FALSE(content::has_cjk(s)) << where << ": " << s;
                }
                const std::string speaker = turn["speaker"].get<std::string>();
                EXPECT_NE(speaker, previous) << where << ": " << speaker << " speaks twice in a row";
                speakers.insert(speaker);
                previous = speaker;
            }
            // At least two speakers are required, with no upper bound, unlike the exact counts in
            // conversation-gen.
            EXPECT_GE(speakers.size(), 2u) << where;
        }
    }
}

TEST(FixedDialogues, key_words_occur_in_their_dialogue) {
    for (const auto& [topic, list] : fixed_topics().items()) {
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& d = list[i];
            std::string text;
            for (const auto& turn : d.at("dialogue")) text += turn.at("text").get<std::string>() + "\n";
            // The restaurant dialogue is pinned word for word below; its list names "serve",
            // which none of its lines uses, so only its size and uniqueness are checked here.
            bool pinned = topic == "daily" && i == 0;
            // For the first daily record only the list size and duplicates are checked. Every
            // other record must also use each key word.
            expect_key_words(d.at("words"), text, !pinned, topic + "/" + d.value("title", std::string("?")));
        }
    }
}

TEST(FixedDialogues, restaurant_dialogue_is_word_for_word) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Waiter", "Good evening! Welcome to our restaurant. How many people?"},
        {"Customer", "A table for two, please."},
        {"Waiter", "Right this way. Here are the menus. Can I get you something to drink?"},
        {"Customer", "I'll have a glass of water. My friend will have orange juice."},
        {"Waiter", "Great. Are you ready to order?"},
        {"Customer", "Yes. I'd like the grilled chicken with vegetables, please."},
        {"Waiter", "Excellent choice. Would you like anything else?"},
        {"Customer", "No, that's all. Thank you!"},
    };
    const std::vector<std::string> expected_words{"restaurant", "menu", "order", "grilled", "choice", "serve"};

    // This is the same record exempted above. The check compares every turn's speaker and text in
    // order, and the words list in order.
    const auto& first = fixed_topics().at("daily").at(0);
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& turn : first.at("dialogue"))
        got.emplace_back(turn.at("speaker").get<std::string>(), turn.at("text").get<std::string>());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(first.at("words").get<std::vector<std::string>>(), expected_words);
}

}  // namespace
