// Checks data/reading-gen.json, the pool of prepared articles behind the reading
// comprehension screen: the 48 articles by id and title, the fields the reader maps
// (title, content, questions as q / a / answer, words), passage lengths per series,
// three questions of four distinct options whose answer is one of them, answers spread
// over all four letters, and key words that really occur in their article.

#include "content_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using content::source_dir;
using nlohmann::json;

// One expected article. Both members point at string literals in kArticles; the first test copies
// them into a map keyed by id, so a repeated id in the table shrinks the map and trips the size
// check there.
struct Listed {
    const char* id;
    const char* title;
};

// Every article of the pool. real_004 is the scientist's biography, whose title is ours.
const std::vector<Listed> kArticles = {
    {"real_001", "The Great Wall of China"},
    {"real_002", "How Honeybees Make Honey"},
    {"real_003", "The Amazon Rainforest"},
    {"real_004", "Tu Youyou and the Fight Against Malaria"},
    {"real_005", "How the Internet Works"},
    {"real_006", "The Human Heart"},
    {"real_007", "The History of the Olympic Games"},
    {"real_008", "The Solar System"},
    {"real_009", "The Science of Earthquakes"},
    {"real_010", "The Invention of Paper"},
    {"real_011", "How Airplanes Fly"},
    {"a001", "The Water Cycle"},
    {"a002", "How Batteries Work"},
    {"a003", "The Speed of Light"},
    {"a004", "The Periodic Table"},
    {"a005", "Why the Sky Is Blue"},
    {"a006", "How the Telephone Was Invented"},
    {"a007", "The Pyramids of Egypt"},
    {"a008", "The Roman Empire"},
    {"a009", "The Silk Road"},
    {"a010", "The Industrial Revolution"},
    {"a011", "The Discovery of Penicillin"},
    {"a012", "The Great Barrier Reef"},
    {"a013", "The Sahara Desert"},
    {"a014", "Volcanoes"},
    {"a015", "The Northern Lights"},
    {"a016", "Mount Everest"},
    {"a017", "The History of Coffee"},
    {"a018", "The United Nations"},
    {"a019", "The History of Writing"},
    {"h030", "The Secret Language of Whales"},
    {"h031", "The Town That Moved"},
    {"h032", "Why We Yawn"},
    {"h033", "The Tree That Drinks Smoke"},
    {"h034", "The City Without Cars"},
    {"h035", "The Last Speaker"},
    {"h036", "The Forest Underground"},
    {"h037", "The Man Who Planted Trees"},
    {"h038", "The Year Without a Summer"},
    {"h039", "The Library That Survived"},
    {"h040", "The Race to the South Pole"},
    {"h041", "The Forgotten Genius"},
    {"h042", "The Museum of Failure"},
    {"h043", "The Night the Internet Broke"},
    {"h044", "The Blind Photographer"},
    {"h045", "The Factory Underground"},
    {"h046", "The Most Expensive Book"},
    {"h047", "The Map That Predicted the Future"},
};

// kOptionsPerQuestion also sizes the per-letter tally and bounds the letters A-D printed in
// failure messages, so changing it changes what the spread thresholds measure.
constexpr size_t kQuestionsPerArticle = 3;
constexpr size_t kOptionsPerQuestion = 4;

// The article list: the file is either the list itself or an object holding it as
// `templates`, the two shapes the reader accepts.
const json& articles() {
    // Built on the first call and kept for every later test. The lambda returns by value, so the
    // `templates` member is copied out before doc goes away. A file of neither shape comes back
    // unchanged, and articles_match_the_listed_ids_and_titles reports that it is not an array.
    static const json data = [] {
        json doc = content::read_json(source_dir() / "data" / "reading-gen.json");
        if (doc.is_object() && doc.contains("templates")) return doc["templates"];
        return doc;
    }();
    return data;
}

// Articles without a string id all report as "?". That id is in no table and no series, so they
// fail as unlisted ids and as ids of no known series rather than being skipped.
std::string id_of(const json& article) {
    return article.contains("id") && article["id"].is_string() ? article["id"].get<std::string>() : "?";
}

