/*
 * Reads and writes the learner's settings through the entry table: each entry's kind decides how
 * stored text becomes a value and how an incoming JSON value is checked before being stored as
 * text. Text comes from the library's settings table or, for Machine-scope entries, from the
 * key-value store under "setting.<key>"; when no text is stored, the entry's default text applies.
 * The typed accessors and value_json share one path, raw followed by a kind-specific reader, so
 * the records and the accessors agree. Writes go through write_json, which refuses bad values with
 * an Error, and update_record answers the record read back afterwards.
 */
#include "core/store/settings.h"

#include "core/base/error.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace core {

namespace {

// NaN marks text that did not read as a number. Callers test it with std::isnan, since NaN
// compares unequal to everything.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Whole numbers the settings hand out stay within what a double holds exactly.
constexpr double kWholeLimit = 9.0e15;

// Skips leading blanks and an optional sign; returns the sign.
double skip_sign(const std::string& text, size_t& i) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Example: for "  -12", i moves past the blanks and the minus to the '1' and -1 is returned.
    // Only one sign is taken, so in "--1" the reader that follows finds no digits.
    double sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    return sign;
}

// A string counts by being non-empty, not by its content: the text "0" is true and is stored as
// "1". The number 0, null, objects and arrays are false.
bool truthy(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return false;
}

// Text form of a value as the settings table stores it.
std::string text_form(const json& v) {
    // Strings are stored without quotes and null becomes empty text; anything else becomes its
    // JSON text, so 5 is stored as "5".
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return v.dump();  // numbers in shortest form, booleans as true/false
}

std::string machine_key(const settings::Entry& e) { return "setting." + std::string(e.key); }

// The stored text of an entry, if it has one.
std::optional<std::string> stored(Store& store, const settings::Entry& e) {
    // For library entries, a SQL NULL value counts as absent and the default applies. A non-text
    // value, such as a stored integer 5, is turned into its JSON text "5".
    if (e.scope == settings::Scope::Machine) return store.kv().read(machine_key(e));
    auto rows = store.query("SELECT value FROM settings WHERE key = ?", {std::string(e.key)});
    if (rows.empty()) return std::nullopt;
    const json& v = rows[0]["value"];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return std::nullopt;
    return v.dump();
}

std::string raw(Store& store, const settings::Entry& e) { return stored(store, e).value_or(std::string(e.fallback)); }

// A number of an Int or Real entry by its reading rule, its default rule and its range; NaN
// when it does not read as a number.
double number(Store& store, const settings::Entry& e) {
    // Int entries use read_int, so "12.7" reads 12 and drops the fraction, while Real entries keep
    // it.
    const bool integer = e.kind == settings::Kind::Int;
    auto read = [&](const std::string& text) { return integer ? read_int(text) : read_real(text); };
    double v = read(raw(store, e));
    // Example for fsrs_target_retention (range 0.7 to 0.98, zero_is_default): stored "0" or "abc"
    // falls to the default "0.90", giving 0.9, and stored "0.5" is clamped to 0.7. Without
    // zero_is_default, as for daily_new_words, "abc" stays NaN and is returned unclamped.
    if (e.zero_is_default && (std::isnan(v) || v == 0)) v = read(std::string(e.fallback));
    if (std::isnan(v)) return v;
    return std::clamp(v, e.min, e.max);
}

bool is_choice(const settings::Entry& e, std::string_view text) {
    return std::find(e.choices.begin(), e.choices.end(), text) != e.choices.end();
}

// A whole hour within the entry's range, or nullopt.
std::optional<std::int64_t> hour_of(const json& v, const settings::Entry& e) {
    // A string must be a complete number: "7" gives 7, but "7x" or "" give NaN. The value must
    // then be whole and within min..max, so 7.5 or a value past max is nullopt; it is never
    // rounded or clamped.
    double d = kNaN;
    if (v.is_number()) d = v.get<double>();
    if (v.is_string()) {
        const std::string t = v.get<std::string>();
        char* end = nullptr;
        d = t.empty() ? kNaN : std::strtod(t.c_str(), &end);
        if (end && *end) d = kNaN;
    }
    if (std::isnan(d) || d != std::floor(d) || d < e.min || d > e.max) return std::nullopt;
    return static_cast<std::int64_t>(d);
}

// A Reals value from its JSON form, or nullopt when it is not one of the entry's shape.
std::optional<settings::Reals> reals_of(const json& v, const settings::Entry& e) {
    // Needs an object with an integer version and exactly `count` numeric values. Each value is
    // clamped rather than refused, so with range 0..1 the values [1.5, 0.2] become [1, 0.2].
    if (!v.is_object() || !v.contains("version") || !v.contains("values")) return std::nullopt;
    const json& version = v["version"];
    const json& values = v["values"];
    if (!version.is_number_integer() || !values.is_array() || values.size() != e.count) return std::nullopt;
    settings::Reals r;
    r.version = version.get<std::int64_t>();
    for (const json& x : values) {
        if (!x.is_number()) return std::nullopt;
        r.values.push_back(std::clamp(x.get<double>(), e.min, e.max));
    }
    return r;
}

