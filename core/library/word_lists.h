#pragma once
// The built-in word lists and textbooks: the catalogue of importable lists, the level names the
// screens show, importing a list or a textbook unit, and the first-run import into an empty
// library.

#include "core/base/assets.h"
#include "core/store/store.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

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

// A built-in list read and parsed, which needs no Store: its rows, or why it cannot be used.
struct WordListFile {
    std::string filename;
    json rows = json::array();
    std::string problem;
};
WordListFile read_word_list(const Assets* assets, const std::string& filename);
// Imports a list already read; the same rules as above.
json importWordList(Store& store, const WordListFile& file);

// Editions with their grades, from the textbook files present.
json getTextbookLists(const Assets* assets);
// Imports one unit of a textbook file as level "textbook_" + file stem: `success`, `count`.
json textbookImport(Store& store, const Assets* assets, const std::string& filename, const std::string& unit);

// The lists a new library starts with, imported in this order.
inline constexpr const char* kFirstRunLists[] = {"cet4.json", "cet6.json", "gre.json"};

// Where the first-run import stands: `running` while lists are still being imported, `done`
// of `total` lists finished, and `words` added by it so far. Read without the Store.
struct FirstRunImport {
    explicit FirstRunImport(Core&) {}
    std::atomic<bool> running{false};
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    std::atomic<std::int64_t> words{0};
};

// The lists of kFirstRunLists the library still needs: all of them for an empty library that
// never started the import, the ones not yet recorded as done for one that did, none otherwise
// (a library the learner filled some other way).
std::vector<std::string> pending_first_run_lists(Store& store);

// Starts the first-run import in the background: the pending lists one after another, each as
// one unit under the core's lock that also records the list as done, so an interrupted first
// run finishes on the next start. Nothing when the core has no built-in files.
void autoImportBuiltin(Core& core);

// `importStatus`: {running, done, total, words} of the first-run import.
json importStatus(Core& core);

}  // namespace core
