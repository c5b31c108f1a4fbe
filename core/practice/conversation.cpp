// Dialogues from the dialogue file and the fixed dialogues.

#include "core/practice/conversation.h"

#include "core/practice/slots.h"

namespace core {

namespace {

// The string under `key`, or an empty string when the key is missing or holds a non-string value.
// A malformed entry therefore fills as blank text instead of throwing.
std::string text_of(const nlohmann::json& obj, const char* key) {
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps only the string elements of a JSON array, in their order. Anything else contributes
// nothing, and so does an argument that is not an array.
std::vector<std::string> texts(const nlohmann::json& list) {
    std::vector<std::string> out;
    if (!list.is_array()) return out;
    for (const auto& v : list)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// The pools for slots an entry's own `vars` leave open.
const SlotPools& shared_pools() {
    // Built once on the first call and reused by every later fill. Each key is a slot name and its
    // list holds the values that slot may take.
    static const SlotPools pools = {
        {"name", {"Tom", "Lisa", "Jack", "Anna", "David", "Emma", "Mike", "Sophie", "John", "Kate", "Alex", "Mary"}},
        {"food", {"rice", "bread", "noodles", "soup", "salad", "fish", "chicken", "vegetables", "fruit"}},
        {"city", {"Shanghai", "Tokyo", "Paris", "Toronto", "Sydney", "Berlin", "London", "New York", "Seoul", "Rome"}},
        {"price_small", {"$350", "$380", "$420", "$280", "$500", "$650"}},
        {"price_med", {"$800", "$950", "$1,000", "$1,200", "$1,500"}},
        {"time_hour", {"2 PM", "3 PM", "4 PM", "10 AM", "11 AM", "1 PM"}},
        {"time_min", {"30 minutes", "15 minutes", "45 minutes", "an hour", "20 minutes"}},
        {"phone", {"iPhone 14", "Samsung Galaxy S23", "Pixel 7", "iPhone 15", "Samsung Galaxy S24"}},
        {"street", {"Oak Street", "Pine Avenue", "Maple Road", "Elm Street", "Cedar Lane", "Birch Drive"}},
        {"percent", {"2.5%", "3%", "1.8%", "2%", "3.5%"}},
        {"age", {"25", "28", "30", "32", "35", "40"}},
        {"position", {"software engineer", "data analyst", "product manager", "UX designer", "marketing specialist"}},
    };
    return pools;
}

}  // namespace

// Each turn becomes a {speaker, text} object. These key names differ from the "s" and "t" keys
// that fill_dialogue reads from the dialogue file.
json to_json(const ConversationScript& s) {
    json turns = json::array();
    for (const auto& t : s.dialogue) turns.push_back({{"speaker", t.speaker}, {"text", t.text}});
    return {{"topic", s.topic}, {"dialogue", std::move(turns)}, {"words", s.words}, {"source", s.source}};
}

// Parses with exceptions off, so malformed text yields a discarded value instead of throwing. That
// case, a null `assets`, a missing file and a top level that is not an array all give nullopt.
std::optional<nlohmann::json> read_dialogue_file(const Assets* assets) {
    if (!assets) return std::nullopt;
    auto bytes = assets->read("/conversation-gen.json");
    if (!bytes) return std::nullopt;
    auto data = nlohmann::json::parse(*bytes, nullptr, false);
    if (data.is_discarded() || !data.is_array()) return std::nullopt;
    return data;
}

// The entry's own `vars` become pools and go to the filler together with the shared ones. The
// title and each turn's "s" (speaker) and "t" (text) are filled through that one filler. Turns
// that are not objects are skipped, and `words` is copied unfilled.
ConversationScript fill_dialogue(Rng& rng, const nlohmann::json& entry) {
    SlotPools own = slot_pools(entry.value("vars", nlohmann::json::object()));
    SlotFiller filler(rng, own, shared_pools());
    ConversationScript s;
    s.topic = filler.fill(text_of(entry, "title"));
    if (auto d = entry.find("dialogue"); d != entry.end() && d->is_array()) {
        for (const auto& turn : *d)
            if (turn.is_object())
                s.dialogue.push_back({filler.fill(text_of(turn, "s")), filler.fill(text_of(turn, "t"))});
    }
    s.words = texts(entry.value("words", nlohmann::json::array()));
    s.source = "real-conversation";
    return s;
}

// Draws an index from 0 to size-1. An empty or non-array list gives nullopt. So does a drawn entry
// that is not an object; no second draw is made.
std::optional<ConversationScript> generateGenConversation(Rng& rng, const nlohmann::json& entries) {
    if (!entries.is_array() || entries.empty()) return std::nullopt;
    const auto& entry = entries[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(entries.size()) - 1))];
    if (!entry.is_object()) return std::nullopt;
    return fill_dialogue(rng, entry);
}

std::vector<ConversationScript> fixed_dialogues(const std::string& topic) {
    const auto& table = fixed_dialogues_table();
    auto it = table.find(topic);
    // An unknown topic, or one whose value is not an array, falls back to the "daily" list. Turns
    // here use "speaker" and "text" keys and are copied without any slot filling.
    if (it == table.end() || !it->is_array()) it = table.find("daily");
    std::vector<ConversationScript> out;
    for (const auto& d : *it) {
        ConversationScript s;
        s.topic = text_of(d, "title");
        for (const auto& turn : d.value("dialogue", nlohmann::json::array()))
            s.dialogue.push_back({text_of(turn, "speaker"), text_of(turn, "text")});
        s.words = texts(d.value("words", nlohmann::json::array()));
        s.source = "local-template";
        out.push_back(std::move(s));
    }
    return out;
}

ConversationScript generateConversation(Rng& rng, const nlohmann::json& entries, const std::string& topic) {
    // With probability 0.7 a file dialogue is tried first. If no entry is found, or the picked
    // dialogue came out with no turns, the call falls through to a random fixed dialogue of the
    // topic, exactly as in the other 0.3.
    if (rng.uniform() < 0.7) {
        if (auto s = generateGenConversation(rng, entries); s && !s->dialogue.empty()) return *s;
    }
    auto list = fixed_dialogues(topic);
    return list[static_cast<size_t>(rng.between(0, static_cast<std::int64_t>(list.size()) - 1))];
}

}  // namespace core
