/*
 * Checks analyzePronunciation, which marks each letter of what was said against the target word.
 * From those marks it builds a correct flag, a feedback line chosen by the similarity percentage,
 * a suggestion and an optional error type. It also exercises split_syllables and
 * getPronunciationHints, which supply the syllable list and the hint lines. The tests pin exact
 * Chinese texts, the rounding of the percentage, the order of the hints, and the JSON fields left
 * out when absent.
 */
#include "core/practice/pronunciation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::analyzePronunciation;
using Strings = std::vector<std::string>;

// These texts must match the program's hint and note strings byte for byte.
const std::string kOwHint = "ow 组合可读 /aʊ/（如 cow, now, how）或 /oʊ/（如 snow, grow, know）";
const std::string kVNote = "中文母语者常把 /v/ 读成 /w/ 或 /f/（如 very → wery），上齿应轻触下唇";
const std::string kThNote = "中文母语者常把 /θ/ 读成 /s/ 或 /t/（如 think → sink/tink），舌尖应放在上下齿之间";

TEST(Pronunciation, SplitsSyllables) {
    const std::pair<const char*, Strings> cases[] = {
        {"hello", {"hell", "o"}},
        {"banana", {"ban", "ana"}},
        {"education", {"educ", "ation"}},
        {"strength", {"stre", "ngth"}},
        {"apple", {"apple"}},
        {"cat", {"cat"}},
        {"Rhythm", {"rhythm"}},
        {"a", {"a"}},
        {"", {""}},
        {"knight", {"kni", "ght"}},
    };
    for (const auto& [word, syllables] : cases) EXPECT_EQ(core::split_syllables(word), syllables) << word;
}

TEST(Pronunciation, EdgeCases) {
    // Case is ignored for the comparison, not for the hint: "Know" misses "^kn".
    auto know = analyzePronunciation("Know", " know ");
    // Surrounding spaces in the spoken text do not affect the result either.
    EXPECT_TRUE(know.correct);
    EXPECT_EQ(know.feedback, "发音基本正确！");
    EXPECT_EQ(know.suggestion, "提示：" + kOwHint);
    EXPECT_EQ(know.details.size(), 4u);
    EXPECT_FALSE(know.errorType);

    auto very = analyzePronunciation("very", "wery");
    EXPECT_FALSE(very.correct);
    // "wery" matches three of the four letters of "very", so similarity is 75%, which falls in the
    // middle feedback band. The v-to-w swap selects the /v/ note as the suggestion instead of a
    // list of letters.
    EXPECT_EQ(very.feedback, "部分字母发音需要调整，相似度 75%。");
    EXPECT_EQ(very.errorType, "辅音错误");
    EXPECT_EQ(very.suggestion, kVNote);

    auto cats = analyzePronunciation("cat", "cats");
    EXPECT_EQ(cats.feedback, "部分字母发音需要调整，相似度 75%。");
    ASSERT_EQ(cats.details.size(), 4u);
    // The extra spoken letter gets its own mark, flagged wrong, so three of four marks are right
    // and similarity is 75%.
    EXPECT_EQ(cats.details[3], (core::LetterMark{"s", false}));
    EXPECT_EQ(cats.suggestion, "注意以下字母的发音：\"s\"");

    auto sink = analyzePronunciation("think", "sink");
    EXPECT_EQ(sink.feedback, "发音差距较大，建议先听标准发音。");
    EXPECT_EQ(sink.suggestion, kThNote);
    EXPECT_EQ(sink.errorType, "元音和辅音混合错误");

    auto empty = analyzePronunciation("Table", "");
    EXPECT_FALSE(empty.correct);
    EXPECT_EQ(empty.feedback, "发音差距较大，建议先听标准发音。");
    EXPECT_EQ(empty.suggestion, "正确拼写：Table");
    // With nothing said, the marks use "_" as the letter and the suggestion falls back to the
    // correct spelling, keeping the target's capital.
    EXPECT_EQ(empty.details.front(), (core::LetterMark{"_", false}));
}