// Problems of one question record, empty when it is well formed: the text ends in a
// question mark, four non-empty options that differ even ignoring case, and an answer
// equal to exactly one of them (the screen marks the option equal to `answer`).
std::vector<std::string> question_faults(const json& q) {
    // Faults are collected rather than stopping at the first, so one record can report several.
    // The function returns early only where the later checks cannot run.
    std::vector<std::string> faults;
    // Everything below calls items(), contains() or operator[], which need an object.
    if (!q.is_object()) return {"not an object"};
    // Any key other than q, a and answer is reported; a record spelling the text as "question"
    // gives "unknown field question" and also "no question text".
    for (const auto& [key, value] : q.items())
        if (key != "q" && key != "a" && key != "answer") faults.push_back("unknown field " + key);
    if (!q.contains("q") || !q["q"].is_string() || q["q"].get<std::string>().empty())
        faults.push_back("no question text");
    else if (q["q"].get<std::string>().back() != '?')
        faults.push_back("question text does not end with '?'");
    // Without an option array neither the repeat check nor the answer match can run, so the comma
    // expression records the fault and returns at once.
    if (!q.contains("a") || !q["a"].is_array()) return faults.push_back("no option list"), faults;
    // A wrong count is only recorded; a three-option list is still checked for empty and repeated
    // options and for its answer.
    if (q["a"].size() != kOptionsPerQuestion) faults.push_back("option count " + std::to_string(q["a"].size()));
    std::set<std::string> seen;
    for (const auto& option : q["a"]) {
        // Skipping here keeps get<std::string>() off non-string options in the repeat check.
        if (!option.is_string() || option.get<std::string>().empty()) {
            faults.push_back("empty or non-text option");
            continue;
        }
        // Options are compared after ascii_lower, so for ["A","B","c","C"] the insert of "C" fails
        // and the message names that later spelling, "repeated option: C".
        if (!seen.insert(content::ascii_lower(option.get<std::string>())).second)
            faults.push_back("repeated option: " + option.get<std::string>());
    }
    // A numeric answer such as an index 0 is rejected; the answer must be the option text itself.
    if (!q.contains("answer") || !q["answer"].is_string()) return faults.push_back("no answer text"), faults;
    // std::count compares whole json values, so unlike the repeat check this is case-sensitive.
    // Answer "E" against A-D gives 0 hits, and two identical options equal to the answer give 2.
    auto hits = std::count(q["a"].begin(), q["a"].end(), q["answer"]);
    if (hits != 1) faults.push_back("answer matches " + std::to_string(hits) + " options");
    return faults;
}

// Index of the right option, or -1 when the answer is not among the options.
int answer_position(const json& q) {
    // The first equal option wins. question_faults is what requires exactly one, so with a
    // repeated option this would report the earlier index.
    const auto& options = q["a"];
    auto it = std::find(options.begin(), options.end(), q["answer"]);
    // The iterator distance is the stored position, e.g. an answer equal to the third option gives
    // 2, shown as letter C.
    return it == options.end() ? -1 : static_cast<int>(it - options.begin());
}

// Regular English inflections of a lower-case word, for words whose dictionary row
// lists none: -s/-es/-ies, -ed/-d/-ied, -ing with a dropped e or a doubled consonant.
std::set<std::string> regular_forms(const std::string& w) {
    // Suffixes are added blindly, so the set holds non-words like "seald". That does no harm,
    // since only membership of real tokens from the text is tested.
    std::set<std::string> out{w, w + "s", w + "es", w + "ed", w + "d", w + "ing"};
    // "remedy" gains "remedies" and "remedied". Two-letter words get none of the y, e or doubled
    // forms.
    if (w.size() > 2 && w.back() == 'y') {
        std::string stem = w.substr(0, w.size() - 1);
        out.insert({stem + "ies", stem + "ied"});
    }
    // "make" gains "making" alongside the plain "makeing".
    if (w.size() > 2 && w.back() == 'e') out.insert(w.substr(0, w.size() - 1) + "ing");
    if (w.size() > 2) {
        // The last letter is doubled whatever it is: "ban" gives "banned" and "banning".
        std::string doubled = w + w.back();
        out.insert({doubled + "ed", doubled + "ing"});
    }
    return out;
}

// True when the key word (or phrase) occurs in the text as a whole word, in one of the
// forms ECDICT lists for it, or in a regular inflection.
bool occurs_in(const std::string& text, const std::string& item,
               const std::map<std::string, content::DictEntry>& dict) {
    // The item is tried as written first; this is the only path for phrases and for capitalised
    // items such as "Arctic".
    if (content::contains_whole(text, item)) return true;
    std::string lower = content::ascii_lower(item);
    // Phrases get no inflections, so "naked eye" is found only as that exact phrase, and "The eye
    // was naked." fails.
    if (lower.find(' ') != std::string::npos) return false;
    std::set<std::string> forms = regular_forms(lower);
    // Both the lower-case and the as-written spelling are looked up, so a headword stored with
    // capitals still contributes its listed forms; merge moves the entries out of the temporary
    // set.
    if (auto it = dict.find(lower); it != dict.end()) forms.merge(content::word_forms(it->second));
    if (auto it = dict.find(item); it != dict.end()) forms.merge(content::word_forms(it->second));
    // Only whole tokens are compared, so "art" inside "start" or "ban" inside "banana" never
    // counts.
    auto tokens = content::word_tokens(text);
    return std::any_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return forms.count(t) > 0; });
}

