#pragma once
// The built-in word lists and textbooks: the catalogue of importable lists, the level names the
// screens show, importing a list or a textbook unit, and the first-run import into an empty
// library.

#include "core/store/assets.h"
#include "core/store/store.h"

#include <string>

namespace core {

class Core;

// The catalogue (`filename`, `display_name`, `word_count`, `levels`, `source`) of the lists this
// build ships, in the fixed order; reads no file.
json getWordListsData();

// The display name of a level identifier; the identifier itself when it has none.
std::string level_display_name(const std::string& level);

// Imports a list file ("cet4.json") as level "cet4": `success`, `count`. A list already in the
// library adds nothing; a missing or malformed file reports success false and adds nothing.
json importWordList(Store& store, const Assets* assets, const std::string& filename);

// Editions with their grades, from the textbook files present.
json getTextbookLists(const Assets* assets);
// Imports one unit of a textbook file as level "textbook_" + file stem: `success`, `count`.
json textbookImport(Store& store, const Assets* assets, const std::string& filename, const std::string& unit);

// The lists a new library starts with, imported in this order.
inline constexpr const char* kFirstRunLists[] = {"cet4.json", "cet6.json", "gre.json"};

// Starts the first-run import in the background: when the library is empty, the lists of
// kFirstRunLists one after another, each as one unit under the core's lock. Nothing when the
// core has no built-in files.
void autoImportBuiltin(Core& core);

}  // namespace core
