#pragma once
// The generator's outputs: the dictionary database ecdict.db and the word lists (a JSON array of
// entries per list), built from the selected ECDICT entries and WordNet.

#include "ecdict_source.h"
#include "wordnet.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace datagen {

// One row of table `words` of ecdict.db, cleaned up; `tag` and `gloss` only serve the word lists.
struct DictRow {
    std::string word;
    std::string phonetic;
    std::string translation;
    std::string pos;
    std::string definition;
    std::optional<int> collins;
    std::optional<int> oxford;
    int bnc = 0;
    int frq = 0;
    std::string exchange;
    std::string tag;
    std::string gloss;  // the lists' Chinese gloss; empty when the entry has no general sense
};

inline constexpr size_t kMaxSynonyms = 8;

// Real line feeds, IPA phonetics, domain senses marked and after the general ones, the
// part-of-speech share, WordNet synonyms and antonyms as "Synonyms: ..." and "Antonyms: ..."
// lines under the definition (WordNet's glosses stand in for an empty definition), and the base
// form of an irregular inflection when ECDICT gives none. A translation with domain senses only
// gets a gloss that opens with the inflection it is ("fund的现在分词"), else with the first
// English definition, else none.
DictRow dictionary_row(const SourceEntry& e, const WordNet& wordnet);

// The WordNet parts of speech (n v a r) of a share string, largest share first, then the rest.
std::string wordnet_pos_order(const std::string& share);

struct ListSpec {
    std::string name;  // file stem and level, e.g. "cet4"
    std::function<bool(const DictRow&)> member;
    bool rank_field = true;  // entries carry `frequency_rank`
};

// cet4 cet6 gre ielts toefl gaokao zhongkao npee coca_freq oxford_3000.
const std::vector<ListSpec>& list_specs();

// The general sense an inflected form's exchange field names, e.g. "run的过去式和过去分词" for
// "0:run/1:pd"; empty when it names no lemma or no known form.
std::string inflection_sense(const std::string& exchange);

// A list's entries, most frequent first (frq, then bnc; unranked last), one per headword: a
// capitalised headword whose lower-case form is also in the list gives way to it. Rows without
// a gloss are left out.
nlohmann::ordered_json build_list(const ListSpec& spec, const std::vector<DictRow>& rows);

// JSON text of a list: an array with one entry per line.
std::string list_text(const nlohmann::ordered_json& entries);

// The rows the shipped lists hold (build_list of each spec), one per lower-case headword, in
// order of that headword.
std::vector<const DictRow*> shipped_words(const std::vector<DictRow>& rows);

// Bytes of an in-memory database after VACUUM.
std::string database_image(SQLite::Database& db);

// Bytes of ecdict.db (page size 4096, UTF-8), rows in headword order. Deterministic.
std::string dictionary_image(std::vector<DictRow> rows);

}  // namespace datagen
