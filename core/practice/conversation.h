#pragma once
// Everyday dialogues for the conversation screen: one of the dialogues of
// "/conversation-gen.json" filled from its own and the shared pools, or a fixed dialogue of the
// chosen topic.

#include "core/base/assets.h"
#include "core/base/rng.h"
#include "core/store/store.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

struct DialogueTurn {
    std::string speaker;
    std::string text;
};

struct ConversationScript {
    std::string topic;
    std::vector<DialogueTurn> dialogue;
    std::vector<std::string> words;
    std::string source;  // "real-conversation", "local-template"
};
json to_json(const ConversationScript& s);

// The entries of the dialogue file; nullopt when it is missing or unreadable.
std::optional<nlohmann::json> read_dialogue_file(const Assets* assets);

// One entry of the dialogue file with every slot filled from its `vars` over the shared pools.
ConversationScript fill_dialogue(Rng& rng, const nlohmann::json& entry);
// A random entry of `entries`; nullopt when there is none.
std::optional<ConversationScript> generateGenConversation(Rng& rng, const nlohmann::json& entries);
// A file dialogue with probability 0.7, else a fixed dialogue of `topic` ("daily" when unknown).
ConversationScript generateConversation(Rng& rng, const nlohmann::json& entries, const std::string& topic);
// The fixed dialogues of a topic (those of "daily" for an unknown one).
std::vector<ConversationScript> fixed_dialogues(const std::string& topic);

}  // namespace core
