/*
 * Turns raw JSON answers into grades, answer categories and enum choices. decode_grade sorts 0–5
 * quality numbers into categories, fsrs_number rounds a number onto the five categories, and text
 * goes through category_from_text or mms_answer_from_text. Each enum decoder returns its default
 * (Mms, Choice, All, Recent) unless it receives an exactly matching string.
 */
#include "core/runtime/decoders.h"

#include "core/base/row.h"
#include "core/base/text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace core {

namespace {

// The argument as text: strings as given, null as empty, anything else its JSON text.
std::string text_of(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump();
}

// Rounds half up first, so 2.5 becomes 3 and gives WellFamiliar; anything that rounds outside 0 to
// 5, e.g. 7 or -1, falls to Familiar.
Category fsrs_number(double n) {
    const double r = round_half_up(n);
    if (r == 0) return Category::Forget;
    if (r == 1) return Category::Uncertain;
    if (r == 2) return Category::Familiar;
    if (r == 3 || r == 4) return Category::WellFamiliar;
    if (r == 5) return Category::Mastered;
    return Category::Familiar;
}

}  // namespace

Grade decode_grade(const json& value) {
    Grade g;
    // Non-numbers keep the default-constructed Grade.
    if (!value.is_number()) return g;
    const double n = value.get<double>();
    // Values such as 4.5 or 6 leave the category at its default, but their quality is still set
    // below, e.g. 4.5 gives quality 4.
    if (n == 0 || n == 1)
        g.category = Category::Forget;
    else if (n == 2 || n == 3)
        g.category = Category::Uncertain;
    else if (n == 4)
        g.category = Category::Familiar;
    else if (n == 5)
        g.category = Category::WellFamiliar;
    // Whole part, kept within 64 bits.
    constexpr double limit = 9.2e18;
    // Clamping before truncating keeps huge or infinite numbers inside the int64 range.
    g.quality = static_cast<std::int64_t>(std::trunc(std::clamp(n, -limit, limit)));
    return g;
}

Answer decode_card_answer(const json& value) {
    Answer a;
    // Values that are neither numbers nor strings leave fsrs at its default.
    if (value.is_number())
        a.fsrs = fsrs_number(value.get<double>());
    else if (value.is_string())
        a.fsrs = category_from_text(trim_lower(value.get<std::string>()));
    const std::string text = text_of(value);
    // Null and empty strings give Familiar; otherwise non-strings are read through their JSON
    // text, e.g. the number 3 as "3".
    a.mms_learn = text.empty() ? Category::Familiar : mms_answer_from_text(text);
    a.mms_classic = a.mms_learn;
    a.mms_logged = a.mms_learn;
    return a;
}

Answer decode_category_text(const json& value) {
    const std::string text = text_of(value);
    Answer a;
    a.fsrs = category_from_text(trim_lower(text));
    a.mms_classic = mms_answer_from_text(text);
    a.mms_learn = text.empty() ? Category::Familiar : a.mms_classic;
    // Unlike fsrs, the logged category is read from the untrimmed, original-case text.
    a.mms_logged = category_from_text(text);
    return a;
}

Algorithm decode_requested_algorithm(const json& value) {
    return value.is_string() ? algorithm_from_text(value.get<std::string>(), Algorithm::Mms) : Algorithm::Mms;
}

QuizMode decode_quiz_mode(const json& value) {
    for (QuizMode m : {QuizMode::Spelling, QuizMode::Listening})
        if (value.is_string() && value.get<std::string>() == to_text(m)) return m;
    return QuizMode::Choice;
}

WordSource decode_word_source(const json& value) {
    // Only the exact string "learned" selects learned words.
    return value.is_string() && value.get<std::string>() == "learned" ? WordSource::Learned : WordSource::All;
}

WrongWordsKind decode_wrong_words_kind(const json& value) {
    for (WrongWordsKind k : {WrongWordsKind::Frequent, WrongWordsKind::Stubborn})
        if (value.is_string() && value.get<std::string>() == to_text(k)) return k;
    return WrongWordsKind::Recent;
}

}  // namespace core
