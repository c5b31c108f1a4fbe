// Checks of the example sentence pairs under data/examples/: one pair per line as
// word<TAB>English sentence<TAB>Chinese translation, each file sorted by lower-cased word,
// and together covering every word of the cet4, gk and zk lists: two pairs for the most
// frequent ones and for every cet4 word. The other words of a sentence must be no harder than
// its word's level, and no English sentence appears twice in the whole set.

#include "content_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using content::ascii_lower;

struct ExampleRow {
    std::string where;  // "part1.tsv:12"
    std::vector<std::string> cells;
};

struct ExampleFile {
    content::fs::path path;
    std::vector<ExampleRow> rows;
};

constexpr size_t kMinWords = 6;
constexpr size_t kMaxWords = 20;
constexpr size_t kTopFrequent = 2000;
constexpr size_t kMaxReported = 20;

const std::vector<ExampleFile>& example_files() {
    static const std::vector<ExampleFile> files = [] {
        std::vector<ExampleFile> out;
        const auto dir = content::source_dir() / "data" / "examples";
        if (!content::fs::is_directory(dir)) return out;
        for (const auto& entry : content::fs::directory_iterator(dir))
            if (entry.is_regular_file() && entry.path().extension() == ".tsv") out.push_back({entry.path(), {}});
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
        for (auto& file : out) {
            // read_tsv skips blank lines, so number the lines here to report real positions.
            std::istringstream in(content::read_file(file.path));
            std::string line;
            for (size_t n = 1; std::getline(in, line); ++n) {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.empty()) continue;
                ExampleRow row{file.path.filename().string() + ":" + std::to_string(n), {}};
                size_t start = 0;
                for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
                    row.cells.push_back(line.substr(start, tab - start));
                row.cells.push_back(line.substr(start));
                file.rows.push_back(std::move(row));
            }
        }
        return out;
    }();
    return files;
}

// Words of every shipped list that may carry examples.
const std::map<std::string, content::DictEntry>& example_words() {
    static const auto dict =
        content::load_ecdict({"cet4", "gk", "zk", "cet6", "gre", "ky", "toefl", "ielts", "oxford"});
    return dict;
}

bool has_any_tag(const content::DictEntry& e, std::initializer_list<const char*> tags) {
    return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return e.tags.count(t) > 0; });
}

// The cet4, gk and zk words, which must all have pairs.
const std::map<std::string, content::DictEntry>& listed_words() {
    static const auto dict = [] {
        std::map<std::string, content::DictEntry> out;
        for (const auto& [word, entry] : example_words())
            if (has_any_tag(entry, {"cet4", "gk", "zk"})) out.emplace(word, entry);
        return out;
    }();
    return dict;
}

