/*
 * Turns text into WAV audio with espeak-ng, which is loaded at run time. The first call that needs
 * the engine loads the library and starts the engine in synchronous mode; later calls reuse that
 * state, or report the engine unavailable if that first start failed. synthesize_wav points the
 * global sink at a local buffer, and the engine's callback fills that buffer with 16-bit samples
 * during synthesis; the samples are then wrapped in a WAV header. synthesize_wav and speech_voices
 * both hold g_mutex for their whole run, because the engine, the sink and the current voice are
 * shared.
 */
#include "shell/speech.h"

#include "shell/dynamic_library.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

namespace shell {

namespace {

// The speech engine's functions, from its library loaded on first use.
struct Engine {
    // Members are initialised in declaration order, so the library is loaded before any of the
    // lookups below run. A lookup that fails leaves its pointer null.
    DynamicLibrary lib{"libespeak-ng.so.1"};
    decltype(&espeak_Initialize) initialize = lib.function<decltype(espeak_Initialize)>("espeak_Initialize");
    decltype(&espeak_SetSynthCallback) set_callback =
        lib.function<decltype(espeak_SetSynthCallback)>("espeak_SetSynthCallback");
    decltype(&espeak_SetVoiceByName) set_voice = lib.function<decltype(espeak_SetVoiceByName)>("espeak_SetVoiceByName");
    decltype(&espeak_SetParameter) set_parameter = lib.function<decltype(espeak_SetParameter)>("espeak_SetParameter");
    decltype(&espeak_Synth) synth = lib.function<decltype(espeak_Synth)>("espeak_Synth");
    decltype(&espeak_Synchronize) synchronize = lib.function<decltype(espeak_Synchronize)>("espeak_Synchronize");

    // Each pointer must be present before the engine is started, since ready() calls initialize
    // and set_callback straight away.
    bool complete() const { return initialize && set_callback && set_voice && set_parameter && synth && synchronize; }
};

// The engine is one global instance: initialise once and synthesise one utterance at a time.
std::mutex g_mutex;
std::unique_ptr<Engine> g_engine;
// Once set to -1, the value stays there, so a missing or failing engine is tried only once per
// run.
int g_sample_rate = 0;  // 0: not tried yet, -1: unavailable
// Non-null only while synthesize_wav runs, under g_mutex. Samples the engine delivers outside that
// window are dropped.
std::vector<std::int16_t>* g_sink = nullptr;

// Returning 0 tells the engine to continue synthesising.
int on_samples(short* samples, int count, espeak_EVENT*) {
    if (g_sink && samples && count > 0) g_sink->insert(g_sink->end(), samples, samples + count);
    return 0;
}

// The caller must hold g_mutex. The first call decides for the whole run whether the engine can be
// used.
bool ready() {
    if (g_sample_rate == 0) {
        g_engine = std::make_unique<Engine>();
        // In synchronous mode, initialize returns the output sample rate, or a value of 0 or below
        // on failure.
        int rate = g_engine->complete() ? g_engine->initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) : -1;
        g_sample_rate = rate > 0 ? rate : -1;
        if (rate > 0) g_engine->set_callback(on_samples);
    }
    return g_sample_rate > 0;
}

struct VoiceChoice {
    const char* name;  // the name the page sees
    const char* lang;
    const char* engine_voice;
};
// espeak-ng reads Chinese characters well only with its pinyin voice for Mandarin.
const VoiceChoice kVoices[] = {
    {"espeak-ng English (US)", "en-US", "en-us"},
    {"espeak-ng Chinese (Mandarin)", "zh-CN", "cmn-latn-pinyin"},
};

const VoiceChoice& choose(const SpeechRequest& r) {
    for (const auto& v : kVoices)
        if (r.voice == v.name) return v;
    std::string lang = r.lang;
    std::transform(lang.begin(), lang.end(), lang.begin(), [](unsigned char c) { return std::tolower(c); });
    // The voice name must match exactly. Otherwise any language starting with "zh", in any case
    // (for example "ZH-tw"), gets Mandarin, and every other language, including an empty one, gets
    // English.
    return lang.rfind("zh", 0) == 0 ? kVoices[1] : kVoices[0];
}

// Both helpers write little-endian, as the WAV format requires.
void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put_u16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

std::string wav_of(const std::vector<std::int16_t>& samples, int sample_rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // The RIFF size counts everything after this field: the 36 bytes of header that follow it,
    // plus the samples. For example, 1000 samples give 2000 data bytes and a size of 2036.
    put_u32(out, 36 + data_bytes);
    out += "WAVEfmt ";
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // mono
    put_u32(out, static_cast<std::uint32_t>(sample_rate));
    // Byte rate and then block align, for one channel of 2-byte samples: a sample rate of 22050
    // gives 44100 bytes per second.
    put_u32(out, static_cast<std::uint32_t>(sample_rate) * 2);
    put_u16(out, 2);
    put_u16(out, 16);
    out += "data";
    put_u32(out, data_bytes);
    for (std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
    return out;
}

}  // namespace

int words_per_minute(double rate) {
    // A NaN, infinite, zero or negative rate falls back to the normal pace. So 1.5 gives
    // lround(262.5) = 263, while 0.3 gives 53, which is clamped up to 80.
    if (!std::isfinite(rate) || rate <= 0) rate = 1;
    return std::clamp(static_cast<int>(std::lround(175 * rate)), 80, 450);
}

std::optional<std::string> synthesize_wav(const SpeechRequest& request) {
    std::lock_guard lock(g_mutex);
    if (!ready()) return std::nullopt;
    if (g_engine->set_voice(choose(request).engine_voice) != EE_OK) return std::nullopt;
    g_engine->set_parameter(espeakRATE, words_per_minute(request.rate), 0);
    std::vector<std::int16_t> samples;
    // The callback appends to this local vector while synth runs. The sink is cleared again before
    // return, so it never points at a dead vector.
    g_sink = &samples;
    // The length passed includes the terminating zero.
    espeak_ERROR rc = g_engine->synth(request.text.c_str(), request.text.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, nullptr, nullptr);
    // synchronize is called before the sink is cleared, so every sample is in the vector by then.
    g_engine->synchronize();
    g_sink = nullptr;
    if (rc != EE_OK) return std::nullopt;
    return wav_of(samples, g_sample_rate);
}

nlohmann::json speech_voices() {
    std::lock_guard lock(g_mutex);
    nlohmann::json out = nlohmann::json::array();
    if (!ready()) return out;
    for (const auto& v : kVoices) {
        // Only voices the engine accepts are listed. This leaves the last voice selected, but
        // synthesize_wav selects its own voice each time.
        if (g_engine->set_voice(v.engine_voice) == EE_OK) out.push_back({{"name", v.name}, {"lang", v.lang}});
    }
    return out;
}

}  // namespace shell
