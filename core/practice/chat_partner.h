#pragma once
// The chat partner of the conversation screen: a cascade of rule layers (keywords, the scene of
// the conversation, part-of-speech patterns, sentence patterns, sentiment, topics, general
// prompts); the first layer with a reply answers. Keeps no state between messages.

#include "core/base/rng.h"

#include <string>
#include <vector>

namespace core {

struct ChatMessage {
    std::string role;  // "assistant" or "user"
    std::string text;
};

// Whether `phrase` (lower case) occurs in `text` (lower case) as whole words: the letters or
// digits next to it are not letters or digits. With `inflected`, a trailing "s", "es", "d",
// "ed" or "ing" still counts as the same word.
bool contains_words(const std::string& text, const std::string& phrase, bool inflected = false);

// The reply to `message` given up to six earlier messages.
std::string voiceRespond(Rng& rng, const std::vector<ChatMessage>& history, const std::string& message);

}  // namespace core
