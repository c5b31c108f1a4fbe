#pragma once
// Speech synthesis with espeak-ng for pages whose browser engine has no voices: one WAV per
// utterance, in English (en-US) or Chinese (zh-CN).

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace shell {

struct SpeechRequest {
    std::string text;
    std::string lang = "en-US";
    double rate = 1.0;  // 1 is the normal pace
    std::string voice;  // a name from voices(); empty: the language's voice
};

// 16-bit mono PCM WAV of the utterance; nullopt when the engine is unavailable or fails.
std::optional<std::string> synthesize_wav(const SpeechRequest& request);
// The voices offered: [{"name", "lang"}]; empty when the engine is unavailable.
nlohmann::json speech_voices();
// espeak-ng words per minute for a rate factor (1 -> 175), kept within the engine's range.
int words_per_minute(double rate);

}  // namespace shell