// English sentence as compared for duplicates: lower-cased, blank runs folded to one space.
std::string sentence_key(const std::string& en) {
    std::istringstream in(ascii_lower(en));
    std::string out;
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Rows with exactly three cells; malformed rows are reported by their own test.
std::vector<const ExampleRow*> complete_rows() {
    std::vector<const ExampleRow*> out;
    for (const auto& file : example_files())
        for (const auto& row : file.rows)
            if (row.cells.size() == 3) out.push_back(&row);
    return out;
}

// Distinct English sentences per word: a repeated sentence must not make up for a missing one.
const std::map<std::string, std::set<std::string>>& distinct_sentences() {
    static const auto out = [] {
        std::map<std::string, std::set<std::string>> m;
        for (const auto* row : complete_rows()) m[row->cells[0]].insert(sentence_key(row->cells[1]));
        return m;
    }();
    return out;
}

std::string join_first(const std::vector<std::string>& items, size_t limit) {
    std::string out;
    for (size_t i = 0; i < items.size() && i < limit; ++i) out += (i ? ", " : "") + items[i];
    if (items.size() > limit) out += ", ... (" + std::to_string(items.size()) + " in all)";
    return out;
}

bool has_outer_space(const std::string& s) {
    return !s.empty() &&
           (std::isspace(static_cast<unsigned char>(s.front())) || std::isspace(static_cast<unsigned char>(s.back())));
}

TEST(ExampleFiles, exist_and_are_plain_utf8_with_lf) {
    ASSERT_FALSE(example_files().empty()) << "no .tsv file under data/examples";
    for (const auto& file : example_files()) {
        const std::string raw = content::read_file(file.path);
        EXPECT_FALSE(file.rows.empty()) << file.path << " holds no pairs";
        EXPECT_NE(raw.rfind("\xEF\xBB\xBF", 0), 0u) << file.path << " starts with a byte order mark";
        EXPECT_EQ(raw.find('\r'), std::string::npos) << file.path << " has CR line ends";
        EXPECT_TRUE(raw.empty() || raw.back() == '\n') << file.path << " does not end with a line feed";
    }
}

TEST(ExampleFiles, sorted_by_lowercased_word) {
    for (const auto& file : example_files()) {
        for (size_t i = 1; i < file.rows.size(); ++i) {
            const auto& prev = file.rows[i - 1].cells.front();
            const auto& cur = file.rows[i].cells.front();
            EXPECT_LE(ascii_lower(prev), ascii_lower(cur))
                << file.rows[i].where << ": \"" << cur << "\" comes after \"" << prev << "\"";
        }
    }
}

TEST(ExamplePairs, rows_have_word_english_and_chinese) {
    for (const auto& file : example_files()) {
        for (const auto& row : file.rows) {
            ASSERT_EQ(row.cells.size(), 3u) << row.where << ": expected word, English, Chinese";
            const auto& word = row.cells[0];
            const auto& en = row.cells[1];
            const auto& zh = row.cells[2];
            for (const auto& cell : row.cells)
                EXPECT_FALSE(cell.empty() || has_outer_space(cell)) << row.where << ": empty or padded cell";
            const size_t words = content::word_count(en);
            EXPECT_TRUE(words >= kMinWords && words <= kMaxWords)
                << row.where << ": English has " << words << " words: " << en;
            EXPECT_FALSE(content::has_cjk(en)) << row.where << ": Chinese inside the English cell";
            EXPECT_TRUE(content::has_cjk(zh)) << row.where << ": translation has no Chinese: " << zh;
            EXPECT_FALSE(content::has_cjk(word)) << row.where << ": columns look swapped";
        }
    }
}

TEST(ExamplePairs, sentence_uses_its_listed_word) {
    for (const auto* row : complete_rows()) {
        const auto& word = row->cells[0];
        const auto& en = row->cells[1];
        auto it = example_words().find(word);
        if (it == example_words().end()) {
            ADD_FAILURE() << row->where << ": \"" << word << "\" is on no shipped list";
            continue;
        }
        const auto forms = content::word_forms(it->second);
        const bool found = std::any_of(forms.begin(), forms.end(),
                                       [&](const std::string& f) { return content::contains_whole(en, f); });
        EXPECT_TRUE(found) << row->where << ": \"" << word << "\" (or an inflection) missing from: " << en;
    }
}

TEST(ExamplePairs, no_sentence_appears_twice_in_the_set) {
    std::map<std::string, std::string> seen;  // sentence key -> first place
    for (const auto* row : complete_rows()) {
        auto [it, inserted] = seen.emplace(sentence_key(row->cells[1]), row->where);
        EXPECT_TRUE(inserted) << row->where << ": same sentence as " << it->second << ": " << row->cells[1];
    }
}

TEST(ExampleCoverage, every_listed_word_has_its_pairs) {
    const auto& dict = listed_words();
    std::vector<const content::DictEntry*> ranked;
    for (const auto& [word, entry] : dict)
        if (entry.frq > 0) ranked.push_back(&entry);
    std::sort(ranked.begin(), ranked.end(),
              [](const auto* a, const auto* b) { return a->frq != b->frq ? a->frq < b->frq : a->word < b->word; });
    std::set<std::string> frequent;
    for (size_t i = 0; i < ranked.size() && i < kTopFrequent; ++i) frequent.insert(ranked[i]->word);

    const auto& sentences = distinct_sentences();

    std::vector<std::pair<std::string, std::string>> gaps;  // (lower-cased word, report)
    for (const auto& [word, entry] : dict) {
        const size_t need = frequent.count(word) ? 2 : 1;
        auto it = sentences.find(word);
        const size_t have = it == sentences.end() ? 0 : it->second.size();
        if (have < need)
            gaps.emplace_back(ascii_lower(word), word + " (" + std::to_string(have) + "/" + std::to_string(need) + ")");
    }
    std::sort(gaps.begin(), gaps.end());
    std::vector<std::string> missing;
    for (auto& gap : gaps) missing.push_back(std::move(gap.second));
    EXPECT_TRUE(missing.empty()) << missing.size()
                                 << " words lack example pairs: " << join_first(missing, kMaxReported);
}

// The default library's lists and the pairs each of their words has at least: cet4 two, cet6
// and gre one.

TEST(ExampleCoverage, every_default_list_word_has_its_pairs) {
    struct Need {
        const char* list;
        size_t pairs;
    };
    const auto& sentences = distinct_sentences();
    for (const Need need : {Need{"cet4", 2}, Need{"cet6", 1}, Need{"gre", 1}}) {
        std::vector<std::pair<std::string, std::string>> gaps;
        for (const auto& [word, entry] : example_words()) {
            if (!entry.tags.count(need.list)) continue;
            auto it = sentences.find(word);
            const size_t have = it == sentences.end() ? 0 : it->second.size();
            if (have < need.pairs) gaps.emplace_back(ascii_lower(word), word + " (" + std::to_string(have) + ")");
        }
        std::sort(gaps.begin(), gaps.end());
        std::vector<std::string> short_words;
        for (auto& gap : gaps) short_words.push_back(std::move(gap.second));
        EXPECT_TRUE(short_words.empty()) << short_words.size() << " " << need.list << " words have fewer than "
                                         << need.pairs << " pairs: " << join_first(short_words, 10);
    }
}

// Coverage figures per list, printed for the record; the requirements are the tests above.
TEST(ExampleCoverage, figures_per_list) {
    const auto& sentences = distinct_sentences();
    for (const char* list : {"cet4", "cet6", "gre", "gk", "zk", "ky", "toefl", "ielts", "oxford"}) {
        size_t total = 0, one = 0, two = 0;
        for (const auto& [word, entry] : example_words()) {
            if (!entry.tags.count(list)) continue;
            ++total;
            auto it = sentences.find(word);
            const size_t have = it == sentences.end() ? 0 : it->second.size();
            one += have >= 1;
            two += have >= 2;
        }
        std::cout << "[ coverage ] " << list << ": " << total << " words, " << one << " with >= 1 pair, " << two
                  << " with >= 2 pairs\n";
        RecordProperty(std::string(list) + "_words", static_cast<int>(total));
        RecordProperty(std::string(list) + "_one_pair", static_cast<int>(one));
        RecordProperty(std::string(list) + "_two_pairs", static_cast<int>(two));
    }
}

// Words a sentence may use besides its own word, by the word's level: base (zk, gk, cet4 or
// among the 2 000 most frequent by frq or bnc rank), cet6 adds the cet6 list, and any higher
// word may also use ky, toefl, ielts and gre words. Each holds the headwords and their
// inflected forms from the exchange field, lower-cased.
struct LevelVocabulary {
    std::set<std::string> base, cet6, higher;
};

const LevelVocabulary& level_vocabulary() {
    static const LevelVocabulary vocab = [] {
        constexpr int kFrequentRank = 2000;
        LevelVocabulary v;
        std::ifstream in(content::ecdict_dir() / "ecdict.csv", std::ios::binary);
        if (!in) throw std::runtime_error("cannot open ecdict.csv in " + content::ecdict_dir().string());
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto c = content::split_csv_line(line);
            if (c.size() < 11 || c[0].find(' ') != std::string::npos) continue;
            content::DictEntry e;
            e.word = c[0];
            e.exchange = c[10];
            std::istringstream tags(c[7]);
            for (std::string t; tags >> t;) e.tags.insert(t);
            const int bnc = std::atoi(c[8].c_str()), frq = std::atoi(c[9].c_str());
            std::set<std::string>* into = nullptr;
            if (has_any_tag(e, {"zk", "gk", "cet4"}) || (frq > 0 && frq <= kFrequentRank) ||
                (bnc > 0 && bnc <= kFrequentRank))
                into = &v.base;
            else if (e.tags.count("cet6"))
                into = &v.cet6;
            else if (has_any_tag(e, {"ky", "toefl", "ielts", "gre"}))
                into = &v.higher;
            if (!into) continue;
            for (const auto& form : content::word_forms(e)) into->insert(form);
        }
        return v;
    }();
    return vocab;
}

