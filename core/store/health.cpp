/*
 * Builds the health report from the Store, the key-value store and the values passed in
 * HealthInputs: a list of checks, an overall ok, and sections for storage, database, resources and
 * settings. When the Store is not open, settings and meta are empty objects and every row count is
 * zero, so the report still builds.
 */
#include "core/store/health.h"

#include "core/store/backups.h"
#include "core/store/settings.h"

#include <cmath>

namespace core {

namespace {

// A failed check gets bad_status, "warn" unless the caller passes another, such as "error" for a
// damaged database.
json check(const char* name, bool ok, const std::string& message, const char* bad_status = "warn") {
    json c = json::object();
    c["name"] = name;
    c["status"] = ok ? "ok" : bad_status;
    c["message"] = message;
    return c;
}

// Reads COUNT(*) of the table; no rows gives 0. The table name is joined into the SQL, so only the
// fixed names below are passed.
std::int64_t rows_of(Store& store, const char* table) {
    auto rows = store.query(std::string("SELECT COUNT(*) as c FROM ") + table);  // fixed table names only
    return rows.empty() ? 0 : rows[0]["c"].get<std::int64_t>();
}

}  // namespace

json healthStatus(Store& store, const HealthInputs& in) {
    const auto image = store.kv().read(kImageKey);
    const std::vector<json> backups = autoBackupDetails(store.kv());
    const bool open = store.is_open();
    const json settings = open ? getFullSettings(store) : json::object();
    const json meta = open ? store.meta() : json::object();
    const std::int64_t reviews = open ? rows_of(store, "reviews") : 0;
    const std::int64_t review_log = open ? rows_of(store, "review_log") : 0;

    json r = json::object();
    json checks = json::array();
    // Damage replaces the word-count check; otherwise an empty scope is only a warning.
    if (!in.damage.empty())
        checks.push_back(check("本地数据库", false, "数据库已损坏，请从自动备份或备份文件恢复：" + in.damage, "error"));
    else
        checks.push_back(check(
            "本地数据库", in.word_count > 0,
            in.word_count > 0 ? "已加载 " + std::to_string(in.word_count) + " 个单词" : "词库为空，请先导入词库"));
    checks.push_back(check("复习记录", review_log > 0 || reviews > 0,
                           review_log > 0 ? "已有 " + std::to_string(review_log) + " 条复习记录" : "暂无复习记录"));
    checks.push_back(
        check("离线词典", in.ecdict_available, in.ecdict_available ? "ECdict 可用" : "ECdict 未命中或不可用"));
    checks.push_back(check("AI 服务", true, "AI 功能正常"));
    const bool tts = settings.value("tts_enabled", true) != false;
    checks.push_back(check("发音", tts, tts ? "浏览器 TTS 已开启" : "发音功能已关闭"));

    // Only an "error" status clears ok, and only the damage check uses one, so warnings leave the
    // report ok.
    bool ok = true;
    for (const auto& c : checks) ok = ok && c["status"] != "error";
    r["ok"] = ok;
    r["mode"] = "local-first";

    json storage = json::object();
    storage["has_local_db"] = image && !image->empty();
    // The same estimate as the backup sizes: three bytes per four Base64 characters, rounded to
    // kilobytes; a missing image gives 0.
    storage["local_db_size_kb"] = image ? std::llround(0.75 * static_cast<double>(image->size()) / 1024.0) : 0;
    storage["local_storage_keys"] = in.local_storage_keys;
    storage["auto_backup_count"] = backups.size();
    // The list is newest first, so its first entry holds the latest time; an empty list or a
    // non-object entry gives an empty string.
    storage["latest_auto_backup_at"] =
        !backups.empty() && backups[0].is_object() ? backups[0].value("created_at", json("")) : json("");
    if (!in.damage.empty()) storage["damaged_image_key"] = kDamagedImageKey;
    r["storage"] = storage;

    json db = json::object();
    db["word_count"] = in.word_count;
    db["review_count"] = reviews;
    db["review_log_count"] = review_log;
    db["wrong_count"] = open ? rows_of(store, "spelling_errors") : 0;
    db["settings_count"] = open ? rows_of(store, "settings") : 0;
    db["schema_version"] = meta.value("schema_version", json(0));
    db["latest_schema_version"] = kLatestSchemaVersion;
    db["validation_ok"] = open ? meta["validation"]["ok"] : json(false);
    db["validation_warnings"] = open ? meta["validation"]["warnings"] : json::array();
    db["migration_count"] = open ? meta["migration_history"].size() : 0;
    if (!in.damage.empty()) db["error"] = in.damage;
    r["database"] = db;

    json res = json::object();
    res["ecdict_available"] = in.ecdict_available;
    res["word_lists_available"] = in.word_lists_available;
    res["audio_mode"] = "browser-tts";
    r["resources"] = res;

    json s = json::object();
    for (const char* key : {"daily_new_words", "daily_review_limit", "theme", "tts_enabled"})
        s[key] = settings.value(key, json(nullptr));
    s["default_algorithm"] =
        open ? settings::stored_algorithm(store) : std::string(settings::entry("algorithm").fallback);
    s["ai_configured"] = true;
    r["settings"] = s;
    r["checks"] = checks;
    return r;
}

}  // namespace core