// --- the file as a whole ---------------------------------------------------------------

TEST(ReadingPoolFile, articles_match_the_listed_ids_and_titles) {
    const json& list = articles();
    ASSERT_TRUE(list.is_array()) << "reading-gen.json holds neither a list nor a `templates` list";
    std::map<std::string, std::string> listed;
    for (const auto& a : kArticles) listed[a.id] = a.title;
    // std::map keeps one entry per id, so a duplicate in kArticles makes the map smaller than the
    // vector.
    ASSERT_EQ(listed.size(), kArticles.size()) << "the table above repeats an id";

    std::map<std::string, int> seen;
    for (const auto& article : list) {
        std::string id = id_of(article);
        // Unlisted ids are counted too, so the final size check also catches them.
        ++seen[id];
        auto it = listed.find(id);
        if (it == listed.end()) {
            ADD_FAILURE() << "unlisted article id " << id;
            continue;
        }
        // A missing title reads as the empty string and fails as a mismatch, not an exception.
        EXPECT_EQ(article.value("title", std::string()), it->second) << id;
    }
    // seen[id] inserts 0 for an id that never appeared, which prints as "present 0 times".
    for (const auto& [id, title] : listed)
        EXPECT_EQ(seen[id], 1) << id << " \"" << title << "\" present " << seen[id] << " times";
    EXPECT_EQ(list.size(), kArticles.size());
}

TEST(ReadingPoolFile, records_carry_the_fields_the_reader_maps) {
    const std::set<std::string> known = {"id", "title", "content", "questions", "words"};
    for (const auto& article : articles()) {
        std::string id = id_of(article);
        // ASSERT ends the whole test here, because items() and the field checks below need an
        // object.
        ASSERT_TRUE(article.is_object()) << id;
        for (const auto& [key, value] : article.items())
            EXPECT_TRUE(known.count(key)) << id << ": unknown field " << key;
        for (const char* text_field : {"id", "title", "content"}) {
            // The type check must pass before get<std::string>(), which would throw on a
            // non-string.
            ASSERT_TRUE(article.contains(text_field) && article[text_field].is_string()) << id << ": " << text_field;
            EXPECT_FALSE(article[text_field].get<std::string>().empty()) << id << ": empty " << text_field;
        }
        ASSERT_TRUE(article.contains("questions") && article["questions"].is_array()) << id << ": questions";
        ASSERT_TRUE(article.contains("words") && article["words"].is_array()) << id << ": words";
        // dump() prints the offending value, e.g. a number or nested object, in JSON form.
        for (const auto& w : article["words"]) EXPECT_TRUE(w.is_string()) << id << ": non-text word " << w.dump();
    }
}

// --- passages --------------------------------------------------------------------------

TEST(ReadingPoolText, content_is_plain_english_paragraphs) {
    for (const auto& article : articles()) {
        std::string id = id_of(article);
        std::string text = article.value("content", std::string());
        std::string title = article.value("title", std::string());
        EXPECT_FALSE(content::has_cjk(text) || content::has_cjk(title)) << id << ": Chinese text in an English passage";
        EXPECT_EQ(text.find('\t'), std::string::npos) << id << ": tab";
        EXPECT_EQ(text.find('\r'), std::string::npos) << id << ": carriage return";
        // Three line feeds in a row mean two blank lines between paragraphs.
        EXPECT_EQ(text.find("\n\n\n"), std::string::npos) << id << ": more than one blank line";
        EXPECT_EQ(text.find("  "), std::string::npos) << id << ": double space";
        ASSERT_FALSE(text.empty()) << id;
        EXPECT_FALSE(std::isspace(static_cast<unsigned char>(text.front())) ||
                     std::isspace(static_cast<unsigned char>(text.back())))
            << id << ": leading or trailing white space";

        // Paragraphs are separated by exactly "\n\n"; a lone line feed would break a
        // paragraph in the middle on screen.
        size_t paragraphs = 1;
        // pos jumps past both characters of a "\n\n" pair, so its second half is never taken for a
        // lone line feed. For "A\n\nB\nC" the pair at offset 1 passes, and offset 4 fails as a
        // single line feed; paragraphs ends at 3.
        for (size_t pos = 0; (pos = text.find('\n', pos)) != std::string::npos;) {
            bool pair = pos + 1 < text.size() && text[pos + 1] == '\n';
            EXPECT_TRUE(pair) << id << ": single line feed at offset " << pos;
            ++paragraphs;
            pos += pair ? 2 : 1;
        }
        EXPECT_GE(paragraphs, 2u) << id << ": a single block of text";
        char end = text.back();
        // A closing quotation mark is accepted as the end of a sentence.
        EXPECT_TRUE(end == '.' || end == '?' || end == '!' || end == '"') << id << ": ends mid-sentence";
    }
}