json reals_json(const settings::Reals& r) { return {{"version", r.version}, {"values", r.values}}; }

// A PerKey value: the stored object's texts for the entry's keys.
json per_key_of(const std::string& text) {
    // Parses without throwing. Unparsable text or any non-object JSON becomes an empty object, so
    // a damaged stored value reads as all defaults.
    json v = json::parse(text, nullptr, false);
    return v.is_object() ? v : json::object();
}

// The message is the word "setting", the key and the reason. write_json calls this before any
// write, so a refused value leaves the stored text as it was.
[[noreturn]] void refuse(const settings::Entry& e, const std::string& why) {
    throw Error("setting " + std::string(e.key) + " " + why);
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
    // Digits are accumulated in a double. "12abc" reads 12 and " -3" reads -3, while "+" or "abc"
    // read NaN; a point ends the read, so "4.9" reads 4.
    size_t start = i;
    double value = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) value = value * 10 + (text[i++] - '0');
    return i == start ? kNaN : sign * value;
}

double read_real(const std::string& text) {
    size_t i = 0;
    // The scan only measures the number's length. The sign is discarded here because strtod reads
    // it again from the prefix.
    skip_sign(text, i);
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        ++i;
        digits = true;
    }
    // A point may start or end the number: ".5" and "5." both count, but a lone "." has no digits
    // and gives NaN.
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            digits = true;
        }
    }
    if (!digits) return kNaN;
    // An exponent is taken only when at least one digit follows it: "2e3" reads 2000, while "2e"
    // and "2e+" stop before the 'e' and read 2.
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

// Whole finite values below 9e15 in size become JSON integers, so the record shows 20 rather than
// 20.0; 0.9 stays a double.
json number_json(double value) {
    if (std::isnan(value)) return nullptr;
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return static_cast<std::int64_t>(value);
    return value;
}

// Splits on commas, trims blanks and drops empty pieces. Example: "A1, B2,," with alias "w" gives
// " AND w.level IN (?,?)" with params A1 and B2. A single level gives " AND level = ?", and an
// all-blank list gives empty text, leaving the query unscoped.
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
    return level_clause(settings::study_level(store), alias);
}

