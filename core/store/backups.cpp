#include "core/store/backups.h"

#include "core/store/error.h"

#include <cmath>
#include <cstdio>

namespace core {

namespace {

std::int64_t size_kb(const std::string& base64) {
    return std::llround(0.75 * static_cast<double>(base64.size()) / 1024.0);
}

std::string entry_id(Store& store, Rng& rng) {
    // Milliseconds, a hyphen and the hexadecimal digits of a random fraction.
    char hex[20];
    std::snprintf(hex, sizeof hex, "%013llx",
                  static_cast<unsigned long long>(rng.uniform() * static_cast<double>(1ULL << 52)));
    return std::to_string(store.clock().now_ms()) + "-" + hex;
}

std::string trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    auto b = text.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    return text.substr(b, text.find_last_not_of(blanks) - b + 1);
}

void write_list(KvStore& kv, const json& list) { kv.write(kAutoBackupsKey, list.dump()); }

// Replaces the database by `image` after an automatic backup of the current one; when the
// image is refused, the list is put back as it was.
json restore_image(Store& store, Rng& rng, const std::string& image, const std::string& reason,
                   const WordCounter& count_words) {
    const auto previous_list = store.kv().read(kAutoBackupsKey);
    createAutoBackup(store, rng, reason, count_words);
    try {
        store.replaceImage(image);
    } catch (...) {
        try {
            if (previous_list)
                store.kv().write(kAutoBackupsKey, *previous_list);
            else
                store.kv().remove(kAutoBackupsKey);
        } catch (...) {
            // The refusal is the error to report.
        }
        throw;
    }
    json meta = store.meta();
    json out = json::object();
    out["success"] = true;
    out["word_count"] = count_words(store);
    out["schema_version"] = meta["schema_version"];
    out["validation_ok"] = meta["validation"]["ok"];
    return out;
}

}  // namespace

json backupRecord(Store& store, const std::string& reason, const WordCounter& count_words) {
    json meta = store.meta();
    json r = json::object();
    r["app"] = "Lexiwell Desktop";
    r["kind"] = "vocab-db-backup";
    r["version"] = 2;
    r["backup_version"] = 2;
    r["reason"] = reason;
    r["created_at"] = store.clock().iso_utc();
    r["schema_version"] = meta["schema_version"];
    r["latest_schema_version"] = meta["latest_schema_version"];
    r["validation_ok"] = meta["validation"]["ok"];
    r["validation_warnings"] = meta["validation"]["warnings"];
    r["database_base64"] = store.exportImage();
    r["word_count"] = count_words(store);
    return r;
}

json readAutoBackups(KvStore& kv) {
    auto text = kv.read(kAutoBackupsKey);
    if (!text) return json::array();
    json list = json::parse(*text, nullptr, false);
    return list.is_array() ? list : json::array();
}

json createAutoBackup(Store& store, Rng& rng, const std::string& reason, const WordCounter& count_words) {
    if (!store.is_open()) return nullptr;
    json record = backupRecord(store, reason, count_words);
    const std::string& image = record["database_base64"].get_ref<const std::string&>();
    if (image.empty()) return nullptr;
    json entry = json::object();
    entry["id"] = entry_id(store, rng);
    for (auto& [key, value] : record.items()) entry[key] = value;
    entry["size_kb"] = size_kb(image);

    json list = readAutoBackups(store.kv());
    list.insert(list.begin(), entry);
    if (list.size() > kAutoBackupCap) list.erase(list.begin() + kAutoBackupCap, list.end());
    write_list(store.kv(), list);
    return entry;
}

