#pragma once
// Corrections of ECDICT that a review found and that no rule can make: misspelt headwords and
// wrong transcriptions, kept in authored tables under data/.

#include "ecdict_source.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace datagen {

struct DictRow;

// Rows "key<TAB>value" of a table file; blank lines and lines starting with "#" are skipped.
// Throws on a row without a tab or with an empty cell.
std::map<std::string, std::string> read_table(std::string_view text);

// Misspelt headword -> correct one. A misspelt entry leaves the selection; its tags pass to the
// correct entry, or, when that is not selected, the entry is kept under the correct spelling.
void apply_headword_fixes(std::vector<SourceEntry>& entries, const std::map<std::string, std::string>& fixes);

// Headword -> transcription (normalised form) that replaces the row's phonetic.
void apply_phonetic_fixes(std::vector<DictRow>& rows, const std::map<std::string, std::string>& fixes);

// "word: symbols" for every row whose phonetic holds symbols outside the IPA inventory.
std::vector<std::string> phonetic_symbol_report(const std::vector<DictRow>& rows);

}  // namespace datagen
