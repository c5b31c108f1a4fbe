#pragma once
// The learner's settings: one table (kSettings) holds each setting's key, default, kind and
// range; every setting is read through its typed accessor below, and the settings records
// (`getSettings`, `getFullSettings`, `updateFullSettings`) read and validate through the same
// table. Values are stored as text in the library's table `settings`, or, for settings of one
// machine, in that machine's key-value store, so they never travel with the library.

#include "core/base/review_enums.h"
#include "core/store/store.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

class Store;

// Stored text of the key, or the default when it has no row (keys outside the table).
std::string getSetting(Store& store, const std::string& key, const std::string& fallback = "");
void setSetting(Store& store, const std::string& key, const std::string& value);

// Leading decimal integer (blanks skipped, optional sign); NaN when there is none.
double read_int(const std::string& text);
// Leading decimal number with optional fraction and exponent; NaN when there is none.
double read_real(const std::string& text);
// Only "1" is true.
inline bool read_bool(const std::string& text) { return text == "1"; }

// A number as JSON: integer when whole, null when NaN.
json number_json(double value);

namespace settings {

enum class Kind {
    Int,     // read by its leading integer; the record shows null when it has none
    Real,    // read by its leading number
    Bool,    // stored "1" or "0"; written from any value by its truth
    Text,    // as stored
    Choice,  // one of `choices` (e.g. a theme with "system"); refused otherwise
    Hour,    // a whole hour within the range; refused otherwise
    Reals,   // a versioned vector of reals, stored as {"version": N, "values": [...]}
    PerKey,  // a text per key of `choices` (e.g. a voice per accent), stored as a JSON object
};

enum class Scope {
    Library,  // in the library: synced, backed up and restored with it
    Machine,  // in this machine's key-value store: never synced, never in a backup
};

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct Entry {
    std::string_view key;
    std::string_view fallback;  // the default, in stored text form
    Kind kind = Kind::Text;
    // Int, Real, Hour and each value of Reals: a value read outside is clamped into it.
    double min = -kUnbounded;
    double max = kUnbounded;
    // Int and Real: a stored 0, or a text that does not read as a number, is the default.
    bool zero_is_default = false;
    std::span<const std::string_view> choices = {};  // Choice: its values; PerKey: its keys
    std::size_t count = 0;                           // Reals: the number of values
    Scope scope = Scope::Library;
    bool in_record = true;  // shown in the full settings record
};

// The learner's settings. Entries shown in the full record come first, in its field order.
inline constexpr Entry kSettings[] = {
    {"daily_new_words", "20", Kind::Int},
    {"daily_review_limit", "100", Kind::Int},
    {"tts_enabled", "1", Kind::Bool},
    {"tts_speed", "1.0", Kind::Real},
    {"tts_accent", "US", Kind::Text},
    {"auto_play_tts", "1", Kind::Bool},
    {"auto_play_front", "1", Kind::Bool},
    {"auto_play_back", "0", Kind::Bool},
    {"auto_play_times", "1", Kind::Int},
    {"theme", "light", Kind::Text},
    {"ai_api_key", "", Kind::Text},
    {"ai_model", "deepseek-chat", Kind::Text},
    {"show_english_def", "1", Kind::Bool},
    {"word_sort", "default", Kind::Text},
    {"study_level", "", Kind::Text},
    // The scheduler's default; `default_algorithm` wins over the older `algorithm` key.
    {.key = "algorithm", .fallback = "fsrs", .kind = Kind::Text, .in_record = false},
    {.key = "default_algorithm", .fallback = "", .kind = Kind::Text, .in_record = false},
    // FSRS parameters: 0 or unreadable is the default.
    {"fsrs_target_retention", "0.90", Kind::Real, 0.7, 0.98, true, {}, 0, Scope::Library, false},
    {"fsrs_max_interval_days", "36500", Kind::Int, 1, 36500, true, {}, 0, Scope::Library, false},
    {"fsrs_min_first_good_interval_days", "1", Kind::Int, 0, 30, true, {}, 0, Scope::Library, false},
    {"fsrs_max_stability", "36500", Kind::Real, 1, 36500, true, {}, 0, Scope::Library, false},
    {"fsrs_hard_interval_cap_days", "1", Kind::Int, 0, 30, true, {}, 0, Scope::Library, false},
    // Counters and day state kept among the settings.
    {.key = "total_xp", .fallback = "0", .kind = Kind::Int, .in_record = false},
    // The day's extra new words: "YYYY-MM-DD COUNT".
    {.key = "extra_new_words", .fallback = "", .kind = Kind::Text, .in_record = false},
};

// The short settings record, in its field order.
inline constexpr std::string_view kShortRecord[] = {"daily_new_words", "daily_review_limit", "tts_enabled", "theme",
                                                    "auto_play_tts"};

// The entry of a key, found when compiling: a key outside the table does not build.
consteval const Entry& entry(std::string_view key, std::span<const Entry> table = kSettings) {
    for (const Entry& e : table)
        if (e.key == key) return e;
    throw std::logic_error("no such setting");
}

// Reading and writing one entry, by its kind. Int and Real: nullopt when the stored text does
// not read as a number (and the entry does not take its default then); Int is whole and kept
// within +-9e15.
std::optional<std::int64_t> int_value(Store& store, const Entry& e);
std::optional<double> real_value(Store& store, const Entry& e);
bool bool_value(Store& store, const Entry& e);
std::string text_value(Store& store, const Entry& e);  // Text, Choice (an unknown stored text: the default)
std::int64_t hour_value(Store& store, const Entry& e);
struct Reals {
    std::int64_t version = 0;
    std::vector<double> values;
    bool operator==(const Reals&) const = default;
};
Reals reals_value(Store& store, const Entry& e);
std::string text_for(Store& store, const Entry& e, std::string_view key);  // PerKey

// The entry's value as the settings record shows it.
json value_json(Store& store, const Entry& e);
// Stores a value given in a settings record, validated by the entry's kind.
void write_json(Store& store, const Entry& e, const json& value);
void write_text(Store& store, const Entry& e, const std::string& text);

// The record of a table's entries shown in the record, in its order.
json record(Store& store, std::span<const Entry> table);
// Stores each field of `values` (a record, else refused): through its entry when the table has
// one, else as text under its own key; then answers the record.
json update_record(Store& store, std::span<const Entry> table, const json& values);

// One accessor per learner setting.
inline std::optional<std::int64_t> daily_new_words(Store& s) { return int_value(s, entry("daily_new_words")); }
inline std::optional<std::int64_t> daily_review_limit(Store& s) { return int_value(s, entry("daily_review_limit")); }
inline bool tts_enabled(Store& s) { return bool_value(s, entry("tts_enabled")); }
inline std::optional<double> tts_speed(Store& s) { return real_value(s, entry("tts_speed")); }
inline std::string tts_accent(Store& s) { return text_value(s, entry("tts_accent")); }
inline bool auto_play_tts(Store& s) { return bool_value(s, entry("auto_play_tts")); }
inline bool auto_play_front(Store& s) { return bool_value(s, entry("auto_play_front")); }
inline bool auto_play_back(Store& s) { return bool_value(s, entry("auto_play_back")); }
inline std::optional<std::int64_t> auto_play_times(Store& s) { return int_value(s, entry("auto_play_times")); }
inline std::string theme(Store& s) { return text_value(s, entry("theme")); }
inline std::string ai_api_key(Store& s) { return text_value(s, entry("ai_api_key")); }
inline std::string ai_model(Store& s) { return text_value(s, entry("ai_model")); }
inline bool show_english_def(Store& s) { return bool_value(s, entry("show_english_def")); }
inline std::string word_sort(Store& s) { return text_value(s, entry("word_sort")); }
inline std::string study_level(Store& s) { return text_value(s, entry("study_level")); }
inline double fsrs_target_retention(Store& s) { return *real_value(s, entry("fsrs_target_retention")); }
inline std::int64_t fsrs_max_interval_days(Store& s) { return *int_value(s, entry("fsrs_max_interval_days")); }
inline std::int64_t fsrs_min_first_good_interval_days(Store& s) {
    return *int_value(s, entry("fsrs_min_first_good_interval_days"));
}
inline double fsrs_max_stability(Store& s) { return *real_value(s, entry("fsrs_max_stability")); }
inline std::int64_t fsrs_hard_interval_cap_days(Store& s) {
    return *int_value(s, entry("fsrs_hard_interval_cap_days"));
}
inline std::optional<std::int64_t> total_xp(Store& s) { return int_value(s, entry("total_xp")); }
inline void set_total_xp(Store& s, std::int64_t xp) { write_text(s, entry("total_xp"), std::to_string(xp)); }
inline std::string extra_new_words(Store& s) { return text_value(s, entry("extra_new_words")); }
inline void set_extra_new_words(Store& s, const std::string& v) { write_text(s, entry("extra_new_words"), v); }
// The default scheduler: `default_algorithm`, else `algorithm`; exactly "mms" is MMS. The
// older key as stored (the health report shows it).
Algorithm default_algorithm(Store& s);
std::string stored_algorithm(Store& s);
void set_default_algorithm(Store& s, Algorithm algorithm);

}  // namespace settings

// The study-scope condition over `words` (empty, or beginning with " AND ") and its parameters.
std::pair<std::string, Params> scopeClause(Store& store, const std::string& alias = "");
// The same condition for an explicit comma-separated level list.
std::pair<std::string, Params> level_clause(const std::string& levels, const std::string& alias = "");

json getSettings(Store& store);
json getFullSettings(Store& store);
json updateFullSettings(Store& store, const json& record);

}  // namespace core
