// Checks of the 100-sentence list (data/word_lists/gaokao_100sentences.json): its wrapped
// shape, the sentences, the study notes the word screens split into sections, and that every
// gaokao word occurring in a sentence has its own entry.

#include "content_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using nlohmann::json;

// The level every entry must carry, and a value the list's "levels" array must contain.
const char* const kLevel = "gaokao_sentence";

// Parsed on the first call only; the function-local static lets every test below share one read of
// the file.
const json& list_file() {
    static const json doc =
        content::read_json(content::source_dir() / "data" / "word_lists" / "gaokao_100sentences.json");
    return doc;
}

const json& entries() {
    // This static empty array is returned when "words" is missing or not an array, so the
    // per-entry tests loop zero times instead of throwing; the shape test is the one that reports
    // that case.
    static const json empty = json::array();
    const json& doc = list_file();
    return doc.contains("words") && doc["words"].is_array() ? doc["words"] : empty;
}

std::string text_of(const json& entry, const char* key) {
    // Missing or non-string fields read as an empty string, so a malformed entry fails a content
    // check rather than throwing on a type mismatch.
    return entry.contains(key) && entry[key].is_string() ? entry[key].get<std::string>() : std::string();
}

// ECDICT words tagged gk, and for each lower-cased form (headword or inflection) the
// headwords it belongs to.
struct GaokaoWords {
    std::map<std::string, content::DictEntry> dict;
    // A form shared by several headwords maps to all of them; the set orders them byte-wise, so
    // the coverage test's message names the first headword in that order.
    std::map<std::string, std::set<std::string>> headwords_of_form;
};

const GaokaoWords& gaokao() {
    // Filled by an immediately invoked lambda, so the dictionary load and the form index are built
    // once, on first use, and shared by all tests.
    static const GaokaoWords words = [] {
        GaokaoWords w;
        w.dict = content::load_ecdict({"gk"});
        for (const auto& [head, entry] : w.dict)
            for (const auto& form : content::word_forms(entry)) w.headwords_of_form[form].insert(head);
        return w;
    }();
    return words;
}

std::set<std::string> forms_of(const std::string& headword) {
    auto it = gaokao().dict.find(headword);
    // An empty set means the headword is not a gk headword; the lookup is exact, so the entry's
    // spelling and case must match the dictionary key.
    return it == gaokao().dict.end() ? std::set<std::string>{} : content::word_forms(it->second);
}

bool occurs_in(const std::set<std::string>& forms, const std::string& sentence) {
    // Matches whole tokens only: a form counts when word_tokens yields it exactly, so "run" is not
    // found inside "runner" unless "runner" is itself a form.
    for (const auto& token : content::word_tokens(sentence))
        if (forms.count(token)) return true;
    return false;
}

size_t count_of(const std::string& text, const std::string& piece) {
    size_t n = 0;
    // Counts non-overlapping matches: each search resumes after the end of the last one, so "aaaa"
    // holds "aa" twice.
    for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + piece.size())) ++n;
    return n;
}

