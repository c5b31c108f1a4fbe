/*
 * Tests the text and code conversions of the scheduling enums. Every Phase, Category and Algorithm
 * value must survive a trip to text and back. Each reader has its own fallback for text it does
 * not recognise. Each answer category maps to a fixed quality code.
 */
#include "core/scheduling/review_types.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using core::Algorithm;
using core::Category;
using core::Phase;
using core::Quality;

TEST(ReviewTypes, texts_of_the_values_round_trip) {
    for (Phase p : {Phase::New, Phase::Learning, Phase::Review, Phase::Mastered, Phase::Suspended})
        EXPECT_EQ(core::phase_from_text(core::to_text(p)), p) << core::to_text(p);
    // Categories are read back through the MMS reader, which is the only reader that knows
    // Unwanted; the category reader turns "unwanted" into Familiar.
    for (Category c : {Category::Forget, Category::Uncertain, Category::Familiar, Category::WellFamiliar,
                       Category::Mastered, Category::Unwanted})
        EXPECT_EQ(core::mms_answer_from_text(core::to_text(c)), c) << core::to_text(c);
    // The default passed to algorithm_from_text never changes the result for a known text, so both
    // defaults must give back the same value.
    for (Algorithm a : {Algorithm::Fsrs, Algorithm::Mms}) {
        EXPECT_EQ(core::algorithm_from_text(core::to_text(a), Algorithm::Fsrs), a);
        EXPECT_EQ(core::algorithm_from_text(core::to_text(a), Algorithm::Mms), a);
    }
}

TEST(ReviewTypes, unknown_texts_fall_back_by_their_reader) {
    struct Case {
        const char* text;
        std::optional<Phase> phase;
        Category category;    // the category operations and FSRS
        Category mms_answer;  // the MMS step
    };
    // Matching is exact. For unknown non-empty text the phase reader gives Review and the category
    // reader gives Familiar. The MMS reader gives Uncertain, except "sticking", which it reads as
    // Forget. Only the empty text leaves the phase empty.
    const Case cases[] = {
        {"forget", Phase::Review, Category::Forget, Category::Forget},
        {"well_familiar", Phase::Review, Category::WellFamiliar, Category::WellFamiliar},
        {"mastered", Phase::Mastered, Category::Mastered, Category::Mastered},
        {"sticking", Phase::Review, Category::Familiar, Category::Forget},
        {"unwanted", Phase::Review, Category::Familiar, Category::Unwanted},
        {"Familiar", Phase::Review, Category::Familiar, Category::Uncertain},  // exact: case counts
        {"Forget", Phase::Review, Category::Familiar, Category::Uncertain},
        {" forget", Phase::Review, Category::Familiar, Category::Uncertain},
        {"new", Phase::New, Category::Familiar, Category::Uncertain},
        {"NEW", Phase::Review, Category::Familiar, Category::Uncertain},
        {"", std::nullopt, Category::Familiar, Category::Uncertain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(core::phase_from_text(c.text), c.phase);
        EXPECT_EQ(core::category_from_text(c.text), c.category);
        EXPECT_EQ(core::mms_answer_from_text(c.text), c.mms_answer);
    }
    // Each source of an algorithm text keeps its own rule for the rest.
    for (const char* text : {"FSRS", "Mms", "", "sm2"}) {
        // Text that differs from a known name only in case, such as "FSRS" or "Mms", counts as
        // unknown and returns the default passed in.
        EXPECT_EQ(core::algorithm_from_text(text, Algorithm::Fsrs), Algorithm::Fsrs) << text;
        EXPECT_EQ(core::algorithm_from_text(text, Algorithm::Mms), Algorithm::Mms) << text;
    }
}

TEST(ReviewTypes, quality_codes_of_categories) {
    // Codes run 0 to 3. WellFamiliar and Mastered share 3, and Unwanted scores 2, the same as
    // Familiar.
    const std::pair<Category, std::int64_t> cases[] = {
        {Category::Forget, 0},       {Category::Uncertain, 1}, {Category::Familiar, 2},
        {Category::WellFamiliar, 3}, {Category::Mastered, 3},  {Category::Unwanted, 2},
    };
    for (const auto& [category, code] : cases)
        EXPECT_EQ(core::to_code(core::quality_of(category)), code) << core::to_text(category);
}
