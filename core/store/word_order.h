#pragma once
// The orders of the setting `word_sort` ("english", "frequency", "mastery", "import_time",
// "random"; anything else is "default"), for each listing of `words w` joined with `reviews r`.

#include <string>
#include <string_view>

namespace core {

enum class WordListing { library, all_words, new_words, due };

// The sort value as a known one: anything unknown is "default".
std::string_view known_word_sort(std::string_view sort);

// The ORDER BY clause (with a leading blank) of a sort value in a listing.
std::string word_order(std::string_view sort, WordListing listing);

}  // namespace core
