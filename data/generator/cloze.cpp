// Cloze banks: for each shipped word list, sentences of the written example pairs and the
// 100-sentence list with up to three of the list's words blanked out.
//
//   cloze_gen WORD_LISTS_DIR DATA_DIR OUT_DIR
//
// reads WORD_LISTS_DIR/<bank>.json (the generated lists), DATA_DIR/examples/*.tsv (word,
// English sentence, Chinese sentence) and DATA_DIR/word_lists/gaokao_100sentences.json, and
// writes OUT_DIR/cloze_<bank>.json: a list of {bank, display, words, cn}, each blank written
// "_____" and `words` holding the answers in the order of the blanks. Output is deterministic.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// item_of stops choosing words at this count. main's summary separately counts the items that have
// exactly three blanks.
constexpr size_t kMaxBlanks = 3;
// Each chosen word is replaced by this in `display`. The answers in `words` follow the blanks from
// left to right.
constexpr const char* kBlank = "_____";

// The banks with the number of items each aims at.
const std::vector<std::pair<std::string, size_t>> kBanks = {
    {"gaokao", 185}, {"cet4", 185}, {"cet6", 181},      {"npee", 175},        {"ielts", 105},
    {"toefl", 105},  {"gre", 63},   {"coca_freq", 194}, {"oxford_3000", 183},
};

// Words whose blank the sentence cannot give back: articles, pronouns, auxiliaries, modal
// verbs, prepositions, conjunctions and other grammatical words.
const std::set<std::string> kFunctionWords = {
    "a",      "an",        "the",    "this",    "that",     "these",      "those",      "some",    "any",    "each",
    "every",  "no",        "all",    "both",    "either",   "neither",    "much",       "many",    "more",   "most",
    "few",    "less",      "least",  "other",   "another",  "such",       "i",          "me",      "my",     "mine",
    "myself", "you",       "your",   "yours",   "yourself", "yourselves", "he",         "him",     "his",    "himself",
    "she",    "her",       "hers",   "herself", "it",       "its",        "itself",     "we",      "us",     "our",
    "ours",   "ourselves", "they",   "them",    "their",    "theirs",     "themselves", "one",     "ones",   "who",
    "whom",   "whose",     "which",  "what",    "whatever", "whoever",    "where",      "when",    "why",    "how",
    "there",  "here",      "be",     "am",      "is",       "are",        "was",        "were",    "been",   "being",
    "have",   "has",       "had",    "having",  "do",       "does",       "did",        "done",    "doing",  "will",
    "would",  "shall",     "should", "can",     "could",    "may",        "might",      "must",    "ought",  "not",
    "nor",    "and",       "but",    "or",      "so",       "yet",        "for",        "if",      "than",   "then",
    "as",     "because",   "since",  "unless",  "until",    "till",       "while",      "whether", "though", "although",
    "once",   "of",        "to",     "in",      "on",       "at",         "by",         "with",    "from",   "into",
    "onto",   "upon",      "about",  "above",   "below",    "over",       "under",      "after",   "before", "between",
    "among",  "through",   "during", "without", "within",   "against",    "toward",     "towards", "across", "along",
    "around", "behind",    "beside", "besides", "beyond",   "near",       "off",        "out",     "up",     "down",
    "per",    "via",       "like",   "just",    "very",     "too",        "also",       "only",    "even",   "still",
    "ever",   "never",     "again",  "yes",     "oh",       "ok",         "two",        "three",   "four",   "five",
    "six",    "seven",     "eight",  "nine",    "ten",      "first",      "second",     "own",     "same",   "let",
    "get",    "got",       "go",     "went",    "make",     "made",       "take",       "took",    "say",    "said",
    "put",    "see",       "saw",
};

// read_sentences lowers `head`, and item_of compares it with lowered tokens, so a head-word match
// ignores ASCII case.
struct Sentence {
    std::string head;  // the word the sentence was written for (empty for none)
    std::string en;
    std::string cn;
};

// Byte span [begin, end) of one word in the English sentence. item_of cuts the display around this
// span. `lower` is the word in ASCII lower case, used for the set and map lookups.
struct Token {
    size_t begin = 0, end = 0;
    std::string lower;
};

// main sets `order` to the FNV hash of the bank and sentence. It is used only to order items that
// have the same number of blanks.
struct Item {
    std::string display;
    std::vector<std::string> words;
    std::string cn;
    std::uint64_t order = 0;
};