// Everyday words the lists lack (or list only under a rarer spelling) that a plain sentence
// may still use.
const std::set<std::string> kLevelExceptions = {
    "am",     "is",      "are",      "was",   "were",   "been",    "being",   "cannot",
    "café",   "ok",      "okay",     "email", "emails", "online",  "website", "websites",
    "laptop", "laptops", "internet", "app",   "apps",   "o'clock", "yuan",
};

// Candidate base forms of a lower-cased token by regular inflection and -ly adverbs, the token
// itself first.
std::vector<std::string> base_candidates(const std::string& t) {
    std::vector<std::string> out{t};
    auto ends = [&](std::string_view suffix) {
        return t.size() > suffix.size() + 1 && t.compare(t.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    auto cut = [&](size_t n) { return t.substr(0, t.size() - n); };
    auto undouble = [](std::string stem) {
        if (stem.size() > 2 && stem.back() == stem[stem.size() - 2]) stem.pop_back();
        return stem;
    };
    if (ends("ies")) out.push_back(cut(3) + "y");
    if (ends("es")) out.push_back(cut(2));
    if (ends("s")) out.push_back(cut(1));
    if (ends("ied")) out.push_back(cut(3) + "y");
    if (ends("ed")) out.insert(out.end(), {cut(2), cut(1), undouble(cut(2))});
    if (ends("ing")) out.insert(out.end(), {cut(3), cut(3) + "e", undouble(cut(3))});
    if (ends("ier")) out.push_back(cut(3) + "y");
    if (ends("iest")) out.push_back(cut(4) + "y");
    if (ends("er")) out.insert(out.end(), {cut(2), cut(1), undouble(cut(2))});
    if (ends("est")) out.insert(out.end(), {cut(3), cut(2), undouble(cut(3))});
    if (ends("ily")) out.push_back(cut(3) + "y");
    if (ends("ly")) out.insert(out.end(), {cut(2), cut(1) + "e"});
    return out;
}

// Drops a possessive or contraction ending: "teacher's" -> "teacher", "won't" -> "will".
std::string strip_clitic(std::string t) {
    static const std::map<std::string, std::string> irregular = {
        {"won't", "will"}, {"can't", "can"}, {"shan't", "shall"}, {"ain't", "be"}};
    if (auto it = irregular.find(t); it != irregular.end()) return it->second;
    for (std::string_view end : {"n't", "'s", "'re", "'ve", "'ll", "'m", "'d", "'"})
        if (t.size() > end.size() && t.compare(t.size() - end.size(), end.size(), end) == 0)
            return t.substr(0, t.size() - end.size());
    return t;
}

struct WordToken {
    std::string text;  // as written
    bool starts_sentence = false;
};

// Letter runs of an English sentence (apostrophes, inner hyphens and accented letters kept),
// noting which ones open a sentence so that a capital elsewhere can be read as a name.
std::vector<WordToken> sentence_tokens(const std::string& en) {
    std::vector<WordToken> out;
    std::string cur;
    bool at_start = true, cur_start = true;
    auto flush = [&] {
        while (!cur.empty() && (cur.back() == '\'' || cur.back() == '-')) cur.pop_back();
        while (!cur.empty() && (cur.front() == '\'' || cur.front() == '-')) cur.erase(cur.begin());
        if (!cur.empty()) out.push_back({cur, cur_start});
        cur.clear();
    };
    for (char ch : en) {
        auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || ch == '\'' || ch == '-' || c >= 0x80) {
            if (cur.empty()) cur_start = at_start;
            cur += ch;
            at_start = false;
        } else {
            flush();
            if (ch == '.' || ch == '!' || ch == '?' || ch == ':') at_start = true;
        }
    }
    flush();
    return out;
}

// Words of a sentence outside the vocabulary allowed around `entry`, lower-cased; the word
// itself, numbers, single letters ("i.e.", "x") and capitalised names inside a sentence are
// not counted.
std::vector<std::string> words_above_level(const content::DictEntry& entry, const std::string& en) {
    const auto& v = level_vocabulary();
    const bool listed = has_any_tag(entry, {"cet4", "gk", "zk"});
    const bool cet6 = !listed && entry.tags.count("cet6");
    auto known = [&](const std::string& w) {
        return v.base.count(w) || kLevelExceptions.count(w) || (!listed && v.cet6.count(w)) ||
               (!listed && !cet6 && v.higher.count(w));
    };
    // Two steps of reduction, so that "climbers" reaches "climb" through "climber".
    auto known_word = [&](const std::string& w) {
        for (const auto& once : base_candidates(w))
            for (const auto& twice : base_candidates(once))
                if (known(twice)) return true;
        return false;
    };
    const auto own_forms = content::word_forms(entry);
    std::vector<std::string> out;
    for (const auto& token : sentence_tokens(en)) {
        if (std::any_of(token.text.begin(), token.text.end(),
                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        if (!token.starts_sentence && std::isupper(static_cast<unsigned char>(token.text.front()))) continue;
        if (token.text.size() == 1) continue;
        const std::string w = strip_clitic(ascii_lower(token.text));
        const auto candidates = base_candidates(w);
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](const std::string& c) { return own_forms.count(c) > 0; }))
            continue;
        if (known_word(w)) continue;
        if (w.find('-') != std::string::npos) {
            bool parts_known = true;
            std::istringstream parts(w);
            for (std::string part; std::getline(parts, part, '-');)
                if (!part.empty() && !known_word(part)) parts_known = false;
            if (parts_known) continue;
        }
        out.push_back(w);
    }
    return out;
}

