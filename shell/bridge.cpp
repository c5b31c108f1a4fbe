#include "shell/bridge.h"

#include "core/store/error.h"

namespace shell {

namespace {

// Keys the core owns: reachable only through operations, never written by the page.
bool core_owned(const std::string& key) { return key == core::kImageKey; }

}  // namespace

std::string error_body(const std::string& message) {
    core::json out = core::json::object();
    out["ok"] = false;
    out["error"] = message;
    return out.dump();
}

Response Bridge::invoke(std::string_view body) {
    core::json request = core::json::parse(body, nullptr, false);
    if (request.is_discarded()) return {400, "application/json", error_body("request body is not JSON")};
    if (!request.is_object() || !request.contains("key") || !request["key"].is_string())
        return {400, "application/json", error_body("request needs a text \"key\"")};
    core::json args = request.value("args", core::json::array());
    if (!args.is_array()) return {400, "application/json", error_body("\"args\" must be a list")};
    core::json out = core::json::object();
    try {
        core::json result = core_.call(request["key"].get<std::string>(), args);
        out["ok"] = true;
        out["result"] = std::move(result);
    } catch (const std::exception& e) {
        out["ok"] = false;
        out["error"] = e.what();
    }
    return {200, "application/json", out.dump(-1, ' ', false, core::json::error_handler_t::replace)};
}

Response Bridge::kv_get(const std::string& key) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    auto value = kv_.read(key);
    if (!value) return {404, "application/json", error_body("no such key")};
    return {200, "text/plain; charset=utf-8", *value};
}

Response Bridge::kv_put(const std::string& key, const std::string& value) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    try {
        kv_.write(key, value);
    } catch (const std::exception& e) {
        return {507, "application/json", error_body(e.what())};
    }
    return {204, "text/plain", ""};
}

Response Bridge::kv_delete(const std::string& key) {
    if (core_owned(key)) return {403, "application/json", error_body("key is reserved: " + key)};
    kv_.remove(key);
    return {204, "text/plain", ""};
}

Response Bridge::version() { return {200, "text/plain; charset=utf-8", kVersion}; }

Response Bridge::asset(std::string_view path) {
    if (!table_) return {404, "text/plain", "no assets"};
    auto resolved = table_->resolve(path);
    if (!resolved) return {404, "text/plain", "no assets"};
    return {200, resolved->media_type, std::move(resolved->body)};
}

}  // namespace shell
