#pragma once
// The read-only built-in databases (ecdict.db, gpt_words.db, gpt_words_supplement.db,
// examples.db), opened in memory from the asset table on first use and kept for the run, and
// the lookups over them and over the learner's library.

#include "core/base/assets.h"
#include "core/store/store.h"

#include <map>
#include <memory>
#include <string>

namespace SQLite {
class Database;
}

namespace core {

// The lookup key: ASCII lower case, surrounding white space trimmed.
std::string lookup_key(const std::string& word);

// Percent-encodes everything but the unreserved characters (RFC 3986), so a headword cannot
// change the address it is appended to.
std::string url_component(const std::string& text);

class Core;

class Dictionaries {
public:
    explicit Dictionaries(const Assets* assets);
    // Over the built-in files of a core (made as the core's service, see dictionaries()).
    explicit Dictionaries(Core& core);
    ~Dictionaries();
    Dictionaries(const Dictionaries&) = delete;
    Dictionaries& operator=(const Dictionaries&) = delete;

    // EcdictEntry of the word, or null (no entry, or ecdict.db unavailable).
    json ecdictLookup(const std::string& word);
    // GptWordNote (`word`, `content`) from the main note file, else the supplement; or null.
    json lookupGptWord(const std::string& word);
    // ExamplePairs (`en`, `cn`) of the word; empty when there are none or the file is unavailable.
    json lookupExamples(const std::string& word);
    // `main`, `supplement`, `total`: rows of the two note files (0 for a file that cannot be read).
    json getGptWordsCoverage();
    // `available`, `count`: example sentences of the word.
    json getExamplesStatus(const std::string& word);

    // The database of an asset ("/ecdict.db"), opened on first use; nullptr when it cannot be
    // opened, and then the next call tries again.
    SQLite::Database* open(const std::string& key);

private:
    const Assets* assets_;
    std::map<std::string, std::unique_ptr<SQLite::Database>> open_;
};

// The dictionaries of a core, opened on first use and kept for the core's life. Other modules
// reach the lookups through it (the health check, word enrichment).
Dictionaries& dictionaries(Core& core);

// LookupResult of a word in the learner's library.
json lookupWord(Store& store, const std::string& word);

}  // namespace core
