#pragma once
// The storage of the learner's words: every statement on `words`, its row structs, the orders of
// the setting `word_sort` and the listings of words joined with their review fields. A column
// that is NULL reads as 0 (or empty text).

#include "core/store/store.h"
#include "core/store/tables/review_values.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// A condition on `words w` (empty, or beginning with " AND ") with its parameters: the study
// scope of the setting `study_level`, or an explicit level list (see settings' scopeClause).
using WordScope = std::pair<std::string, Params>;

// A `words` row.
struct Word {
    std::int64_t id = 0;
    std::string english;
    std::string chinese;
    std::string phonetic;
    std::string part_of_speech;
    std::string example_en;
    std::string example_cn;
    std::string level;
    std::string tags;
    std::string notes;
    std::int64_t frequency_rank = 0;
};

// A word to add. Fields left as they are take the table's defaults.
struct NewWord {
    // None is refused by the table (english is NOT NULL), with SQLite's message.
    std::optional<std::string> english;
    std::string chinese;
    std::string phonetic;
    std::string part_of_speech;
    std::string example_en;
    std::string example_cn;
    std::string level = "custom";
    std::string tags;
    std::string notes;
    std::int64_t frequency_rank = 999999;
};

// Adds the word and its `reviews` row with `algorithm`. Returns the new id; 0 (and no reviews
// row) without an open database.
std::int64_t insert_word(Store& store, const NewWord& word, Algorithm algorithm);

// --- the orders of `word_sort` ("english", "frequency", "mastery", "import_time", "random";
// anything else is "default"), for each listing of `words w` joined with `reviews r`
enum class WordListing { library, all_words, new_words, due };
// The sort value as a known one: anything unknown is "default".
std::string_view known_word_sort(std::string_view sort);
// The ORDER BY clause (with a leading blank) of a sort value in a listing.
std::string word_order(std::string_view sort, WordListing listing);

// --- the listings of the library screens, as rows
// The library page: all word columns with review fields; search text (LIKE on english and
// chinese), levels, a sort value; pages of `page_size` under the default sort only, else up to
// 9999 rows.
std::vector<json> library_word_rows(Store& store, const std::string& search, const WordScope& levels,
                                    std::string_view sort, std::int64_t page, std::int64_t page_size);
// The whole matching library; status "learned" or "new" filters by total_reviews, "paused" keeps
// the words a scheduler blocked or suspended.
std::vector<json> all_word_rows(Store& store, const WordScope& levels, const std::string& status,
                                std::string_view sort);
// Words without a reviews row or with total_reviews 0, in the listing order of new words.
std::vector<json> new_word_rows(Store& store, const WordScope& scope, std::string_view sort, std::int64_t limit);

// --- listings as rows
// Words never reviewed (no row, or total_reviews NULL or 0) for the due queue: `words` columns
// with total_reviews and algorithm ('' without a row), in `order`, at most `limit`.
std::vector<json> new_words(Store& store, const WordScope& scope, const std::string& order, std::int64_t limit);
// The words of the ids (in no particular order) with their review fields, null without a row.
std::vector<json> words_with_reviews(Store& store, const std::vector<std::int64_t>& ids);
// One word with its review fields, or none.
std::optional<json> word_detail(Store& store, std::int64_t id);
// Up to 10 words starting with `stem`, other than `word`, by frequency rank: english, chinese,
// part_of_speech, level.
std::vector<json> words_with_stem(Store& store, const std::string& stem, const std::string& word);
// The first word spelt exactly `english`: english, chinese, part_of_speech, level.
std::optional<json> word_summary(Store& store, const std::string& english);
// `n` random words (all columns); `learned_only`: among the words with reviews.
std::vector<json> random_words(Store& store, std::int64_t n, bool learned_only);
// `n` random words: id, english, chinese, phonetic.
std::vector<json> random_word_cards(Store& store, std::int64_t n);
// `n` random headwords; `learned_only`: among the words with reviews.
std::vector<std::string> random_headwords(Store& store, std::int64_t n, bool learned_only);
// Every word in id order, for the exports: the plain columns (english to level), the same with
// tags and notes, and the card columns (english to example_cn).
std::vector<json> export_plain_rows(Store& store);
std::vector<json> export_full_rows(Store& store);
std::vector<json> export_card_rows(Store& store);

// --- single words
std::optional<Word> read_word(Store& store, std::int64_t id);
bool word_exists(Store& store, std::int64_t id);
// Every word spelt exactly `english` (compared as stored), in table order.
std::vector<Word> words_spelt(Store& store, const std::string& english);
// The id of the first word spelt exactly `english`.
std::optional<std::int64_t> word_id_of(Store& store, const std::string& english);
// Which of the headwords the library holds (compared exactly).
std::set<std::string> known_headwords(Store& store, const std::vector<std::string>& headwords);
// Calls `use` with every stored headword, valid during the call.
void each_headword(Store& store, const std::function<void(std::string_view)>& use);

// --- counts
std::int64_t word_count(Store& store);
// Words in the scope (the study-scope word count).
std::int64_t scoped_word_count(Store& store, const WordScope& scope);
std::int64_t level_word_count(Store& store, const std::string& level);
// Words in the scope never reviewed (no row, or total_reviews NULL or 0).
std::int64_t unreviewed_count(Store& store, const WordScope& scope);
// Ids of the words without reviews (no row or total_reviews 0), in id order.
std::vector<std::int64_t> unreviewed_word_ids(Store& store);
// Words per stored level (NULL kept as none) and how many of them are learned, most words first.
struct LevelMastery {
    std::optional<std::string> level;
    std::int64_t total = 0;
    std::int64_t mastered = 0;
};
std::vector<LevelMastery> level_mastery(Store& store);

// --- removal (the caller removes the words' `reviews` rows too, see reviews.h)
void delete_words(Store& store, const std::vector<std::int64_t>& ids);
void delete_level_words(Store& store, const std::string& level);

}  // namespace core
