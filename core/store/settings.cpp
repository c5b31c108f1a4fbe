#include "core/store/settings.h"

#include "core/base/error.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace core {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Kind { Int, Real, Bool, Text };

struct Field {
    const char* key;
    const char* fallback;
    Kind kind;
};

// FullSettings in field order; Settings is the subset named in kShortFields.
const Field kFullFields[] = {
    {"daily_new_words", "20", Kind::Int},  {"daily_review_limit", "100", Kind::Int},
    {"tts_enabled", "1", Kind::Bool},      {"tts_speed", "1.0", Kind::Real},
    {"tts_accent", "US", Kind::Text},      {"auto_play_tts", "1", Kind::Bool},
    {"auto_play_front", "1", Kind::Bool},  {"auto_play_back", "0", Kind::Bool},
    {"auto_play_times", "1", Kind::Int},   {"theme", "light", Kind::Text},
    {"ai_api_key", "", Kind::Text},        {"ai_model", "deepseek-chat", Kind::Text},
    {"show_english_def", "1", Kind::Bool}, {"word_sort", "default", Kind::Text},
    {"study_level", "", Kind::Text},
};
const char* const kShortFields[] = {"daily_new_words", "daily_review_limit", "tts_enabled", "theme", "auto_play_tts"};
const char* const kBooleanKeys[] = {"tts_enabled", "auto_play_tts", "auto_play_front", "auto_play_back",
                                    "show_english_def"};

// Skips leading blanks and an optional sign; returns the sign.
double skip_sign(const std::string& text, size_t& i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    double sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    return sign;
}

json field_value(Store& store, const Field& f) {
    std::string raw = getSetting(store, f.key, f.fallback);
    switch (f.kind) {
        case Kind::Int:
            return number_json(read_int(raw));
        case Kind::Real:
            return number_json(read_real(raw));
        case Kind::Bool:
            return read_bool(raw);
        case Kind::Text:
            return raw;
    }
    return raw;
}

bool truthy(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}

// Text form of a value as the settings table stores it.
std::string text_form(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return v.dump();  // numbers in shortest form, booleans as true/false
}

}  // namespace

std::string getSetting(Store& store, const std::string& key, const std::string& fallback) {
    auto rows = store.query("SELECT value FROM settings WHERE key = ?", {key});
    if (rows.empty()) return fallback;
    const json& v = rows[0]["value"];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return fallback;
    return v.dump();
}

void setSetting(Store& store, const std::string& key, const std::string& value) {
    store.run("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {key, value});
}

double read_int(const std::string& text) {
    size_t i = 0;
    double sign = skip_sign(text, i);
    size_t start = i;
    double value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
    return i == start ? kNaN : sign * value;
}

double read_real(const std::string& text) {
    size_t i = 0;
    skip_sign(text, i);
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) return kNaN;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
            i = j;
        }
    }
    // The prefix is plain decimal now, so strtod reads exactly it.
    std::string prefix = text.substr(0, i);
    return std::strtod(prefix.c_str(), nullptr);
}

double setting_int(Store& store, const std::string& key, const std::string& fallback) {
    return read_int(getSetting(store, key, fallback));
}

double setting_real(Store& store, const std::string& key, const std::string& fallback) {
    return read_real(getSetting(store, key, fallback));
}

bool setting_bool(Store& store, const std::string& key, const std::string& fallback) {
    return read_bool(getSetting(store, key, fallback));
}

json number_json(double value) {
    if (std::isnan(value)) return nullptr;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

std::pair<std::string, Params> level_clause(const std::string& levels, const std::string& alias) {
    Params params;
    size_t start = 0;
    while (start <= levels.size()) {
        size_t comma = levels.find(',', start);
        std::string piece = levels.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t b = piece.find_first_not_of(" \t\r\n"), e = piece.find_last_not_of(" \t\r\n");
        if (b != std::string::npos) params.emplace_back(piece.substr(b, e - b + 1));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (params.empty()) return {"", {}};
    std::string prefix = alias.empty() ? "" : alias + ".";
    if (params.size() == 1) return {" AND " + prefix + "level = ?", params};
    std::string marks;
    for (size_t i = 0; i < params.size(); ++i) marks += i ? ",?" : "?";
    return {" AND " + prefix + "level IN (" + marks + ")", params};
}

std::pair<std::string, Params> scopeClause(Store& store, const std::string& alias) {
    return level_clause(getSetting(store, "study_level", ""), alias);
}

json getSettings(Store& store) {
    json out = json::object();
    for (const char* key : kShortFields)
        for (const auto& f : kFullFields)
            if (std::string(f.key) == key) out[key] = field_value(store, f);
    return out;
}

json getFullSettings(Store& store) {
    json out = json::object();
    for (const auto& f : kFullFields) out[f.key] = field_value(store, f);
    return out;
}

json updateFullSettings(Store& store, const json& record) {
    if (!record.is_object()) throw Error("settings must be a record");
    for (const auto& [key, value] : record.items()) {
        bool boolean = std::find(std::begin(kBooleanKeys), std::end(kBooleanKeys), key) != std::end(kBooleanKeys);
        setSetting(store, key, boolean ? (truthy(value) ? "1" : "0") : text_form(value));
    }
    return getFullSettings(store);
}

}  // namespace core