// Binary mode keeps any \r bytes; read_sentences strips them itself.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string lower(std::string text) {
    for (auto& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// 64-bit FNV-1a: a fixed, platform-independent order of the sentences.
std::uint64_t fnv(const std::string& text) {
    // These are the 64-bit FNV-1a offset basis and prime. The multiply wraps modulo 2^64, which is
    // defined for unsigned arithmetic, so the hash is the same on every platform.
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char ch : text) h = (h ^ ch) * 1099511628211ull;
    return h;
}

// Words of a sentence: runs of ASCII letters (with inner apostrophes or hyphens).
std::vector<Token> tokens_of(const std::string& text) {
    std::vector<Token> out;
    size_t i = 0;
    auto letter = [&](size_t k) { return k < text.size() && std::isalpha(static_cast<unsigned char>(text[k])); };
    while (i < text.size()) {
        if (!letter(i)) {
            ++i;
            continue;
        }
        size_t j = i;
        while (letter(j) || ((text[j] == '\'' || text[j] == '-') && letter(j + 1))) ++j;
        out.push_back({i, j, lower(text.substr(i, j - i))});
        i = j;
    }
    return out;
}

std::vector<Sentence> read_sentences(const fs::path& data_dir) {
    std::vector<Sentence> out;
    std::vector<fs::path> files;
    // Sorting by path makes the sentence order independent of directory iteration order. That
    // order decides which copy of a repeated sentence main keeps.
    for (const auto& entry : fs::directory_iterator(data_dir / "examples"))
        if (entry.path().extension() == ".tsv") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::istringstream lines(read_file(file));
        std::string line;
        while (std::getline(lines, line)) {
            // Strips the carriage return of CRLF files so it does not stay at the end of the
            // Chinese field.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto t1 = line.find('\t');
            // A line needs at least two tabs; with fewer, t2 is npos and the line is skipped.
            // Everything after the second tab, including any further tabs, becomes the Chinese
            // sentence.
            auto t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
            if (t2 == std::string::npos) continue;
            out.push_back({lower(line.substr(0, t1)), line.substr(t1 + 1, t2 - t1 - 1), line.substr(t2 + 1)});
        }
    }
    const fs::path hundred = data_dir / "word_lists" / "gaokao_100sentences.json";
    // The 100-sentence list is optional. `seen` drops only repeats within this list; repeats of
    // TSV sentences are dropped per bank in main through sentences_used.
    if (fs::exists(hundred)) {
        json list = json::parse(read_file(hundred));
        std::set<std::string> seen;
        for (const auto& w : list.value("words", json::array())) {
            std::string en = w.value("example_en", ""), cn = w.value("example_cn", "");
            // Entries lacking either side of the pair are skipped, as is any English sentence
            // already taken from this list.
            if (en.empty() || cn.empty() || !seen.insert(en).second) continue;
            out.push_back({lower(w.value("english", "")), en, cn});
        }
    }
    return out;
}