bool has_latin(const std::string& text) {
    // The cast to unsigned char keeps bytes above 0x7F, such as those of UTF-8 Chinese text, from
    // reaching std::isalpha as negative values, which it does not accept.
    return std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// A study note: "<headword> [<phonetic>] <gloss> 搭配 <collocations> 派生 <derived> 记忆 <aid>".
// Returns what is wrong with it, or nothing when it is well formed. The word screens cut the
// note at the bare words 搭配, 派生 and 记忆, so each may occur only as its own marker.
std::optional<std::string> note_problem(const std::string& headword, const std::string& note) {
    // The checks run in order and the first failing one is returned, so a note with several
    // problems reports only the earliest.
    if (note.find('\n') != std::string::npos || note.find('\r') != std::string::npos) return "note spans several lines";
    const std::string opening = headword + " [";
    // rfind with position 0 tests only the prefix: "progress [ˈprəʊgres] ..." passes for the
    // headword "progress", while "process [..." does not.
    if (note.rfind(opening, 0) != 0) return "note does not start with \"" + opening + "\"";
    // The search starts after the opening bracket; the phonetic is everything up to the first
    // closing bracket, and it must be non-empty and hold no Chinese.
    size_t close = note.find(']', opening.size());
    if (close == std::string::npos) return "phonetic has no closing bracket";
    std::string phonetic = note.substr(opening.size(), close - opening.size());
    if (phonetic.empty() || content::has_cjk(phonetic)) return "phonetic is empty or not a pronunciation";

    const std::string markers[] = {"搭配", "派生", "记忆"};
    for (const auto& m : markers)
        if (count_of(note, m) != 1) return "\"" + m + "\" must occur exactly once";
    size_t at[3];
    for (int i = 0; i < 3; ++i) {
        // With exactly one occurrence known, this find either lands on that occurrence with a
        // blank on both sides or fails; "搭配make" fails it.
        at[i] = note.find(" " + markers[i] + " ");
        if (at[i] == std::string::npos) return "\"" + markers[i] + "\" is not set off by blanks";
    }
    // close < at[0] also keeps the phonetic ahead of every section.
    if (!(close < at[0] && at[0] < at[1] && at[1] < at[2])) return "sections are out of order";

    auto section = [&](size_t from, size_t to) { return note.substr(from, to - from); };
    // One length serves all three markers because each is two three-byte UTF-8 characters: 6 bytes
    // plus the two blanks gives 8.
    const size_t marker_len = markers[0].size() + 2;
    // The gloss runs from just past ']' to the blank before the collocation marker, so it keeps
    // its leading blank.
    std::string gloss = section(close + 1, at[0]);
    std::string collocations = section(at[0] + marker_len, at[1]);
    std::string derived = section(at[1] + marker_len, at[2]);
    // The memory aid runs to the end of the note; "记忆 " with nothing after it leaves an empty aid,
    // which has_cjk rejects.
    std::string aid = note.substr(at[2] + marker_len);
    if (!content::has_cjk(gloss)) return "gloss is missing";
    // The collocation section needs both an English phrase and its Chinese meaning, as in "make
    // progress 取得进步".
    if (!has_latin(collocations) || !content::has_cjk(collocations)) return "collocations lack English or Chinese";
    if (!content::has_cjk(derived)) return "derived-words section is empty";
    if (!content::has_cjk(aid)) return "memory aid is empty";
    return std::nullopt;
}

TEST(Sentences100Notes, note_checker_rejects_broken_notes) {
    struct Case {
        const char* name;
        const char* note;
        bool ok;
    };
    // Each broken case differs from the well-formed one in the respect its name gives.
    const Case cases[] = {
        {"well formed",
         "progress [ˈprəʊgres] n. 进步 搭配 make progress 取得进步 派生 progressive adj. 进步的 记忆 pro- 向前 + gress "
         "走",
         true},
        {"other headword", "process [ˈprəʊses] n. 过程 搭配 in process 在进行中 派生 procession n. 队伍 记忆 pro- 向前",
         false},
        {"no phonetic", "progress n. 进步 搭配 make progress 取得进步 派生 progressive adj. 进步的 记忆 向前走", false},
        {"empty phonetic", "progress [] n. 进步 搭配 make progress 取得进步 派生 progressive adj. 进步的 记忆 向前走",
         false},
        {"section missing", "progress [ˈprəʊgres] n. 进步 搭配 make progress 取得进步 记忆 向前走", false},
        {"sections swapped",
         "progress [ˈprəʊgres] n. 进步 派生 progressive adj. 进步的 搭配 make progress 取得进步 记忆 向前走", false},
        {"marker inside gloss",
         "memory [ˈmeməri] n. 记忆力 搭配 in memory of 纪念 派生 memorize v. 记住 记忆 mem- 想起", false},
        {"marker glued to text",
         "progress [ˈprəʊgres] n. 进步 搭配make progress 取得进步 派生 progressive adj. 进步的 记忆 向前走", false},
        {"collocation without English",
         "progress [ˈprəʊgres] n. 进步 搭配 取得进步 派生 progressive adj. 进步的 记忆 向前走", false},
        {"empty memory aid",
         "progress [ˈprəʊgres] n. 进步 搭配 make progress 取得进步 派生 progressive adj. 进步的 记忆 ", false},
        {"two lines",
         "progress [ˈprəʊgres] n. 进步\n搭配 make progress 取得进步 派生 progressive adj. 进步的 记忆 向前走", false},
    };
    // Only the presence of a problem is compared, not its message, so a case passes whichever
    // check rejects it; every case is checked against the headword "progress".
    for (const auto& c : cases) EXPECT_EQ(!note_problem("progress", c.note).has_value(), c.ok) << c.name;
}

TEST(Sentences100Shape, wrapped_list_with_matching_count) {
    const json& doc = list_file();
    // Each ASSERT stops the test when a field is missing or of the wrong type, so the get calls
    // that follow never see an absent key.
    ASSERT_TRUE(doc.is_object());
    ASSERT_TRUE(doc.contains("words") && doc["words"].is_array());
    ASSERT_TRUE(doc.contains("display_name") && doc["display_name"].is_string());
    EXPECT_EQ(doc["display_name"].get<std::string>(), "100句子·高考词汇");
    ASSERT_TRUE(doc.contains("word_count") && doc["word_count"].is_number_integer());
    EXPECT_EQ(doc["word_count"].get<size_t>(), doc["words"].size());
    ASSERT_TRUE(doc.contains("levels") && doc["levels"].is_array());
    // kLevel is wrapped in json so that std::find compares it with the array's json elements.
    EXPECT_NE(std::find(doc["levels"].begin(), doc["levels"].end(), json(kLevel)), doc["levels"].end());
    ASSERT_TRUE(doc.contains("source") && doc["source"].is_string());
    EXPECT_FALSE(doc["source"].get<std::string>().empty());
    // The list size must stay within 700 to 800 entries.
    EXPECT_GE(doc["words"].size(), 700u);
    EXPECT_LE(doc["words"].size(), 800u);
}

TEST(Sentences100Shape, entries_have_exactly_the_import_fields) {
    // Every entry must have exactly these five keys, each holding a non-empty string.
    const std::set<std::string> expected{"english", "chinese", "example_en", "example_cn", "level"};
    std::set<std::string> seen;
    for (const auto& e : entries()) {
        ASSERT_TRUE(e.is_object());
        std::set<std::string> keys;
        for (const auto& [k, v] : e.items()) {
            keys.insert(k);
            EXPECT_TRUE(v.is_string() && !v.get<std::string>().empty()) << k << " of " << e.dump();
        }
        EXPECT_EQ(keys, expected) << e.dump();
        const std::string english = text_of(e, "english");
        // Duplicates are caught after ascii_lower, so "Polish" and "polish" would count as the
        // same entry.
        EXPECT_TRUE(seen.insert(content::ascii_lower(english)).second) << "duplicate entry " << english;
        EXPECT_EQ(text_of(e, "level"), kLevel) << english;
    }
}

TEST(Sentences100Sentences, hundred_distinct_sentences_with_translations) {
    // Entries repeat a sentence, one per word taken from it, so the map keeps the first
    // translation seen for each sentence and later repeats must agree with it.
    std::map<std::string, std::string> translation_of;
    std::set<std::string> translations;
    for (const auto& e : entries()) {
        const std::string en = text_of(e, "example_en"), cn = text_of(e, "example_cn");
        auto [it, fresh] = translation_of.emplace(en, cn);
        if (!fresh) {
            EXPECT_EQ(it->second, cn) << "one sentence, two translations: " << en;
            // Repeats skip the checks below, which therefore run once per distinct sentence.
            continue;
        }
        EXPECT_TRUE(translations.insert(cn).second) << "two sentences share a translation: " << cn;
        // Each sentence must be 15 to 30 words long, as word_count counts them.
        size_t words = content::word_count(en);
        EXPECT_GE(words, 15u) << en;
        EXPECT_LE(words, 30u) << en;
        EXPECT_TRUE(content::has_cjk(cn)) << en;
        EXPECT_FALSE(content::has_cjk(en)) << en;
    }
    // Exactly 100 distinct English sentences.
    EXPECT_EQ(translation_of.size(), 100u);
}

TEST(Sentences100Words, each_entry_is_a_gaokao_word_of_its_sentence) {
    for (const auto& e : entries()) {
        const std::string english = text_of(e, "english");
        auto forms = forms_of(english);
        // ASSERT ends the test at the first entry whose headword yields no forms, since occurs_in
        // could not find such a word in its sentence.
        ASSERT_FALSE(forms.empty()) << english << " is not a gk-tagged dictionary headword";
        EXPECT_TRUE(occurs_in(forms, text_of(e, "example_en")))
            << english << " (or an inflection) does not occur in: " << text_of(e, "example_en");
    }
}

TEST(Sentences100Words, every_gaokao_word_in_the_sentences_has_an_entry) {
    // Coverage is by form, not by headword: a token that is a form of two headwords is satisfied
    // by an entry for either of them.
    std::set<std::string> covered;
    std::set<std::string> sentences;
    for (const auto& e : entries()) {
        for (const auto& f : forms_of(text_of(e, "english"))) covered.insert(f);
        sentences.insert(text_of(e, "example_en"));
    }
    for (const auto& sentence : sentences)
        for (const auto& token : content::word_tokens(sentence)) {
            // Tokens that are no form of any gk headword need no entry.
            auto it = gaokao().headwords_of_form.find(token);
            if (it == gaokao().headwords_of_form.end()) continue;
            EXPECT_TRUE(covered.count(token))
                << "\"" << token << "\" (form of " << *it->second.begin() << ") has no entry; sentence: " << sentence;
        }
}

TEST(Sentences100Notes, every_note_is_well_formed) {
    for (const auto& e : entries()) {
        const std::string english = text_of(e, "english");
        // The "chinese" field of each entry holds its study note.
        auto problem = note_problem(english, text_of(e, "chinese"));
        // value_or("") only supplies text for the failure message when there is no problem.
        EXPECT_FALSE(problem.has_value()) << english << ": " << problem.value_or("") << "\n  " << text_of(e, "chinese");
    }
}

}  // namespace
