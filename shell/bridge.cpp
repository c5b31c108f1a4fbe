/*
 * Turns HTTP-shaped requests into `Response` values, with `handle` dispatching by method and path.
 * Its targets are the key-value store, core invocations, the version, speech, the updater or the
 * asset table. Requests that run code go through `envelope` and always answer 200 with an ok/error
 * object. Malformed requests get 4xx answers built by `error_body`. JSON bodies are screened by
 * `json_shape_error` before parsing, and glibc's allocator is tuned so large answers do not keep
 * their memory.
 */
#include "shell/bridge.h"

#include "core/base/error.h"
#include "core/base/json_rows.h"
#include "shell/speech.h"
#include "shell/updater.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace shell {

namespace {

// Keys the core owns: reachable only through operations, never written by the page (the
// damaged copy of the image is kept exactly as it was found).
bool core_owned(const std::string& key) {
    return key == core::kImageKey || key == core::kDamagedImageKey || key == core::kImageCheckKey;
}

// The answer of a request that runs in the core or the shell: {"ok": true, "result": R} or
// {"ok": false, "error": message}, HTTP 200 either way. A result that is ready JSON text goes
// in as it is.
Response envelope(const std::function<core::json()>& request) {
    core::json out = core::json::object();
    try {
        core::json result = request();
        // Ready JSON text is spliced into the envelope as a string, not re-serialised.
        if (core::is_raw_json(result)) {
            const std::string_view text = core::raw_json_text(result);
            constexpr std::string_view head = R"({"ok":true,"result":)";
            std::string body;
            body.reserve(head.size() + text.size() + 1);
            body.append(head).append(text) += '}';
            return {200, "application/json", std::move(body)};
        }
        out["ok"] = true;
        out["result"] = std::move(result);
    } catch (const std::exception& e) {
        out["ok"] = false;
        out["error"] = e.what();
    }
    // The `replace` handler swaps invalid UTF-8 for a replacement character instead of throwing
    // during `dump`.
    return {200, "application/json", out.dump(-1, ' ', false, core::json::error_handler_t::replace)};
}

}  // namespace

// One pass over the text without validating it: quoted text is skipped (escapes honoured), and
// strings, containers and commas are counted as rough values. A stray closer cannot drive the
// depth below zero; 65 nested '[' fail the default limit of 64.
std::string json_shape_error(std::string_view text, size_t max_depth) {
    size_t depth = 0, values = 0;
    bool in_string = false, escaped = false;
    for (char ch : text) {
        if (in_string) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                in_string = false;
            continue;
        }
        switch (ch) {
            case '"':
                in_string = true;
                ++values;
                break;
            case '[':
            case '{':
                if (++depth > max_depth)
                    return "the JSON is nested too deeply (more than " + std::to_string(max_depth) + " levels)";
                ++values;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            case ',':
                ++values;
                break;
            default:
                break;
        }
    }
    // Short values ("1,") cost about 16 times their text once parsed; long texts about once.
    if (values > 100000 && values > text.size() / 4) return "the JSON has too many values for its size";
    return "";
}

std::string error_body(const std::string& message) {
    core::json out = core::json::object();
    out["ok"] = false;
    out["error"] = message;
    return out.dump();
}

Response Bridge::invoke(std::string_view body) {
    // Blocks of a megabyte or more (a long list's text, its answer) are mapped on their own, so
    // that they go back to the system when freed instead of raising the heap for good.
    static const bool large_blocks_mapped = mallopt(M_MMAP_THRESHOLD, 1 << 20) == 1;
    (void)large_blocks_mapped;
    if (auto why = json_shape_error(body); !why.empty()) return {400, "application/json", error_body(why)};
    // Parsing with exceptions off yields a discarded value for bad text instead of throwing.
    core::json request = core::json::parse(body, nullptr, false);
    if (request.is_discarded()) return {400, "application/json", error_body("request body is not JSON")};
    if (!request.is_object() || !request.contains("key") || !request["key"].is_string())
        return {400, "application/json", error_body("request needs a text \"key\"")};
    // A missing "args" means an empty list.
    core::json args = request.value("args", core::json::array());
    if (!args.is_array()) return {400, "application/json", error_body("\"args\" must be a list")};
    Response r = envelope([&] { return core_.call(request["key"].get<std::string>(), args); });
    // A large answer's parsed records are gone by now; hand their memory back to the system
    // instead of keeping the peak for the rest of the run.
    if (r.body.size() > (1u << 20)) malloc_trim(0);
    return r;
}

Response Bridge::kv_get(const std::string& key) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    auto value = kv_.read(key);
    // An absent key is an ordinary answer (null), not an error the page's console reports.
    if (!value) return {200, "application/json", "null"};
    // A stored value is returned as plain text, not quoted as JSON.
    return {200, "text/plain; charset=utf-8", *value};
}