TEST(ExampleLevel, reads_inflections_names_and_harder_words) {
    const auto& abandon = example_words().at("abandon");
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"They abandoned the old farm and moved to Hangzhou.", {}},
        {"The climbers didn't abandon their friends on the hill.", {}},
        {"Ten well-known singers have abandoned the show.", {}},
        {"We abandoned the plan, i.e. we stopped work on it.", {}},
        {"Photosynthesis made them abandon the plan.", {"photosynthesis"}},
        {"We abandoned the boat because of the sudden squall.", {"squall"}},
    };
    for (const auto& [sentence, expected] : cases)
        EXPECT_EQ(words_above_level(abandon, sentence), expected) << sentence;
}

// The other words of a pair are no harder than its word's level. A few pairs reach above it
// with a plain but unlisted word ("icy", "seafood", "hiking"): the first three files hold
// 2.4 %, 3.3 % and 3.9 % of such pairs, so a file above 5 % has been written carelessly.
TEST(ExamplePairs, other_words_within_the_level) {
    constexpr double kMaxShareAbove = 0.05;
    std::map<std::string, size_t> above_count;
    size_t all_rows = 0, all_above = 0;
    for (const auto& file : example_files()) {
        size_t rows = 0, above = 0;
        std::vector<std::string> samples;
        for (const auto& row : file.rows) {
            if (row.cells.size() != 3) continue;
            auto it = example_words().find(row.cells[0]);
            if (it == example_words().end()) continue;  // reported by sentence_uses_its_listed_word
            ++rows;
            const auto words = words_above_level(it->second, row.cells[1]);
            if (words.empty()) continue;
            ++above;
            for (const auto& w : words) ++above_count[w];
            samples.push_back(row.where + " " + row.cells[0] + ": " + join_first(words, 5));
        }
        all_rows += rows;
        all_above += above;
        const double share = rows ? static_cast<double>(above) / static_cast<double>(rows) : 0.0;
        std::cout << "[ level    ] " << file.path.filename().string() << ": " << above << " of " << rows
                  << " pairs use a word above the level (" << share * 100 << " %)\n";
        EXPECT_LE(share, kMaxShareAbove) << file.path.filename().string() << ": " << above << " of " << rows
                                         << " pairs use words above their level: " << join_first(samples, kMaxReported);
    }
    std::vector<std::pair<size_t, std::string>> ranked;
    for (const auto& [w, n] : above_count) ranked.emplace_back(n, w);
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::string top;
    for (size_t i = 0; i < ranked.size() && i < kMaxReported; ++i)
        top += (i ? ", " : "") + ranked[i].second + " " + std::to_string(ranked[i].first);
    std::cout << "[ level    ] all files: " << all_above << " of " << all_rows
              << " pairs use a word above the level; most frequent: " << top << "\n";
}

}  // namespace