TEST(ReadingPoolText, length_fits_the_article_series) {
    struct Series {
        const char* prefix;
        size_t min_words, max_words;
    };
    // The long encyclopaedia-style articles and the two series of short passages.
    const std::vector<Series> series = {{"real_", 200, 260}, {"a0", 85, 115}, {"h0", 85, 115}};
    for (const auto& article : articles()) {
        std::string id = id_of(article);
        auto s =
            std::find_if(series.begin(), series.end(), [&](const Series& x) { return id.rfind(x.prefix, 0) == 0; });
        ASSERT_NE(s, series.end()) << id << ": id of no known series";
        size_t n = content::word_count(article.value("content", std::string()));
        EXPECT_GE(n, s->min_words) << id;
        EXPECT_LE(n, s->max_words) << id;
    }
}

// --- questions -------------------------------------------------------------------------

TEST(ReadingPoolQuestions, fault_finder_flags_broken_questions) {
    // An empty expectation means no fault at all; otherwise the expected text need only be one of
    // the faults found.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {R"({"q":"Why?","a":["A","B","C","D"],"answer":"C"})", ""},
        {R"({"q":"Why?","a":["A","B","C","D"],"answer":"E"})", "answer matches 0 options"},
        {R"({"q":"Why?","a":["A","B","c","C"],"answer":"C"})", "repeated option: C"},
        {R"({"q":"Why?","a":["A","B","C"],"answer":"A"})", "option count 3"},
        {R"({"q":"Why?","a":["A","B","","D"],"answer":"A"})", "empty or non-text option"},
        {R"({"q":"Why","a":["A","B","C","D"],"answer":"A"})", "question text does not end with '?'"},
        {R"({"question":"Why?","a":["A","B","C","D"],"answer":"A"})", "unknown field question"},
        {R"({"q":"Why?","a":["A","B","C","D"],"answer":0})", "no answer text"},
    };
    for (const auto& [record, expected] : cases) {
        auto faults = question_faults(json::parse(record));
        if (std::string(expected).empty())
            EXPECT_TRUE(faults.empty()) << record << ": " << (faults.empty() ? "" : faults.front());
        else
            EXPECT_NE(std::find(faults.begin(), faults.end(), expected), faults.end())
                << record << " should give: " << expected;
    }
}

TEST(ReadingPoolQuestions, three_questions_of_four_options_with_the_answer_among_them) {
    for (const auto& article : articles()) {
        std::string id = id_of(article);
        const auto& questions = article["questions"];
        // A wrong question count is reported, but the questions present are still checked one by
        // one.
        EXPECT_EQ(questions.size(), kQuestionsPerArticle) << id;
        std::set<std::string> texts;
        for (size_t i = 0; i < questions.size(); ++i) {
            for (const auto& fault : question_faults(questions[i]))
                ADD_FAILURE() << id << " question " << i + 1 << ": " << fault;
            // Guarded because a missing or non-string text has already been reported and get would
            // throw. Duplicates are judged on exact text.
            if (questions[i].contains("q") && questions[i]["q"].is_string()) {
                EXPECT_TRUE(texts.insert(questions[i]["q"].get<std::string>()).second)
                    << id << ": question asked twice";
            }
        }
    }
}

