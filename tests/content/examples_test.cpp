// Checks of the example sentence pairs under data/examples/: one pair per line as
// word<TAB>English sentence<TAB>Chinese translation, each file sorted by lower-cased word,
// and together covering every word of the cet4, gk and zk lists (two pairs for the most
// frequent ones).

#include "content_support.h"

#include <gtest/gtest.h>

#include <algorithm>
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

const std::map<std::string, content::DictEntry>& listed_words() {
    static const auto dict = content::load_ecdict({"cet4", "gk", "zk"});
    return dict;
}

// Rows with exactly three cells; malformed rows are reported by their own test.
std::vector<const ExampleRow*> complete_rows() {
    std::vector<const ExampleRow*> out;
    for (const auto& file : example_files())
        for (const auto& row : file.rows)
            if (row.cells.size() == 3) out.push_back(&row);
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
    const auto& dict = listed_words();
    for (const auto* row : complete_rows()) {
        const auto& word = row->cells[0];
        const auto& en = row->cells[1];
        auto it = dict.find(word);
        if (it == dict.end()) {
            ADD_FAILURE() << row->where << ": \"" << word << "\" is not a cet4/gk/zk word";
            continue;
        }
        const auto forms = content::word_forms(it->second);
        const bool found = std::any_of(forms.begin(), forms.end(),
                                       [&](const std::string& f) { return content::contains_whole(en, f); });
        EXPECT_TRUE(found) << row->where << ": \"" << word << "\" (or an inflection) missing from: " << en;
    }
}

TEST(ExamplePairs, no_word_repeats_a_sentence) {
    std::map<std::pair<std::string, std::string>, std::string> seen;
    for (const auto* row : complete_rows()) {
        auto key = std::make_pair(ascii_lower(row->cells[0]), ascii_lower(row->cells[1]));
        auto [it, inserted] = seen.emplace(key, row->where);
        EXPECT_TRUE(inserted) << row->where << ": same sentence as " << it->second << " for \"" << row->cells[0]
                              << "\"";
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

    // A repeated sentence must not make up for a missing one, so count distinct sentences.
    std::map<std::string, std::set<std::string>> sentences;
    for (const auto* row : complete_rows()) sentences[row->cells[0]].insert(ascii_lower(row->cells[1]));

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

}  // namespace
