#pragma once
// Checks of a database image. An image is outside input (a backup file, a damaged stored
// image): before it replaces the learner's database it must be intact, hold exactly the
// tables Lexiwell creates with their columns, carry nothing that runs code (triggers, views)
// and not come from a newer schema than this program knows.

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The statements that create the learner's tables, in order (IF NOT EXISTS).
const std::vector<const char*>& schema_statements();
// The schema's statement creating `table`, as a statement creating `as_name` instead (a table
// rebuilt under a new name by a migration).
std::string create_statement(const std::string& table, const std::string& as_name);

// Images up to this size get the full integrity check; larger ones the quick one.
inline constexpr std::int64_t kFullIntegrityCheckLimit = 16 * 1024 * 1024;

// Checks an image opened but not yet migrated; throws core::Error with the reason. Tables that
// a migration creates may be missing, and a table a migration reshapes may still have its shape
// of the image's version; `words` and `settings` must be there.
// `pages`: whether the pages are examined too (integrity or quick check by size); an image known
// to be byte for byte the one last written by this program skips that, not the shape checks.
void check_image(SQLite::Database& db, std::int64_t image_size, bool pages = true);

// The validation record of a migrated database: `ok`, `errors`, `warnings`, `stats`. The
// errors include every table or column that differs from the expected schema and every object
// that does not belong.
nlohmann::ordered_json validate_database(SQLite::Database* db);

}  // namespace core
