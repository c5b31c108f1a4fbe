#pragma once
// The bridge between the user interface and the core: the same requests in both modes
// (loopback HTTP in browser mode, the custom scheme in desktop mode).

#include "core/runtime/core.h"
#include "shell/assets.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shell {

class Updater;

// The program's version, from the project version in CMakeLists.txt.
inline constexpr const char* kVersion = LEXIWELL_VERSION;

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
};

class Bridge {
public:
    Bridge(core::Core& core, core::KvStore& kv, const AssetTable* table, Updater* updater = nullptr)
        : core_(core), kv_(kv), table_(table), updater_(updater) {}

    // POST /api/invoke {"key": K, "args": [...]} -> {"ok": true, "result": R} | {"ok": false, "error": E}
    Response invoke(std::string_view body);
    // GET/PUT/DELETE /api/kv/<key>
    Response kv_get(const std::string& key);
    Response kv_put(const std::string& key, const std::string& value);
    Response kv_delete(const std::string& key);
    Response version();
    // POST /api/update/check -> {"ok": true, "result": null | {version, notes, date, handle}}
    Response update_check();
    // POST /api/update/install {"handle": H} -> {"ok": true, "result": {version, restart}}
    Response update_install(std::string_view body);
    // GET /api/tts?text=&lang=&rate=&voice= -> audio/wav; GET /api/voices -> [{name, lang}]
    Response tts(std::string_view query);
    Response voices();
    // Any other GET: the asset table by the resolution rule.
    Response asset(std::string_view path);

    const AssetTable* assets() const { return table_; }

    // One request by method, path and query string, for hosts without a router of their own.
    Response handle(std::string_view method, std::string_view path, const std::string& body,
                    std::string_view query = {});

private:
    core::Core& core_;
    core::KvStore& kv_;
    const AssetTable* table_;
    Updater* updater_;
};

// Name/value pairs of a URL query string, percent-decoded ("+" is a blank).
std::vector<std::pair<std::string, std::string>> parse_query(std::string_view query);

// Why a JSON text may not be parsed: nested deeper than `max_depth`, or with more values than
// its size allows (a value costs far more memory parsed than written). Empty when it may.
inline constexpr size_t kMaxJsonDepth = 64;
std::string json_shape_error(std::string_view text, size_t max_depth = kMaxJsonDepth);

// Bodies of the {ok:false} answers and of 4xx errors.
std::string error_body(const std::string& message);

}  // namespace shell
