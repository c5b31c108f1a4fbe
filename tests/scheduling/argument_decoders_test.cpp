// The named decoders of the enum arguments: each argument as it may arrive
// (text, numbers, null for left out, other JSON) and what the operation makes of it; for an
// answer, what every review path makes of it.

#include "core/runtime/decoders.h"

#include <gtest/gtest.h>

#include <string>

using core::Category;
using core::json;

namespace {

// Turns the category into a std::string so that EXPECT_EQ compares its text with the const char*
// expectations in the tables by content.
std::string text(Category c) { return std::string(core::to_text(c)); }

}  // namespace

// decode_grade keeps the integer part of a number as the quality and picks the category from it: 0
// and 1 give forget, 2 and 3 uncertain, 4 familiar, 5 well_familiar, and anything outside 0 to 5
// familiar. Fractions truncate toward zero, so 4.5 gives 4 and -2.7 gives -2. A value that is not
// a number gives familiar with quality 2, and 1e300 pins the quality a too-large double is held
// to.
TEST(ArgumentDecoders, grade) {
    struct Case {
        json given;
        const char* category;
        std::int64_t quality;
    };
    const Case cases[] = {
        {0, "forget", 0},      {1, "forget", 1},
        {2, "uncertain", 2},   {3, "uncertain", 3},
        {4, "familiar", 4},    {5, "well_familiar", 5},
        {6, "familiar", 6},    {-1, "familiar", -1},
        {4.5, "familiar", 4},  {-2.7, "familiar", -2},
        {"5", "familiar", 2},  {nullptr, "familiar", 2},
        {true, "familiar", 2}, {1e300, "familiar", 9200000000000000000},
    };
    for (const auto& c : cases) {
        const core::Grade g = core::decode_grade(c.given);
        // Each failure message carries the input's dump, so a failing row names itself.
        EXPECT_EQ(text(g.category), c.category) << c.given.dump();
        EXPECT_EQ(g.quality, c.quality) << c.given.dump();
    }
}

// fsrs, mms_learn, mms_classic, mms_logged
TEST(ArgumentDecoders, card_answer_and_category_text) {
    // One raw input per row, with the four categories each decoder must produce from it, in the
    // reading order named above.
    struct Case {
        json given;
        const char* card[4];      // advancedReview
        const char* category[4];  // mmsReview
    };
    // The two decoders differ only on inexact input. " Forget" and "sticking" give forget and
    // familiar to the fsrs reading, but uncertain and forget to the MMS readings. The number 3
    // gives well_familiar from decode_card_answer but familiar from decode_category_text. Empty
    // text and null turn only the mms_classic reading of the category text to uncertain. That
    // decoder's mms_logged reading gives familiar for every row except mastered.
    const Case cases[] = {
        {"familiar",
         {"familiar", "familiar", "familiar", "familiar"},
         {"familiar", "familiar", "familiar", "familiar"}},
        {" Forget",
         {"forget", "uncertain", "uncertain", "uncertain"},
         {"forget", "uncertain", "uncertain", "familiar"}},
        {"sticking", {"familiar", "forget", "forget", "forget"}, {"familiar", "forget", "forget", "familiar"}},
        {"unwanted",
         {"familiar", "unwanted", "unwanted", "unwanted"},
         {"familiar", "unwanted", "unwanted", "familiar"}},
        {"mastered",
         {"mastered", "mastered", "mastered", "mastered"},
         {"mastered", "mastered", "mastered", "mastered"}},
        {"", {"familiar", "familiar", "familiar", "familiar"}, {"familiar", "familiar", "uncertain", "familiar"}},
        {nullptr, {"familiar", "familiar", "familiar", "familiar"}, {"familiar", "familiar", "uncertain", "familiar"}},
        // Numbers: graded by FSRS on the learn screen, text elsewhere.
        {3,
         {"well_familiar", "uncertain", "uncertain", "uncertain"},
         {"familiar", "uncertain", "uncertain", "familiar"}},
        {0.4, {"forget", "uncertain", "uncertain", "uncertain"}, {"familiar", "uncertain", "uncertain", "familiar"}},
        {json::array(),
         {"familiar", "uncertain", "uncertain", "uncertain"},
         {"familiar", "uncertain", "uncertain", "familiar"}},
    };
    for (const auto& c : cases) {
        const core::Answer card = core::decode_card_answer(c.given);
        const core::Answer category = core::decode_category_text(c.given);
        const Category got_card[] = {card.fsrs, card.mms_learn, card.mms_classic, card.mms_logged};
        const Category got_category[] = {category.fsrs, category.mms_learn, category.mms_classic, category.mms_logged};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(text(got_card[i]), c.card[i]) << "advancedReview " << c.given.dump() << " reading " << i;
            EXPECT_EQ(text(got_category[i]), c.category[i]) << "mmsReview " << c.given.dump() << " reading " << i;
        }
    }
}

TEST(ArgumentDecoders, requested_algorithm) {
    struct Case {
        json given;
        const char* algorithm;
    };
    // Only the exact text fsrs selects FSRS; a change of case, a leading space, empty text, null
    // and numbers all select mms.
    const Case cases[] = {{"fsrs", "fsrs"}, {"mms", "mms"},   {"FSRS", "mms"}, {" fsrs", "mms"},
                          {"", "mms"},      {nullptr, "mms"}, {1, "mms"}};
    for (const auto& c : cases)
        EXPECT_EQ(core::to_text(core::decode_requested_algorithm(c.given)), c.algorithm) << c.given.dump();
}

// The manifest's defaults arrive as text; anything else but an exact text takes the fallback.
TEST(ArgumentDecoders, practice_choices) {
    struct Case {
        json given;
        const char* mode;
        core::WordSource source;
        const char* kind;
    };
    // Each input goes to all three decoders, and each knows only its own words. So "learned"
    // changes the source but leaves mode and kind at choice and recent, and nothing matches after
    // a change of case or a leading space.
    const Case cases[] = {
        {"spelling", "spelling", core::WordSource::All, "recent"},
        {"listening", "listening", core::WordSource::All, "recent"},
        {"learned", "choice", core::WordSource::Learned, "recent"},
        {"frequent", "choice", core::WordSource::All, "frequent"},
        {"stubborn", "choice", core::WordSource::All, "stubborn"},
        {"Spelling", "choice", core::WordSource::All, "recent"},
        {" learned", "choice", core::WordSource::All, "recent"},
        {nullptr, "choice", core::WordSource::All, "recent"},
        {1, "choice", core::WordSource::All, "recent"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::to_text(core::decode_quiz_mode(c.given)), c.mode) << c.given.dump();
        EXPECT_EQ(core::decode_word_source(c.given), c.source) << c.given.dump();
        EXPECT_EQ(core::to_text(core::decode_wrong_words_kind(c.given)), c.kind) << c.given.dump();
    }
}