// The reader shows options in stored order, lettered A-D, so a pool that keeps the
// right option in one place lets a learner score full marks without reading.
TEST(ReadingPoolQuestions, answers_spread_over_all_four_letters) {
    // Zero-initialised by the empty braces; one counter per letter.
    std::array<size_t, kOptionsPerQuestion> per_position{};
    size_t total = 0;
    for (const auto& article : articles()) {
        std::set<int> in_article;
        for (const auto& q : article["questions"]) {
            int pos = answer_position(q);
            // Questions whose answer matches no option are reported by the option checks and left
            // out of the tally.
            if (pos < 0 || pos >= static_cast<int>(kOptionsPerQuestion)) continue;
            ++per_position[pos];
            ++total;
            in_article.insert(pos);
        }
        // With three questions this requires at least two different letters in each article.
        EXPECT_GT(in_article.size(), 1u) << id_of(article) << ": every answer under the same letter";
    }
    // This keeps the proportions below from passing vacuously. With 144 answers, each letter needs
    // at least 29 (29*5 = 145) and at most 48 (48*3 = 144).
    ASSERT_GT(total, 0u);
    for (size_t pos = 0; pos < kOptionsPerQuestion; ++pos) {
        // Each letter carries between a fifth and a third of all answers.
        EXPECT_GE(per_position[pos] * 5, total) << "too few answers under " << static_cast<char>('A' + pos);
        EXPECT_LE(per_position[pos] * 3, total) << "too many answers under " << static_cast<char>('A' + pos);
    }
}

// Writers tend to make the right option the longest, most careful one; when that
// holds for most questions the length alone gives the answer away.
TEST(ReadingPoolQuestions, answer_is_not_given_away_by_being_the_longest_option) {
    size_t longest = 0, total = 0;
    for (const auto& article : articles())
        for (const auto& q : article["questions"]) {
            if (answer_position(q) < 0) continue;
            const auto& options = q["a"];
            size_t answer_len = q["answer"].get<std::string>().size();
            // Lengths are in bytes. Ties do not count as longest, and options equal to the answer
            // are skipped, so "longest" means every other option is strictly shorter.
            bool strictly_longest = std::all_of(options.begin(), options.end(), [&](const json& o) {
                return o == q["answer"] || o.get<std::string>().size() < answer_len;
            });
            longest += strictly_longest;
            ++total;
        }
    ASSERT_GT(total, 0u);
    // At most two fifths may be longest: of 144 questions, 57 pass (285 <= 288) and 58 fail (290 >
    // 288).
    EXPECT_LE(longest * 5, total * 2) << longest << " of " << total << " answers are the longest option";
}

// --- key words -------------------------------------------------------------------------

TEST(ReadingPoolWords, matcher_accepts_inflections_and_rejects_fragments) {
    // With no dictionary, only exact matches and regular_forms are exercised: "remedies",
    // "banned", "sealed", "patches".
    const std::map<std::string, content::DictEntry> no_dict;
    struct Case {
        const char* text;
        const char* item;
        bool found;
    };
    const std::vector<Case> cases = {
        {"Tu collected old remedies.", "remedy", true},
        {"The city banned private cars.", "ban", true},
        {"The bees sealed each cell.", "seal", true},
        {"Its bark peels off in patches.", "patch", true},
        {"A glance with the naked eye.", "naked eye", true},
        {"Arctic peoples taught him.", "Arctic", true},
        {"Let us start again.", "art", false},
        {"She ate a banana.", "ban", false},
        {"The eye was naked.", "naked eye", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(occurs_in(c.text, c.item, no_dict), c.found) << c.item << " in \"" << c.text << "\"";
}

TEST(ReadingPoolWords, key_words_are_dictionary_words_found_in_their_article) {
    // Loaded once for this test and passed to occurs_in, so the forms listed in each entry count
    // as occurrences.
    const auto dict = content::load_ecdict();
    for (const auto& article : articles()) {
        std::string id = id_of(article);
        std::string text = article.value("content", std::string());
        const auto& words = article["words"];
        EXPECT_GE(words.size(), 5u) << id << ": too few key words";
        std::set<std::string> seen;
        for (const auto& w : words) {
            if (!w.is_string()) continue;
            std::string item = w.get<std::string>();
            EXPECT_FALSE(item.empty() || std::isspace(static_cast<unsigned char>(item.front())) ||
                         std::isspace(static_cast<unsigned char>(item.back())))
                << id << ": \"" << item << "\"";
            EXPECT_FALSE(content::has_cjk(item)) << id << ": " << item;
            // Duplicates are judged case-insensitively, so "Arctic" and "arctic" in one list fail.
            EXPECT_TRUE(seen.insert(content::ascii_lower(item)).second) << id << ": " << item << " listed twice";
            // Phrases are not looked up as headwords, but they must still occur verbatim in the
            // article.
            if (item.find(' ') == std::string::npos) {
                // A word passes if either its written or its lower-case spelling is a headword.
                EXPECT_TRUE(dict.count(item) || dict.count(content::ascii_lower(item)))
                    << id << ": " << item << " is not an ECDICT headword";
            }
            EXPECT_TRUE(occurs_in(text, item, dict)) << id << ": " << item << " does not occur in the article";
        }
    }
}

}  // namespace
