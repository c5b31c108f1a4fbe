/*
 * Holds one table of texts per review enum and reads them in both directions: to_text looks up a
 * value's text, and each reader looks up a text and applies its own fallback for unknown input.
 * The readers differ only in that fallback, so the same unknown text can become review, familiar,
 * uncertain or a caller's default depending on which reader is used. quality_of and rating_of map
 * categories onto the log's two numeric scales.
 */
#include "core/base/review_enums.h"

#include <array>
#include <utility>

namespace core {

namespace {

// Texts are compared exactly, so "Forget" or " forget" is not found.
constexpr std::array<std::pair<Category, std::string_view>, 6> kCategories = {{
    {Category::Forget, "forget"},
    {Category::Uncertain, "uncertain"},
    {Category::Familiar, "familiar"},
    {Category::WellFamiliar, "well_familiar"},
    {Category::Mastered, "mastered"},
    {Category::Unwanted, "unwanted"},
}};

constexpr std::array<std::pair<Phase, std::string_view>, 5> kPhases = {{
    {Phase::New, "new"},
    {Phase::Learning, "learning"},
    {Phase::Review, "review"},
    {Phase::Mastered, "mastered"},
    {Phase::Suspended, "suspended"},
}};

constexpr std::array<std::pair<Algorithm, std::string_view>, 2> kAlgorithms = {{
    {Algorithm::Fsrs, "fsrs"},
    {Algorithm::Mms, "mms"},
}};

constexpr std::array<std::pair<LogSource, std::string_view>, 3> kSources = {{
    {LogSource::Screen, "screen"},
    {LogSource::Import, "import"},
    {LogSource::Sync, "sync"},
}};

template <typename E, size_t N>
std::string_view text_of(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, text] : table)
        if (v == value) return text;
    // An empty view for a value not in its table.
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
std::string_view to_text(Phase phase) { return text_of(kPhases, phase); }
std::string_view to_text(Algorithm algorithm) { return text_of(kAlgorithms, algorithm); }
std::string_view to_text(LogSource source) { return text_of(kSources, source); }

std::optional<Phase> phase_from_text(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // Empty text is no phase; any other unknown text, such as "Review", reads as review.
    return value_of(kPhases, text).value_or(Phase::Review);
}

Algorithm algorithm_from_text(std::string_view text, Algorithm otherwise) {
    return value_of(kAlgorithms, text).value_or(otherwise);
}

Category category_from_text(std::string_view text) {
    auto c = value_of(kCategories, text);
    // "unwanted" is in the table, yet here it reads as familiar, just like unknown text.
    return c && *c != Category::Unwanted ? *c : Category::Familiar;
}

Category mms_answer_from_text(std::string_view text) {
    // "sticking" is an extra text for this reader only; the table has no entry for it.
    if (text == "sticking") return Category::Forget;
    return value_of(kCategories, text).value_or(Category::Uncertain);
}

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
        // Unwanted logs as familiar's code 2, while rating_of gives it easy.
        case Category::Unwanted:
            break;
    }
    return Quality::Familiar;
}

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
