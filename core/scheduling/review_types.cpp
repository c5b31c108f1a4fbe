/*
 * Converts review categories to and from their text names and maps a category onto the classic
 * quality scale and the common 1-4 rating. One six-entry table serves both text directions through
 * two linear-search helpers. The two readers of text differ only in their aliases and in what
 * unknown text becomes.
 */
#include "core/scheduling/review_types.h"

#include <array>
#include <utility>

namespace core {

namespace {

constexpr std::array<std::pair<Category, std::string_view>, 6> kCategories = {{
    {Category::Forget, "forget"},
    {Category::Uncertain, "uncertain"},
    {Category::Familiar, "familiar"},
    {Category::WellFamiliar, "well_familiar"},
    {Category::Mastered, "mastered"},
    {Category::Unwanted, "unwanted"},
}};

// Returns the first entry's text for the value, or an empty view when the table lacks it.
template <typename E, size_t N>
std::string_view text_of(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    return {};
}

template <typename E, size_t N>
std::optional<E> value_of(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view text) {
    for (const auto& [v, t] : table)
        if (t == text) return v;
    return std::nullopt;
}

}  // namespace

std::string_view to_text(Category category) { return text_of(kCategories, category); }

Category category_from_text(std::string_view text) {
    auto c = value_of(kCategories, text);
    // Unknown text and "unwanted" both read as Familiar: "mastered" gives Mastered, "unwanted" or
    // "" gives Familiar.
    return c && *c != Category::Unwanted ? *c : Category::Familiar;
}

Category mms_answer_from_text(std::string_view text) {
    // Unlike category_from_text, "sticking" is accepted as Forget, "unwanted" is kept, and unknown
    // text falls to Uncertain.
    if (text == "sticking") return Category::Forget;
    return value_of(kCategories, text).value_or(Category::Uncertain);
}

// Mastered shares WellFamiliar's quality; Familiar and Unwanted leave the switch and get Familiar.
Quality quality_of(Category category) {
    switch (category) {
        case Category::Forget:
            return Quality::Forget;
        case Category::Uncertain:
            return Quality::Uncertain;
        case Category::WellFamiliar:
        case Category::Mastered:
            return Quality::WellFamiliar;
        case Category::Familiar:
        case Category::Unwanted:
            break;
    }
    return Quality::Familiar;
}

// WellFamiliar, Mastered and Unwanted all leave the switch and rate Easy.
Rating rating_of(Category category) {
    switch (category) {
        case Category::Forget:
            return Rating::Again;
        case Category::Uncertain:
            return Rating::Hard;
        case Category::Familiar:
            return Rating::Good;
        case Category::WellFamiliar:
        case Category::Mastered:
        case Category::Unwanted:
            break;
    }
    return Rating::Easy;
}

}  // namespace core
