#pragma once
// The learner's word library: adding, listing, filtering, sorting, paging and deleting words,
// words taken from pasted text, the word family and the single-word detail.

#include "core/runtime/records.h"
#include "core/store/store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core {

// Library rows joined with review fields: search text (LIKE on english and chinese), level list,
// page (default sort only), sort ("" = setting word_sort), page size.
std::vector<rec::LibraryWord> getWords(Store& store, const std::string& search, const std::string& levels,
                                       std::int64_t page, const std::string& sort, std::int64_t page_size);
// The whole matching library; status "learned" or "new" filters by total_reviews, "paused" keeps
// the words a scheduler blocked or suspended.
std::vector<rec::AllWordsRow> getAllWords(Store& store, const std::string& levels, const std::string& status,
                                          const std::string& sort);
// Words never reviewed, in the level list (else the study scope), as many as the new-word
// allowance of the day key `day` leaves.
std::vector<rec::NewWord> getNewWords(Store& store, const std::string& day, const std::string& levels);

json addWord(Store& store, const json& record);
json deleteWord(Store& store, std::int64_t id);
json bulkDelete(Store& store, const std::vector<std::int64_t>& ids);
json deleteLevel(Store& store, const std::string& level);
// Adds every distinct run of two or more ASCII letters and apostrophes not yet in the library.
json importText(Store& store, const std::string& text);

// The study note of a word (`word`, `content`), or null; consulted when the library holds fewer
// than three relatives.
using NoteLookup = std::function<json(const std::string& word)>;
json wordFamily(Store& store, std::int64_t id, const NoteLookup& lookup_note);
std::optional<rec::WordDetail> wordDetail(Store& store, std::int64_t id);

// Pieces of the algorithms above, open to tests.
std::vector<std::string> text_tokens(const std::string& text);
std::string family_stem(const std::string& word);
std::vector<std::string> note_family_words(const std::string& note);

}  // namespace core