namespace settings {

std::optional<std::int64_t> int_value(Store& store, const Entry& e) {
    const double v = number(store, e);
    if (std::isnan(v)) return std::nullopt;
    // Clamping before the cast keeps the int64 conversion defined when the stored text is a huge
    // run of digits; 30 digits become 9e15.
    return static_cast<std::int64_t>(std::clamp(v, -kWholeLimit, kWholeLimit));
}

std::optional<double> real_value(Store& store, const Entry& e) {
    const double v = number(store, e);
    if (std::isnan(v)) return std::nullopt;
    return v;
}

bool bool_value(Store& store, const Entry& e) { return read_bool(raw(store, e)); }

std::string text_value(Store& store, const Entry& e) {
    std::string t = raw(store, e);
    // A stored Choice that is not among the listed choices reads as the default; Text is returned
    // exactly as stored.
    if (e.kind == Kind::Choice && !is_choice(e, t)) return std::string(e.fallback);
    return t;
}

std::int64_t hour_value(Store& store, const Entry& e) {
    auto h = hour_of(json(raw(store, e)), e);
    // When the stored text is not a valid hour, the default is read the same way and dereferenced,
    // so an Hour entry's default must itself be a whole hour within its range.
    return h ? *h : *hour_of(json(std::string(e.fallback)), e);
}

Reals reals_value(Store& store, const Entry& e) {
    auto r = reals_of(json::parse(raw(store, e), nullptr, false), e);
    // Stored text is parsed without throwing, but the default uses the throwing parse, so it must
    // be valid JSON. A default of the wrong shape yields an empty Reals with version 0.
    return r ? *r : reals_of(json::parse(e.fallback), e).value_or(Reals{});
}

// A key that is missing from the stored object, or holds a non-text, takes its text from the
// default object, or empty text when the default lacks it too.
std::string text_for(Store& store, const Entry& e, std::string_view key) {
    const json v = per_key_of(raw(store, e));
    const std::string k(key);
    if (v.contains(k) && v[k].is_string()) return v[k].get<std::string>();
    const json d = per_key_of(std::string(e.fallback));
    return d.contains(k) && d[k].is_string() ? d[k].get<std::string>() : "";
}

json value_json(Store& store, const Entry& e) {
    switch (e.kind) {
        case Kind::Int:
        case Kind::Real:
            return number_json(number(store, e));
        case Kind::Bool:
            return bool_value(store, e);
        case Kind::Text:
        case Kind::Choice:
            return text_value(store, e);
        case Kind::Hour:
            return hour_value(store, e);
        case Kind::Reals:
            return reals_json(reals_value(store, e));
        case Kind::PerKey: {
            json out = json::object();
            for (std::string_view k : e.choices) out[std::string(k)] = text_for(store, e, k);
            return out;
        }
    }
    return nullptr;
}

void write_text(Store& store, const Entry& e, const std::string& text) {
    if (e.scope == Scope::Machine)
        store.kv().write(machine_key(e), text);
    else
        setSetting(store, std::string(e.key), text);
}

void write_json(Store& store, const Entry& e, const json& value) {
    switch (e.kind) {
        case Kind::Bool:
            return write_text(store, e, truthy(value) ? "1" : "0");
        case Kind::Int:
        case Kind::Real:
        case Kind::Text:
            // Int, Real and Text are not checked on write: an Int given "abc" is stored as is and
            // later shows as null, or as its default when zero_is_default is set.
            return write_text(store, e, text_form(value));
        case Kind::Choice:
            if (!value.is_string() || !is_choice(e, value.get<std::string>())) refuse(e, "is not one of its choices");
            return write_text(store, e, value.get<std::string>());
        case Kind::Hour: {
            auto h = hour_of(value, e);
            if (!h)
                refuse(e,
                       "must be a whole hour from " + number_json(e.min).dump() + " to " + number_json(e.max).dump());
            return write_text(store, e, std::to_string(*h));
        }
        case Kind::Reals: {
            auto r = reals_of(value, e);
            if (!r) refuse(e, "must be a version and " + std::to_string(e.count) + " numbers");
            return write_text(store, e, reals_json(*r).dump());
        }
        case Kind::PerKey: {
            if (!value.is_object()) refuse(e, "must be a record");
            // Merges into the stored object, so keys absent from `value` keep their stored texts.
            // Every key is checked before the single write, so one bad key refuses the whole
            // record.
            json merged = per_key_of(raw(store, e));
            for (const auto& [k, v] : value.items()) {
                if (!is_choice(e, k)) refuse(e, "has no key " + k);
                if (!v.is_string()) refuse(e, "must hold a text for " + k);
                merged[k] = v;
            }
            return write_text(store, e, merged.dump());
        }
    }
}

json record(Store& store, std::span<const Entry> table) {
    json out = json::object();
    // Entries with in_record false, such as the FSRS parameters and total_xp, are left out, though
    // their accessors still read them.
    for (const Entry& e : table)
        if (e.in_record) out[std::string(e.key)] = value_json(store, e);
    return out;
}

json update_record(Store& store, std::span<const Entry> table, const json& values) {
    if (!values.is_object()) throw Error("settings must be a record");
    // Fields are stored one at a time, so a field refused later leaves the earlier ones stored
    // while the Error propagates.
    for (const auto& [key, value] : values.items()) {
        auto e = std::find_if(table.begin(), table.end(), [&](const Entry& x) { return x.key == key; });
        // A key not in the table is stored as text in the library's settings table, never in the
        // machine store.
        if (e == table.end())
            setSetting(store, key, text_form(value));
        else
            write_json(store, *e, value);
    }
    return record(store, table);
}

Algorithm default_algorithm(Store& s) {
    // Uses the raw stored text rather than text_value, so any default_algorithm row, even an empty
    // one, wins. Only its absence falls through to `algorithm`, whose default is "fsrs".
    auto chosen = stored(s, entry("default_algorithm"));
    return algorithm_from_text(chosen ? *chosen : stored_algorithm(s), Algorithm::Fsrs);
}

std::string stored_algorithm(Store& s) { return text_value(s, entry("algorithm")); }

void set_default_algorithm(Store& s, Algorithm algorithm) {
    // Both keys are written, so a reader of either one, including stored_algorithm, sees the same
    // choice.
    const std::string t(to_text(algorithm));
    write_text(s, entry("algorithm"), t);
    write_text(s, entry("default_algorithm"), t);
}

}  // namespace settings

json getSettings(Store& store) {
    json out = json::object();
    for (std::string_view key : settings::kShortRecord)
        for (const auto& e : settings::kSettings)
            if (e.key == key) out[std::string(key)] = settings::value_json(store, e);
    return out;
}

json getFullSettings(Store& store) { return settings::record(store, settings::kSettings); }

json updateFullSettings(Store& store, const json& record) {
    return settings::update_record(store, settings::kSettings, record);
}

}  // namespace core
