// The records' two JSON forms (the tree and the text the bridge sends) and filling a record
// from a query row.

#include "core/runtime/records.h"
#include "core/base/error.h"

#include <gtest/gtest.h>

#include <string>

using core::json;
namespace rec = core::rec;

namespace {

// The text form, and the tree form as the answers' serializer writes it.
template <class T>
std::pair<std::string, std::string> both_forms(const T& value) {
    std::string text;
    rec::write_json(text, value);
    return {text, rec::to_json(value).dump(-1, ' ', false, json::error_handler_t::replace)};
}

}  // namespace

TEST(Records, text_and_tree_forms_agree) {
    rec::WrongWordRow row;
    row.word_id = 7;
    row.english = "say \"hi\"\n\t\x01";
    row.chinese = "中文\xff";  // an invalid byte becomes U+FFFD in both forms
    row.phonetic = std::nullopt;
    row.level = "";
    row.error_count = -3;

    rec::TableCounts first_absent;  // every field optional: no comma before the first one written
    first_absent.reviews_count = 2;
    first_absent.settings_count = 0;

    rec::WrongWordsAdvice advice;
    advice.summary.focus_kind = rec::WrongWordGroup::Stubborn;
    advice.focus_words = {row, row};
    advice.steps = {rec::AdvicePageStep{rec::AdvicePage::Quiz, "t", "d", "/quiz"},
                    rec::AdviceReviewStep{rec::AdviceReview::Review, "t", "d", rec::WrongWordGroup::Recent, 5}};

    rec::PlanStatusUpdate update;
    update.items = {{"review", rec::PlanMark::Skipped}, {"new", rec::PlanMark::Completed}};

    for (const auto& [text, tree] :
         {both_forms(row), both_forms(first_absent), both_forms(rec::TableCounts{}), both_forms(advice),
          both_forms(update), both_forms(std::vector<rec::WrongWordRow>{}),
          both_forms(std::optional<rec::WordDetail>{})}) {
        EXPECT_EQ(text, tree);
    }
    EXPECT_EQ(both_forms(first_absent).first, R"({"reviews_count":2,"settings_count":0})");
}

TEST(Records, numbers_keep_their_kind) {
    // A whole real stays a real and a whole number stays an integer, in both forms.
    struct Case {
        rec::Real value;
        const char* text;
    };
    const Case cases[] = {
        {rec::Real(3.0), "3.0"}, {rec::Real(std::int64_t{3}), "3"}, {rec::Real(0.25), "0.25"}, {rec::Real(-7), "-7"}};
    for (const auto& c : cases) {
        rec::ReviewOutcome o{1, c.value, "2026-03-02"};
        const auto [text, tree] = both_forms(o);
        EXPECT_EQ(text, tree);
        EXPECT_EQ(text,
                  std::string(R"({"next_interval":1,"ease_factor":)") + c.text + R"(,"next_review":"2026-03-02"})");
    }
}

TEST(Records, read_row_takes_the_declared_columns) {
    json row = {{"id", 4},
                {"english", "apple"},
                {"chinese", "苹果"},
                {"phonetic", nullptr},
                {"part_of_speech", "n."},
                {"example_en", ""},
                {"example_cn", ""},
                {"level", "cet4"},
                {"tags", ""},
                {"notes", ""},
                {"frequency_rank", 12.0},
                {"user_id", 0},
                {"is_learned", 1},
                {"interval_days", 3},
                {"total_reviews", 2},
                {"is_blocked", 0},
                {"phase", "review"}};
    rec::LibraryWord w;
    rec::read_row(row, w);
    EXPECT_EQ(w.id, 4);
    EXPECT_FALSE(w.phonetic.has_value());
    EXPECT_EQ(w.frequency_rank, 12);  // a whole real reads as a whole number
    EXPECT_EQ(w.phase, rec::Phase::Review);
    EXPECT_EQ(rec::to_json(w).count("user_id"), 0u);  // columns the record does not declare stay out

    // A missing column, a value of another type, null where the record allows none and a text
    // outside the enum are refused.
    struct Fault {
        const char* column;
        json value;  // discarded: the column is left out
    };
    const Fault faults[] = {{"english", json(json::value_t::discarded)},
                            {"interval_days", "3"},
                            {"phase", "later"},
                            {"frequency_rank", 1.5},
                            {"id", nullptr}};
    for (const auto& f : faults) {
        SCOPED_TRACE(f.column);
        json bad = row;
        if (f.value.is_discarded())
            bad.erase(f.column);
        else
            bad[f.column] = f.value;
        rec::LibraryWord out;
        EXPECT_THROW(rec::read_row(bad, out), core::Error);
    }
}
