#pragma once
// The learner's settings: text values in table `settings`, read with their defaults at the
// point of use and decoded by the integer, real and boolean reading rules.

#include "core/store/store.h"

#include <string>
#include <utility>

namespace core {

class Store;

// Stored text of the key, or the default when it has no row.
std::string getSetting(Store& store, const std::string& key, const std::string& fallback = "");
void setSetting(Store& store, const std::string& key, const std::string& value);

// Leading decimal integer (blanks skipped, optional sign); NaN when there is none.
double read_int(const std::string& text);
// Leading decimal number with optional fraction and exponent; NaN when there is none.
double read_real(const std::string& text);
// Only "1" is true.
inline bool read_bool(const std::string& text) { return text == "1"; }

// Setting read as integer/real with its default; NaN when the stored text does not parse.
double setting_int(Store& store, const std::string& key, const std::string& fallback);
double setting_real(Store& store, const std::string& key, const std::string& fallback);
bool setting_bool(Store& store, const std::string& key, const std::string& fallback);

// The study-scope condition over `words` (empty, or beginning with " AND ") and its parameters.
std::pair<std::string, Params> scopeClause(Store& store, const std::string& alias = "");
// The same condition for an explicit comma-separated level list.
std::pair<std::string, Params> level_clause(const std::string& levels, const std::string& alias = "");

json getSettings(Store& store);
json getFullSettings(Store& store);
json updateFullSettings(Store& store, const json& record);

// A number as JSON: integer when whole, null when NaN.
json number_json(double value);

}  // namespace core
