// Checks data/memory_hints.tsv, the table of short Chinese memory hints looked up by
// lower-case word: file shape, ordering, hint style, and that each hint belongs to its
// word (the pieces it splits off really occur in the word, and it says more than the
// dictionary's own translation).

#include "content_support.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using content::source_dir;

const std::set<std::string> kExamTags = {"zk", "gk", "cet4", "cet6"};
constexpr size_t kMinEntries = 925;
constexpr size_t kMaxHintChars = 60;

// Words the word screens are known to show a hint for; transport's hint is fixed.
const std::vector<std::string> kRequiredWords = {"abandon",   "absorb",    "accident",     "attract",
                                                 "construct", "ambulance", "intelligence", "transport"};
const char* const kTransportHint = "trans-转移，port-运 → 运输";

struct Hint {
    std::string word;
    std::string text;
};

const std::vector<Hint>& hints() {
    static const std::vector<Hint> rows = [] {
        std::vector<Hint> out;
        for (const auto& cells : content::read_tsv(source_dir() / "data" / "memory_hints.tsv"))
            out.push_back({cells.at(0), cells.size() > 1 ? cells[1] : std::string()});
        return out;
    }();
    return rows;
}

const std::map<std::string, content::DictEntry>& exam_words() {
    static const auto dict = content::load_ecdict(kExamTags);
    return dict;
}

size_t code_points(const std::string& text) {
    size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

bool starts_with_cjk(const std::string& text, size_t pos) {
    return pos < text.size() && content::has_cjk(text.substr(pos, 3));
}

// The English pieces a hint splits off, written as "piece-意思" or "piece(source)-意思";
// only the part outside the parentheses is spelled as in the word.
std::vector<std::string> named_pieces(const std::string& hint) {
    std::vector<std::string> pieces;
    for (size_t dash = hint.find('-'); dash != std::string::npos; dash = hint.find('-', dash + 1)) {
        if (!starts_with_cjk(hint, dash + 1)) continue;
        size_t end = dash;
        if (end > 0 && hint[end - 1] == ')') {
            size_t open = hint.rfind('(', end - 1);
            if (open == std::string::npos) continue;
            end = open;
        }
        size_t begin = end;
        while (begin > 0 && std::islower(static_cast<unsigned char>(hint[begin - 1]))) --begin;
        if (begin < end) pieces.push_back(hint.substr(begin, end - begin));
    }
    return pieces;
}

TEST(MemoryHintPieces, parser_reads_the_written_forms) {
    struct Case {
        std::string hint;
        std::vector<std::string> pieces;
    };
    const std::vector<Case> cases = {
        {"con-一起，struct-建造 → 建造", {"con", "struct"}},
        {"ex-出，pect(spect)-看 → 期待", {"ex", "pect"}},
        {"adv(ab ante)-从前面 → 往前走", {"adv"}},
        {"able能够 + -ity名词 → 本事", {}},
        {"谐音“拍死它” → 害虫", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(named_pieces(c.hint), c.pieces) << c.hint;
}

TEST(MemoryHintTable, rows_are_word_tab_hint) {
    const std::string raw = content::read_file(source_dir() / "data" / "memory_hints.tsv");
    ASSERT_FALSE(raw.empty());
    EXPECT_EQ(raw.back(), '\n');
    EXPECT_EQ(raw.find('\r'), std::string::npos);
    EXPECT_EQ(raw.find("\n\n"), std::string::npos);
    EXPECT_NE(raw.rfind("\xEF\xBB\xBF", 0), 0u) << "byte-order mark";
    for (const auto& cells : content::read_tsv(source_dir() / "data" / "memory_hints.tsv"))
        EXPECT_EQ(cells.size(), 2u) << cells.at(0);
}

TEST(MemoryHintTable, has_enough_entries_sorted_and_unique) {
    ASSERT_GE(hints().size(), kMinEntries);
    for (size_t i = 1; i < hints().size(); ++i) EXPECT_LT(hints()[i - 1].word, hints()[i].word) << "line " << i + 1;
}

TEST(MemoryHintTable, words_are_lower_case_exam_words) {
    for (const auto& h : hints()) {
        EXPECT_FALSE(h.word.empty());
        for (char c : h.word) EXPECT_TRUE(c >= 'a' && c <= 'z') << h.word;
        EXPECT_TRUE(exam_words().count(h.word)) << h.word << " is not a tagged exam word";
    }
}

TEST(MemoryHintTable, hints_are_short_chinese_and_point_to_the_sense) {
    for (const auto& h : hints()) {
        EXPECT_TRUE(content::has_cjk(h.text)) << h.word;
        EXPECT_LE(code_points(h.text), kMaxHintChars) << h.word << ": " << h.text;
        EXPECT_FALSE(h.text.empty() || h.text.front() == ' ' || h.text.back() == ' ') << h.word;
        size_t arrow = h.text.rfind("→");
        size_t after = arrow == std::string::npos ? std::string::npos : arrow + std::string("→").size();
        if (arrow == std::string::npos && (arrow = h.text.rfind("->")) != std::string::npos) after = arrow + 2;
        ASSERT_NE(after, std::string::npos) << h.word << " has no arrow: " << h.text;
        EXPECT_TRUE(content::has_cjk(h.text.substr(after))) << h.word << ": nothing after the last arrow";
    }
}

// A hint that is only the dictionary gloss (or a piece of it) teaches nothing new.
TEST(MemoryHintTable, hints_say_more_than_the_translation) {
    for (const auto& h : hints()) {
        auto it = exam_words().find(h.word);
        if (it == exam_words().end()) continue;  // reported by words_are_lower_case_exam_words
        EXPECT_EQ(it->second.translation.find(h.text), std::string::npos) << h.word << ": " << h.text;
    }
}

// Every piece a hint names must be spelled inside its word; a hint shifted onto the
// neighbouring row or written for another word fails here.
TEST(MemoryHintTable, named_pieces_occur_in_the_word) {
    size_t with_pieces = 0;
    for (const auto& h : hints()) {
        const auto pieces = named_pieces(h.text);
        with_pieces += !pieces.empty();
        for (const auto& piece : pieces)
            EXPECT_NE(h.word.find(piece), std::string::npos) << h.word << " lacks \"" << piece << "\": " << h.text;
    }
    // Most hints split the word into affixes and roots; only a few are associative.
    EXPECT_GE(with_pieces * 10, hints().size() * 9);
}

TEST(MemoryHintTable, required_words_are_present) {
    std::map<std::string, std::string> by_word;
    for (const auto& h : hints()) by_word[h.word] = h.text;
    for (const auto& w : kRequiredWords) EXPECT_TRUE(by_word.count(w)) << w;
    EXPECT_EQ(by_word["transport"], kTransportHint);
}

}  // namespace