Response Bridge::kv_put(const std::string& key, const std::string& value) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    try {
        kv_.write(key, value);
    } catch (const std::exception& e) {
        // A failed write is reported as 507 (Insufficient Storage).
        return {507, "application/json", error_body(e.what())};
    }
    return {204, "text/plain", ""};
}

Response Bridge::kv_delete(const std::string& key) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    // The outcome of `remove` is not consulted; the answer is 204 unless it throws.
    kv_.remove(key);
    return {204, "text/plain", ""};
}

Response Bridge::version() { return {200, "text/plain; charset=utf-8", kVersion}; }

Response Bridge::update_check() {
    return envelope([this] {
        // A missing updater becomes an ok:false answer inside a 200, not a 404.
        if (!updater_) throw core::Error("updates are not available in this program");
        return updater_->check();
    });
}

Response Bridge::update_install(std::string_view body) {
    if (auto why = json_shape_error(body); !why.empty()) return {400, "application/json", error_body(why)};
    core::json request = core::json::parse(body, nullptr, false);
    // A discarded parse is not an object, so this one check also covers text that is not JSON.
    if (!request.is_object() || !request.contains("handle") || !request["handle"].is_number_integer())
        return {400, "application/json", error_body("request needs a number \"handle\"")};
    long handle = request["handle"].get<long>();
    return envelope([this, handle] {
        if (!updater_) throw core::Error("updates are not available in this program");
        return updater_->install(handle);
    });
}

Response Bridge::handle(std::string_view method, std::string_view path, const std::string& body,
                        std::string_view query) {
    constexpr std::string_view kv_prefix = "/api/kv/";
    // The key must be non-empty and is percent-decoded: "/api/kv/a%2Fb" addresses key "a/b". Other
    // methods on a key path fall through to the 404.
    if (path.rfind(kv_prefix, 0) == 0 && path.size() > kv_prefix.size()) {
        std::string key = percent_decode(path.substr(kv_prefix.size()));
        if (method == "GET") return kv_get(key);
        if (method == "PUT") return kv_put(key, body);
        if (method == "DELETE") return kv_delete(key);
    } else if (method == "POST" && path == "/api/invoke") {
        return invoke(body);
    } else if (method == "GET" && path == "/api/version") {
        return version();
    } else if (method == "GET" && path == "/api/tts") {
        return tts(query);
    } else if (method == "GET" && path == "/api/voices") {
        return voices();
    } else if (method == "POST" && path == "/api/update/check") {
        return update_check();
    } else if (method == "POST" && path == "/api/update/install") {
        return update_install(body);
    } else if (path.rfind("/api/", 0) != 0 && (method == "GET" || method == "HEAD")) {
        return asset(path);
    }
    return {404, "application/json", error_body("no such request")};
}

Response Bridge::tts(std::string_view query) {
    SpeechRequest request;
    for (const auto& [name, value] : parse_query(query)) {
        // A repeated name overwrites the earlier value; unknown names are ignored.
        if (name == "text")
            request.text = value;
        else if (name == "lang")
            request.lang = value;
        else if (name == "voice")
            request.voice = value;
        else if (name == "rate")
            request.rate = std::atof(value.c_str());
    }
    if (request.text.empty()) return {400, "application/json", error_body("nothing to say")};
    // The limit counts bytes, not characters.
    if (request.text.size() > 4000) return {413, "application/json", error_body("text too long")};
    auto wav = synthesize_wav(request);
    if (!wav) return {503, "application/json", error_body("speech is not available")};
    return {200, "audio/wav", std::move(*wav)};
}

Response Bridge::voices() {
    nlohmann::json list = speech_voices();
    // An empty voice list counts as speech being unavailable.
    if (list.empty()) return {503, "application/json", error_body("speech is not available")};
    return {200, "application/json", list.dump()};
}

std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    auto decode = [](std::string_view part) {
        std::string plus(part);
        // Plus signs become blanks before decoding, so "%2B" still yields a literal '+'.
        std::replace(plus.begin(), plus.end(), '+', ' ');
        return percent_decode(plus);
    };
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        size_t eq = item.find('=');
        if (!item.empty())
            out.emplace_back(decode(item.substr(0, eq)),
                             eq == std::string_view::npos ? "" : decode(item.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return out;
}

Response Bridge::asset(std::string_view path) {
    // No table and an unresolved path answer the same 404.
    if (!table_) return {404, "text/plain", "no assets"};
    auto resolved = table_->resolve(path);
    if (!resolved) return {404, "text/plain", "no assets"};
    return {200, resolved->media_type, std::move(resolved->body)};
}

}  // namespace shell