json listAutoBackups(KvStore& kv) {
    json backups = json::array();
    for (const auto& e : readAutoBackups(kv)) {
        if (!e.is_object()) continue;
        auto value = [&](const char* key, json fallback) {
            auto it = e.find(key);
            return it == e.end() || it->is_null() ? fallback : *it;
        };
        auto positive = [&](const char* key) {
            json v = value(key, 0);
            return v.is_number() && v.get<double>() != 0 ? v : json(nullptr);
        };
        json s = json::object();
        s["id"] = value("id", "");
        s["reason"] = value("reason", "");
        s["created_at"] = value("created_at", "");
        s["word_count"] = value("word_count", 0);
        s["size_kb"] = value("size_kb", 0);
        json schema = positive("schema_version");
        s["schema_version"] = schema.is_null() ? json(1) : schema;
        json latest = positive("latest_schema_version");
        s["latest_schema_version"] = !latest.is_null() ? latest : s["schema_version"];
        s["validation_ok"] = !(e.contains("validation_ok") && e["validation_ok"] == false);
        json bv = positive("backup_version");
        if (bv.is_null()) bv = positive("version");
        s["backup_version"] = bv.is_null() ? json(1) : bv;
        backups.push_back(std::move(s));
    }
    json out = json::object();
    out["backups"] = std::move(backups);
    return out;
}

bool deleteAutoBackup(KvStore& kv, const std::string& id) {
    json list = readAutoBackups(kv);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->is_object() && it->value("id", json()) == id) {
            list.erase(it);
            write_list(kv, list);
            return true;
        }
    }
    return false;
}

json backupData(Store& store, const WordCounter& count_words) {
    json record = backupRecord(store, "manual", count_words);
    json out = json::object();
    out["success"] = true;
    out["payload"] = record.dump(2, ' ', false, json::error_handler_t::replace);
    out["size"] = out["payload"].get_ref<const std::string&>().size();
    out["word_count"] = record["word_count"];
    out["schema_version"] = record["schema_version"];
    out["latest_schema_version"] = record["latest_schema_version"];
    out["validation_ok"] = record["validation_ok"];
    return out;
}

std::string backupImage(const std::string& text) {
    const std::string body = trimmed(text);
    json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) {
        // Text that opens like JSON but does not parse is a cut-off or damaged file.
        if (!body.empty() && (body.front() == '{' || body.front() == '['))
            throw Error("invalid backup: the file is incomplete or damaged");
        parsed = body;
    }
    if (parsed.is_object()) {
        auto kind = parsed.find("kind");
        if (kind != parsed.end() && kind->is_string() && !kind->get_ref<const std::string&>().empty() &&
            *kind != "vocab-db-backup")
            throw Error("unsupported backup kind");
    }
    json image = parsed.is_string() ? parsed : parsed.is_object() ? parsed.value("database_base64", json()) : json();
    if (!image.is_string() || trimmed(image.get<std::string>()).empty()) throw Error("invalid backup");
    return trimmed(image.get<std::string>());
}

json restoreBackup(Store& store, Rng& rng, const std::string& text, const WordCounter& count_words) {
    return restore_image(store, rng, backupImage(text), "before_restore", count_words);
}

json restoreAutoBackup(Store& store, Rng& rng, const std::string& id, const WordCounter& count_words) {
    for (const auto& e : readAutoBackups(store.kv())) {
        if (!e.is_object() || e.value("id", json()) != id) continue;
        auto image = e.find("database_base64");
        if (image == e.end() || !image->is_string()) break;
        return restore_image(store, rng, image->get<std::string>(), "before_auto_restore", count_words);
    }
    throw Error("backup not found");
}

json resetAllData(Store& store) {
    {
        Store::Transaction tx(store);
        for (const char* sql : {"DELETE FROM review_log", "DELETE FROM reviews", "DELETE FROM daily_stats",
                                "DELETE FROM spelling_errors"})
            store.run(sql);
        tx.commit();
    }
    for (const char* key : {"vocab_daily_plan_state", "vocab_daily_plan_history", "vocab_quiz_sessions",
                            "vocab_perfect_quiz_count", "vocab_review_queue", "vocab_ai_enhancements",
                            "vocab_ai_enhancement_failures", kAutoBackupsKey, "study_level", "walkman_sort"}) {
        try {
            store.kv().remove(key);
        } catch (...) {
            // Each removal stands alone.
        }
    }
    json out = json::object();
    out["success"] = true;
    return out;
}

}  // namespace core
