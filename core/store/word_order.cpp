/*
 * Turns a sort value and a listing into an ORDER BY clause by looking it up in a fixed table. The
 * table has one row per sort value, and each row holds one clause per WordListing. word_order
 * indexes a row by the listing's enum value, so the four columns must stay in the enum's order. An
 * unknown sort falls to the last row, and an empty cell falls back to the "default" row's cell.
 */
#include "core/store/word_order.h"

#include <array>

namespace core {

namespace {

struct SortRow {
    std::string_view sort;
    // One clause per WordListing, in its order; empty: the listing's default order.
    std::array<std::string_view, 4> order;
};

constexpr std::string_view kByEnglish = "w.english ASC";
constexpr std::string_view kByRank = "w.frequency_rank ASC, w.id ASC";
constexpr std::string_view kNewestFirst = "w.id DESC";
constexpr std::string_view kRandom = "RANDOM()";

//                               library, all words, new words, due queue
constexpr SortRow kOrders[] = {
    {"english", {kByEnglish, kByEnglish, kByEnglish, kByEnglish}},
    {"frequency", {kByRank, kByRank, kByRank, "COALESCE(w.frequency_rank, 999999) ASC, w.id ASC"}},
    {"mastery",
     {"CASE WHEN r.is_learned = 1 THEN 1 ELSE 0 END ASC, r.interval_days ASC, r.total_reviews ASC, w.english ASC", "",
      "COALESCE(r.total_reviews, 0) ASC, w.id ASC",
      "COALESCE(r.is_learned, 0) ASC, COALESCE(r.interval_days, 9999) ASC, COALESCE(r.total_reviews, 0) ASC, "
      "w.english ASC"}},
    {"import_time", {kNewestFirst, "", kNewestFirst, kNewestFirst}},
    {"random", {kRandom, kRandom, kRandom, kRandom}},
    {"default",
     {"CASE WHEN COALESCE(r.is_learned, 0) = 1 THEN 1 ELSE 0 END ASC, w.id ASC", "w.id ASC", "w.id ASC",
      "COALESCE(r.next_review, '9999-12-31') ASC, w.id ASC"}},
};

const SortRow& row_of(std::string_view sort) {
    for (const auto& row : kOrders)
        if (row.sort == sort) return row;
    // This depends on "default" being the last row. For example, known_word_sort("alpha") finds no
    // match, gets this row and returns "default".
    return kOrders[std::size(kOrders) - 1];
}

}  // namespace

std::string_view known_word_sort(std::string_view sort) { return row_of(sort).sort; }

std::string word_order(std::string_view sort, WordListing listing) {
    const auto i = static_cast<size_t>(listing);
    std::string_view clause = row_of(sort).order[i];
    // Only "mastery" and "import_time" have empty cells, both under all_words. Both therefore
    // resolve to "w.id ASC" from the default row.
    if (clause.empty()) clause = row_of("default").order[i];
    return " ORDER BY " + std::string(clause);
}

}  // namespace core