TEST(Pronunciation, ScoresAndErrorTypes) {
    struct Case {
        const char* word;
        const char* said;
        const char* feedback;
        const char* error_type;  // "" when absent
    };
    const Case cases[] = {
        {"banana", "banan", "发音基本正确，相似度 83%。", "辅音错误"},
        {"elephant", "elephxxx", "部分字母发音需要调整，相似度 63%。", "辅音错误"},  // 62.5 rounds up
        {"hello", "hallo", "发音基本正确，相似度 80%。", "元音错误"},
        {"hello", "haxlo", "部分字母发音需要调整，相似度 60%。", "元音和辅音混合错误"},
        {"ab", "a", "部分字母发音需要调整，相似度 50%。", "辅音错误"},
        {"abc", "xyz", "发音差距较大，建议先听标准发音。", "辅音错误"},
        {"", "a", "发音差距较大，建议先听标准发音。", "元音错误"},
    };
    for (const auto& c : cases) {
        auto r = analyzePronunciation(c.word, c.said);
        EXPECT_EQ(r.feedback, c.feedback) << c.word << " / " << c.said;
        EXPECT_EQ(r.errorType.value_or(""), c.error_type) << c.word << " / " << c.said;
    }
    EXPECT_TRUE(analyzePronunciation("hello", "hallo").correct);
    // The suggestion lists every wrongly said letter, quoted and comma-separated, in word order.
    EXPECT_EQ(analyzePronunciation("hello", "haxlo").suggestion, "注意以下字母的发音：\"a\", \"x\"");
}

TEST(Pronunciation, ListsHintsInTableOrder) {
    // Hint lines come in rule-table order, followed by the syllable count and then the syllables
    // joined by " · ".
    EXPECT_EQ(core::getPronunciationHints("knight"),
              (Strings{"k 不发音（如 know, knife, knee）", "igh 组合读 /aɪ/（如 light, night, high, right）",
                       "音节数：2", "音节拆分：kni · ght"}));
    // Case-sensitive: a capital letter keeps "^kn" from matching.
    EXPECT_EQ(core::getPronunciationHints("Knife").front(), "结尾 e 一般不发音（如 make, time, note, cute）");
    EXPECT_EQ(core::getPronunciationHints("education"),
              (Strings{"结尾 -tion/-sion 一般读 /ʃən/（如 education, nation, vision）",
                       "重音在倒数第二音节（如 education /ˌedʒu'keɪʃən/）", "音节数：2", "音节拆分：educ · ation"}));
    // When no rule matches, only the two syllable lines remain.
    EXPECT_EQ(core::getPronunciationHints("zzz"), (Strings{"音节数：1", "音节拆分：zzz"}));
}

TEST(Pronunciation, RecordLeavesOutAbsentFields) {
    // No hint matches "cat" (the short-vowel rules want the vowel first, as in "act").
    EXPECT_EQ(
        core::to_json(analyzePronunciation("cat", "cat")).dump(),
        R"({"correct":true,"feedback":"发音基本正确！",)"
        R"("details":[{"letter":"c","correct":true},{"letter":"a","correct":true},{"letter":"t","correct":true}],)"
        R"("syllables":["cat"]})");
    EXPECT_EQ(analyzePronunciation("act", "act").suggestion, "提示：短元音 /æ/：闭音节中 a 发短音（如 cat, map, bag）");
    // This record includes a suggestion and an errorType; the record for "cat" above leaves both
    // fields out.
    EXPECT_EQ(
        core::to_json(analyzePronunciation("zzz", "zzx")).dump(),
        R"({"correct":false,"feedback":"部分字母发音需要调整，相似度 67%。","suggestion":"注意以下字母的发音：\"x\"",)"
        R"("details":[{"letter":"z","correct":true},{"letter":"z","correct":true},{"letter":"x","correct":false}],)"
        R"("syllables":["zzz"],"errorType":"辅音错误"})");
}

}  // namespace