// The best item of a sentence for a bank: the head word first when the bank lists it, then
// the bank's rarest other words; never a function word or a word the sentence holds twice.
std::optional<Item> item_of(const Sentence& s, const std::set<std::string>& bank_words,
                            const std::map<std::string, std::int64_t>& rank) {
    const auto tokens = tokens_of(s.en);
    std::map<std::string, int> seen;
    for (const auto& t : tokens) ++seen[t.lower];
    std::vector<size_t> eligible;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const auto& w = tokens[i].lower;
        // A word qualifies only if it has at least three bytes, occurs once in the sentence, is
        // not a function word, and is in the bank. In "The cat saw the cat", "cat" is excluded
        // because it occurs twice.
        if (w.size() < 3 || seen[w] != 1 || kFunctionWords.count(w) || !bank_words.count(w)) continue;
        eligible.push_back(i);
    }
    if (eligible.empty()) return std::nullopt;
    // A higher frequency_rank counts as rarer. Words without a rank score 0, so they sort after
    // every ranked word.
    auto rarity = [&](size_t i) {
        auto it = rank.find(tokens[i].lower);
        return it == rank.end() ? 0 : it->second;
    };
    // The head word comes first. Among the other words, the rarest come first, and stable_sort
    // keeps sentence order on ties.
    std::stable_sort(eligible.begin(), eligible.end(), [&](size_t a, size_t b) {
        const bool ha = tokens[a].lower == s.head, hb = tokens[b].lower == s.head;
        if (ha != hb) return ha;
        return rarity(a) > rarity(b);
    });
    // Words apart from each other first; neighbours only where the sentence has no other.
    std::vector<size_t> chosen;
    // The first pass takes only words not adjacent, by token index, to an already chosen one. The
    // second pass fills what is left. For example, with priorities 4, 5, 9: pass one takes 4,
    // skips 5 and takes 9; pass two adds 5.
    for (bool allow_neighbours : {false, true})
        for (size_t i : eligible) {
            if (chosen.size() == kMaxBlanks) break;
            if (std::find(chosen.begin(), chosen.end(), i) != chosen.end()) continue;
            bool neighbour =
                std::any_of(chosen.begin(), chosen.end(), [&](size_t c) { return c + 1 == i || i + 1 == c; });
            if (!neighbour || allow_neighbours) chosen.push_back(i);
        }
    // Sorting by position puts the blanks, and so `words`, in left-to-right order, and keeps `at`
    // moving forward.
    std::sort(chosen.begin(), chosen.end());
    Item item;
    item.cn = s.cn;
    size_t at = 0;
    for (size_t i : chosen) {
        item.display += s.en.substr(at, tokens[i].begin - at) + kBlank;
        item.words.push_back(tokens[i].lower);
        at = tokens[i].end;
    }
    item.display += s.en.substr(at);
    return item;
}

}  // namespace

int main(int argc, char** argv) {
    // A wrong argument count exits with 2; any exception exits with 1.
    if (argc != 4) {
        std::cerr << "usage: cloze_gen WORD_LISTS_DIR DATA_DIR OUT_DIR\n";
        return 2;
    }
    try {
        const fs::path lists_dir = argv[1], data_dir = argv[2], out_dir = argv[3];
        // The sentences are read once and shared by every bank.
        const auto sentences = read_sentences(data_dir);
        fs::create_directories(out_dir);
        for (const auto& [bank, target] : kBanks) {
            std::set<std::string> words;
            std::map<std::string, std::int64_t> rank;
            for (const auto& w : json::parse(read_file(lists_dir / (bank + ".json")))) {
                const std::string english = lower(w.value("english", ""));
                // Entries containing a blank are skipped, because a token is never more than one
                // word.
                if (english.find(' ') != std::string::npos) continue;
                words.insert(english);
                // Only integer ranks are stored; any other entry scores 0 in item_of's rarity.
                if (w.contains("frequency_rank") && w["frequency_rank"].is_number_integer())
                    rank[english] = w["frequency_rank"].get<std::int64_t>();
            }
            // Items with more blanks first, one per sentence, in a fixed
            // order that mixes the sources.
            std::vector<Item> items;
            std::set<std::string> sentences_used;
            for (const auto& s : sentences) {
                // The set is rebuilt for each bank. A sentence read more than once yields one
                // item, from its first occurrence.
                if (!sentences_used.insert(s.en).second) continue;
                if (auto item = item_of(s, words, rank)) {
                    // Including the bank in the hash gives each bank its own fixed shuffle of the
                    // same sentences.
                    item->order = fnv(bank + "\n" + s.en);
                    items.push_back(std::move(*item));
                }
            }
            // Items with more blanks come first, then items are ordered by hash.
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
                if (a.words.size() != b.words.size()) return a.words.size() > b.words.size();
                return a.order < b.order;
            });
            json out = json::array();
            for (const auto& item : items) {
                // The output is capped at the bank's target; a bank with fewer usable sentences
                // gets fewer items.
                if (out.size() == target) break;
                out.push_back({{"bank", bank}, {"display", item.display}, {"words", item.words}, {"cn", item.cn}});
            }
            std::ofstream file(out_dir / ("cloze_" + bank + ".json"), std::ios::binary);
            file << out.dump(1) << "\n";
            // The stream state is checked after the dump, so a failed open or write throws and
            // ends the run with 1.
            if (!file) throw std::runtime_error("cannot write cloze_" + bank + ".json");
            size_t three = 0;
            for (const auto& item : out) three += item["words"].size() == 3 ? 1 : 0;
            std::cout << "cloze_" << bank << ": " << out.size() << " items (" << three << " with three blanks)\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "cloze_gen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
